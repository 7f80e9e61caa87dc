/*
 * Sends a saved local page to the matching place on its site, on command or after a save. Both
 * entry points look up the site by the local path and hand its position and the relative path to
 * publish(), which connects, builds the remote path and stores the file. publish() returns an
 * Outcome instead of writing messages, so each caller reports in its own way: the command uses
 * boxes and the status line, the save uses the status line alone.
 */
#include "ftp/PublishCommands.h"

#include "core/common/Helpers.h"
#include "core/common/Logging.h"
#include "core/common/Prompter.h"
#include "core/ftp/RemoteEdit.h"
#include "core/ftp/Scrambler.h"
#include "core/ftp/SiteList.h"
#include "ftp/RemotePages.h"
#include "shell/Actions.h"
#include "shell/PageWindow.h"
#include "shell/UnsavedUpload.h"
#include "shell/Workspace.h"

#include <QAction>

PublishCommands::PublishCommands(Workspace &workspace, RemotePages &remote, QObject *parent)
    : QObject(parent)
    , m_workspace(workspace)
    , m_remote(remote)
{
    connect(Actions::create(this, QStringLiteral("mnuUploadPublish"), tr("Publish Page"),
                            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_U), Actions::themeIcon("go-up")),
            &QAction::triggered, this, &PublishCommands::publishActive);
    connect(&m_workspace, &Workspace::pageSaved, this, &PublishCommands::uploadOnSave);
}

// The steps build on each other: the session must be connected before its base folder is read, and
// the remote path must exist before anything is stored. Each early return leaves ok at false, with
// a caption the caller can put in its message.
PublishCommands::Outcome PublishCommands::publish(int position, const QString &localPath, const QString &relative)
{
    const SiteList::UploadSite site = m_workspace.sites().site(position);
    const QString password = m_workspace.sites().storedPasswordOf(position, scrambleKey(m_workspace.settings()));
    SiteLogin login{site.url, site.user, password, site.details};
    const std::shared_ptr<RemoteSession> session = m_remote.session(login);
    Outcome out;
    // The remote path is not known yet, so the caption is the host name alone. A cancelled
    // connection is passed on too, so that publishActive() can stay quiet about it.
    if (!session->ensureConnected()) {
        out.caption = session->hostName();
        out.error = session->lastError();
        out.cancelled = session->lastCancelled();
        return out;
    }
    const QString remotePath = FtpClient::joinPath(session->baseDir(), relative);
    out.caption = RemotePages::captionOf(*session, remotePath);
    // An empty joined path stands for a refusal: nothing has been sent at this point, and the
    // error text explains why.
    if (remotePath.isEmpty()) {
        out.error = tr("The page's path leads out of the start folder.");
        return out;
    }
    m_remote.setTransferLabel(*session, tr("Uploading ") + out.caption);
    const RemoteEdit::Stored stored = RemoteEdit::store(*session, localPath, remotePath, true);
    out.ok = stored.ok;
    out.error = stored.error;
    out.cancelled = stored.cancelled;
    return out;
}

void PublishCommands::publishActive()
{
    PageWindow *page = m_workspace.activePage();
    Prompter &prompter = m_workspace.prompter();
    if (!page)
        return;
    // The saved file goes, as with the other uploads; a page never saved has none.
    if (page->neverSaved() || !fileExists(page->savedPath())) {
        prompter.message(programTitle(), tr("Save the page before publishing it."), MsgButtons::Ok,
                         MsgIcon::Exclamation);
        return;
    }
    // Taken before the question about unsaved changes, so the site lookup and the upload work on
    // one and the same path.
    const QString path = page->savedPath();
    const auto match = m_workspace.sites().siteForLocalFile(path);
    if (!match) {
        prompter.message(programTitle(), tr("This page is not inside the local folder of any site."), MsgButtons::Ok,
                         MsgIcon::Exclamation);
        return;
    }
    const UnsavedUpload::Choice choice = UnsavedUpload::ask(m_workspace, *page);
    if (choice == UnsavedUpload::Choice::Cancelled)
        return;
    const Outcome out = publish(match->position, path, match->relativePath);
    // The status line says the page was not uploaded even after a cancel; only the failure box is
    // left out then.
    if (!out.ok) {
        qCWarning(lcFtp) << "publishing" << path << "to" << out.caption << "failed:" << out.error;
        m_workspace.showStatus(tr("Not uploaded :  ") + out.caption);
        if (out.cancelled)
            return; // the user stopped it
        prompter.failure(tr("UPLOAD FAILURE"), tr("Could not publish the page to %1.").arg(out.caption), out.error,
                         MsgButtons::Ok, MsgIcon::Exclamation);
        return;
    }
    m_workspace.showStatus(choice == UnsavedUpload::Choice::AsOnDisk
                               ? tr("Uploaded as last saved, without the unsaved changes :  ") + out.caption
                               : tr("Uploaded :  ") + out.caption);
}

// Works from the path in the signal and ignores the page. A file outside every site's local
// folder, or one whose site has uploadOnSave off, ends here without a word.
void PublishCommands::uploadOnSave(PageWindow *, const QString &path)
{
    const auto match = m_workspace.sites().siteForLocalFile(path);
    if (!match || !m_workspace.sites().site(match->position).details.uploadOnSave)
        return;
    // The save is done and shown; only the status line tells how the upload went.
    const Outcome out = publish(match->position, path, match->relativePath);
    if (!out.ok) {
        qCWarning(lcFtp) << "uploading" << path << "on save to" << out.caption << "failed:" << out.error;
        m_workspace.showStatus(tr("Saved, not uploaded :  ") + out.caption + QStringLiteral("  (") + out.error +
                               QLatin1Char(')'));
        return;
    }
    m_workspace.showStatus(tr("Saved and uploaded :  ") + out.caption);
}
