#include "core/common/Helpers.h"
#include "ftp/UploadCommands.h"

#include "core/common/Prompter.h"
#include "shell/Actions.h"
#include "shell/Mnemonics.h"
#include "shell/Workspace.h"
#include "ftp/RemoteFileCommands.h"
#include "core/ftp/Scrambler.h"
#include "ftp/SiteCommands.h"
#include "core/ftp/SiteList.h"
#include "core/ftp/SiteRemoval.h"
#include "ftp/WindowPlacement.h"
#include "ftp/SiteChooserDialog.h"
#include "ftp/RemoteBrowserWindow.h"
#include "ftp/RemotePages.h"
#include "ftp/PublishCommands.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

QString menuCaptionOf(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

UploadCommands::UploadCommands(Workspace &workspace, SiteCommands &sites, QObject *parent)
    : QObject(parent)
    , m_workspace(workspace)
    , m_sites(sites)
{
    connect(Actions::create(this, QStringLiteral("mnuUploadFile"), tr("Upload File"), {},
                            Actions::themeIcon("network-server")),
            &QAction::triggered, this, &UploadCommands::uploadFile);
    const QList<QAction *> siteSlots = m_sites.siteActions();
    for (int i = 0; i < int(siteSlots.size()); ++i)
        connect(siteSlots.at(i), &QAction::triggered, this, [this, i] { chooseSite(i); });
    // Made before PublishCommands, which is given a reference to it.
    m_remotePages = new RemotePages(m_workspace, this);
    m_publish = new PublishCommands(m_workspace, *m_remotePages, this);
    // Every new browser gets the file commands and uploads, and Edit.
    connect(&m_sites, &SiteCommands::browserCreated, this, [this](RemoteBrowserWindow *browser) {
        new RemoteFileCommands(m_workspace, *browser);
        m_remotePages->attach(*browser);
    });
}

void UploadCommands::openBrowserOn(int position)
{
    m_sites.openBrowser(position);
}

void UploadCommands::uploadFile()
{
    const QString marker = m_workspace.sites().marker();
    int site = 0;
    if (!marker.isEmpty()) {
        bool numeric = false;
        site = marker.toInt(&numeric);
        if (!numeric)
            return; // a marker we cannot read: nothing sensible to open
    }
    openBrowserOn(site);
}

void UploadCommands::chooseSite(int slot)
{
    // A click on a checkable slot toggles its check mark; the mark belongs to the last-used site.
    m_sites.siteActions().at(slot)->setChecked(m_workspace.sites().marker() == QString::number(slot));
    if (m_chooser)
        return;
    m_chooser = new SiteChooserDialog(&m_workspace.window());
    m_chooser->setAttribute(Qt::WA_DeleteOnClose);
    // The slot's caption as the menu shows it: its access key's marker is not part of it.
    m_chooser->showSite(Mnemonics::visibleText(m_sites.siteActions().at(slot)->text()), slot);
    connect(m_chooser, &SiteChooserDialog::connectChosen, this, &UploadCommands::connectChosen);
    connect(m_chooser, &SiteChooserDialog::cancelChosen, this, &UploadCommands::cancelChosen);
    connect(m_chooser, &SiteChooserDialog::deleteChosen, this, &UploadCommands::deleteChosen);
    connect(m_chooser, &QDialog::rejected, this, [this] { focusActivePage(m_workspace); });
    // The publishing choices are kept as soon as they change.
    const SiteList::UploadSite shown = m_workspace.sites().site(slot);
    m_chooser->showPublishing(shown.details.localFolder, shown.details.uploadOnSave);
    connect(m_chooser, &SiteChooserDialog::publishingChanged, this, [this] {
        if (m_chooser)
            m_workspace.sites().setPublishing(m_chooser->position(), m_chooser->localFolder(), m_chooser->uploadOnSave());
    });
    m_chooser->adjustSize();
    placeAtTopRightOf(*m_chooser, m_workspace.window());
    // Modal without blocking the caller: the rest of the program waits on it all the same.
    m_chooser->open();
}

void UploadCommands::connectChosen()
{
    if (!m_chooser)
        return;
    // Read before the browser opens, because the chooser may be gone by the time that call
    // returns; hence also the second check of m_chooser.
    const int position = m_chooser->position();
    m_chooser->hide();
    openBrowserOn(position);
    // Accepted, so that rejected is not sent and the page does not take the focus from the
    // browser.
    if (m_chooser)
        m_chooser->done(QDialog::Accepted);
}

void UploadCommands::cancelChosen()
{
    closeChooser();
}

void UploadCommands::closeChooser()
{
    if (m_chooser)
        m_chooser->done(QDialog::Rejected); // rejected gives the focus back to the page
}

void UploadCommands::deleteChosen()
{
    if (!m_chooser)
        return;
    const int p = m_chooser->position();
    // The stored password may be scrambled in the settings or kept in the keyring.
    if (m_workspace.sites().hasStoredPassword(p)) {
        InputRequest request;
        request.title = programTitle();
        request.prompt = tr("Enter Site Password To Delete ") + m_chooser->siteText();
        request.password = true; // a password is never shown while it is typed
        const QString typed = m_workspace.prompter().input(request).value_or(QString());
        if (typed.isEmpty()) {
            closeChooser();
            return;
        }
        if (!m_workspace.sites().isStoredPassword(p, typed, scrambleKey(m_workspace.settings()))) {
            m_workspace.prompter().message(tr("INCORRECT PASSWORD"), tr("Check password and try again."),
                               MsgButtons::Ok, MsgIcon::Exclamation);
            return;
        }
    }
    const SiteListAfterRemoval after = removeStoredSite(m_workspace.sites(), p);
    showSitesAfterRemoval(after.urls, after.marker);
    closeChooser();
}

void UploadCommands::showSitesAfterRemoval(const QStringList &urls, int marker)
{
    for (QAction *slot : m_sites.siteActions()) {
        slot->setCheckable(true);
        slot->setChecked(false);
        slot->setText(QString());
        slot->setVisible(false);
    }
    for (qsizetype i = 0; i < urls.size() && i < 13; ++i) {
        m_sites.siteActions().at(i)->setText(menuCaptionOf(urls.at(i)));
        m_sites.siteActions().at(i)->setVisible(true);
    }
    if (marker >= 0 && marker < 13)
        m_sites.siteActions().at(marker)->setChecked(true);
    emit m_sites.sitesChanged();
}

SiteChooserDialog *UploadCommands::chooser() const
{
    return m_chooser;
}
