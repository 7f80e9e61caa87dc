#include "ftp/SiteCommands.h"

#include "shell/MainWindow.h"
#include "core/ftp/SiteList.h"
#include "ftp/ConnectionStatusWindow.h"
#include "ftp/AddSiteDialog.h"
#include "ftp/RemoteBrowserWindow.h"

#include <QAction>

SiteCommands::SiteCommands(MainWindow &main)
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

AddSiteDialog *SiteCommands::addSiteDialog()
{
    if (!m_crypt) {
        m_crypt = new AddSiteDialog(m_main);
        connect(m_crypt, &AddSiteDialog::siteStored, this, &SiteCommands::loadSiteMenu);
    }
    return m_crypt;
}

void SiteCommands::showAddSite()
{
    addSiteDialog()->open();
}

ConnectionStatusWindow *SiteCommands::statusWindow()
{
    if (!m_connect)
        m_connect = new ConnectionStatusWindow(m_main);
    return m_connect;
}

RemoteBrowserWindow *SiteCommands::browser() const
{
    return m_browser && !m_browser->isClosed() ? m_browser.data() : nullptr;
}

RemoteBrowserWindow *SiteCommands::openBrowser()
{
    try {
        if (RemoteBrowserWindow *open = browser()) {
            open->raise();
            open->activateWindow();
            return open;
        }
        ConnectionStatusWindow *status = statusWindow();
        status->open();
        QPointer<RemoteBrowserWindow> b = new RemoteBrowserWindow(m_main, status);
        m_browser = b;
        connect(b, &RemoteBrowserWindow::loggedIn, this, &SiteCommands::markLastSite);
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
