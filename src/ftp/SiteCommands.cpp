#include "ftp/SiteCommands.h"

#include "shell/frmNotePad.h"
#include "core/ftp/SiteList.h"
#include "ftp/frmConnect.h"
#include "ftp/frmCrypt.h"
#include "ftp/frmUpload.h"

#include <QAction>

SiteCommands::SiteCommands(frmNotePad &main)
    : QObject(&main)
    , m_main(main)
{
    if (m_main.mnuUploadSite)
        connect(m_main.mnuUploadSite, &QAction::triggered, this, &SiteCommands::showAddSite);
}

void SiteCommands::loadSiteMenu()
{
    const auto state = SiteList::menuState();
    if (!state)
        return;
    for (int i = 0; i < SiteList::menuSlots; ++i) {
        QAction *slot = m_main.mnuUploadSites[i];
        if (!slot)
            continue;
        slot->setCheckable(true);
        slot->setText(QString(state->captions[i]).replace(QLatin1Char('&'), QLatin1String("&&")));
        slot->setVisible(state->visible[i]);
        slot->setChecked(i == state->checked);
    }
}

void SiteCommands::markLastSite(int position)
{
    SiteList::setMarker(position);
    for (int i = 0; i < SiteList::menuSlots; ++i) {
        if (QAction *slot = m_main.mnuUploadSites[i]) {
            slot->setCheckable(true);
            slot->setChecked(i == position);
        }
    }
}

frmCrypt *SiteCommands::addSiteDialog()
{
    if (!m_crypt) {
        m_crypt = new frmCrypt(m_main);
        connect(m_crypt, &frmCrypt::siteStored, this, &SiteCommands::loadSiteMenu);
    }
    return m_crypt;
}

void SiteCommands::showAddSite()
{
    addSiteDialog()->open();
}

frmConnect *SiteCommands::statusWindow()
{
    if (!m_connect)
        m_connect = new frmConnect(m_main);
    return m_connect;
}

frmUpload *SiteCommands::browser() const
{
    return m_browser && !m_browser->isClosed() ? m_browser.data() : nullptr;
}

frmUpload *SiteCommands::openBrowser()
{
    try {
        if (frmUpload *open = browser()) {
            open->raise();
            open->activateWindow();
            return open;
        }
        frmConnect *status = statusWindow();
        status->open();
        QPointer<frmUpload> b = new frmUpload(m_main, status);
        m_browser = b;
        connect(b, &frmUpload::loggedIn, this, &SiteCommands::markLastSite);
        emit browserCreated(b);
        b->load();
        if (!b || b->isClosed())
            return nullptr;
        b->show();
        if (b->notConnected() && b->noInfoNeeded()) {
            b->closeBrowser();
            return nullptr;
        }
        return b;
    } catch (...) {
        return nullptr;
    }
}
