/*
 * Keeps the Upload menu's site slots in step with the stored site list and hands out the site
 * dialogs, the status window and the remote browser. The dialogs and the status window are made on
 * first request and reused. A stored or edited site leads to loadSiteMenu, which refills the slots
 * and emits sitesChanged. A browser login leads to markLastSite, whose stored marker is what
 * showEditSite later falls back on.
 */
#include "ftp/SiteCommands.h"

#include "shell/Actions.h"
#include "shell/Workspace.h"
#include "core/ftp/SiteList.h"
#include "ftp/ConnectionStatusWindow.h"
#include "ftp/AddSiteDialog.h"
#include "ftp/EditSiteDialog.h"
#include "ftp/RemoteBrowserWindow.h"

#include <QAction>

SiteCommands::SiteCommands(Workspace &workspace, QObject *parent)
    : QObject(parent)
    , m_workspace(workspace)
{
    // The number in the action's name, its index in m_siteSlots and the site's position are the
    // same, which the loops below rely on.
    for (int i = 0; i < SiteList::menuSlots; ++i)
        m_siteSlots.append(Actions::slot(this, QStringLiteral("mnuUploadSites_%1").arg(i)));
    connect(Actions::create(this, QStringLiteral("mnuUploadSite"), tr("Add A Site")), &QAction::triggered,
            this, &SiteCommands::showAddSite);
    // The lambda drops the bool that triggered sends. Connected directly, false would arrive as
    // position 0 instead of the default -1.
    connect(Actions::create(this, QStringLiteral("mnuUploadEditSite"), tr("Edit Site")), &QAction::triggered, this,
            [this] { showEditSite(); });
}

void SiteCommands::loadSiteMenu()
{
    const auto state = m_workspace.sites().menuState();
    // Without a menu state the slots stay as they were, but listeners are still told.
    if (!state) {
        emit sitesChanged();
        return;
    }
    for (int i = 0; i < SiteList::menuSlots; ++i) {
        QAction *slot = m_siteSlots.at(i);
        slot->setCheckable(true);
        // A single "&" in a menu text marks a shortcut letter, so "A & B" is stored as "A && B" to
        // show as written.
        slot->setText(QString(state->captions[i]).replace(QLatin1Char('&'), QLatin1String("&&")));
        slot->setVisible(state->visible[i]);
        slot->setChecked(i == state->checked);
    }
    emit sitesChanged();
}

void SiteCommands::markLastSite(int position)
{
    m_workspace.sites().setMarker(position);
    // A position outside the slots matches no i and so clears every check mark.
    for (int i = 0; i < SiteList::menuSlots; ++i) {
        m_siteSlots.at(i)->setCheckable(true);
        m_siteSlots.at(i)->setChecked(i == position);
    }
}

AddSiteDialog *SiteCommands::addSiteDialog()
{
    if (!m_crypt) {
        m_crypt = new AddSiteDialog(m_workspace);
        connect(m_crypt, &AddSiteDialog::siteStored, this, &SiteCommands::loadSiteMenu);
    }
    return m_crypt;
}

void SiteCommands::showAddSite()
{
    addSiteDialog()->open();
}

EditSiteDialog *SiteCommands::editSiteDialog()
{
    if (!m_edit) {
        m_edit = new EditSiteDialog(m_workspace);
        connect(m_edit, &EditSiteDialog::siteEdited, this, &SiteCommands::loadSiteMenu);
    }
    return m_edit;
}

void SiteCommands::showEditSite(int position)
{
    // A negative position means the site used last: a marker of "4" gives 4, and one that is not a
    // number gives 0.
    if (position < 0) {
        bool ok = false;
        position = m_workspace.sites().marker().toInt(&ok);
        if (!ok)
            position = 0;
    }
    editSiteDialog()->openOn(position);
}

ConnectionStatusWindow *SiteCommands::statusWindow()
{
    if (!m_connect)
        m_connect = new ConnectionStatusWindow(m_workspace);
    return m_connect;
}

RemoteBrowserWindow *SiteCommands::browser() const
{
    // A closed window can exist for a while before it is deleted, so a non-null pointer alone does
    // not mean open.
    return m_browser && !m_browser->isClosed() ? m_browser.data() : nullptr;
}

RemoteBrowserWindow *SiteCommands::openBrowser(int site)
{
    if (RemoteBrowserWindow *open = browser()) {
        open->raise();
        open->activateWindow();
        return open;
    }
    ConnectionStatusWindow *status = statusWindow();
    status->open();
    // Held in a QPointer because the browser may be deleted while load runs; the test after load
    // depends on it turning null.
    QPointer<RemoteBrowserWindow> b = new RemoteBrowserWindow(m_workspace, status);
    m_browser = b;
    connect(b, &RemoteBrowserWindow::loggedIn, this, &SiteCommands::markLastSite);
    // Comes before load so that receivers have their connections in place for whatever load emits.
    emit browserCreated(b);
    b->load(site);
    if (!b || b->isClosed())
        return nullptr;
    b->show();
    if (b->notConnected() && b->noInfoNeeded()) {
        b->closeBrowser();
        return nullptr;
    }
    return b;
}
