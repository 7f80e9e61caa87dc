/*
 * Opens server files as pages backed by private cache copies, and uploads a page again whenever
 * its copy is saved. A request from a browser goes through edit to open, which downloads the file,
 * loads the page and links it to an Origin holding session, remote path, cache path and stamp. On
 * a save, pageSaved looks up that Origin, has mayStore compare the stamp with the server, then
 * stores the file and renews the stamp. Sessions and their progress dialogs share one key; origins
 * are keyed by page. After a recovery, pageRestored rebuilds the link from the text the page
 * carries.
 */
#include "ftp/RemotePages.h"

#include "core/common/Helpers.h"
#include "core/common/Logging.h"
#include "core/common/Prompter.h"
#include "core/ftp/RemoteCache.h"
#include "core/ftp/RemoteEdit.h"
#include "core/ftp/RemoteOrigin.h"
#include "core/ftp/Scrambler.h"
#include "core/ftp/SiteAddress.h"
#include "core/ftp/SiteList.h"
#include "ftp/FtpProgressDialog.h"
#include "ftp/RemoteBrowserWindow.h"
#include "shell/PageEditor.h"
#include "shell/PageFiles.h"
#include "shell/PageWindow.h"
#include "shell/Workspace.h"

#include <QFile>
#include <QPointer>
#include <QScopeGuard>

RemotePages::RemotePages(Workspace &workspace, QObject *parent)
    : QObject(parent)
    , m_workspace(workspace)
    , m_trust(workspace.prompter())
{
    connect(&m_workspace, &Workspace::pageSaved, this, &RemotePages::pageSaved);
    connect(&m_workspace, &Workspace::pageRestored, this, &RemotePages::pageRestored);
}

// Sessions are shared pointers and can outlive this object, while their clients hold only raw
// pointers to the dialogs kept in m_progress. Detaching them first leaves no client with a
// dangling pointer.
RemotePages::~RemotePages()
{
    for (const auto &s : std::as_const(m_sessions))
        s->client().setProgress(nullptr);
}

// Call it once per browser: a second call would add a second connection and run edit twice for one
// request.
void RemotePages::attach(RemoteBrowserWindow &browser)
{
    QPointer<RemoteBrowserWindow> b(&browser);
    connect(&browser, &RemoteBrowserWindow::editRequested, this, [this, b](const QString &entry) {
        if (b)
            edit(*b, entry);
    });
}

// Logins with the same key share one session, so a later login's password does not replace the one
// the session was made with. The dialog is stored in m_progress because the client gets just a raw
// pointer to it.
std::shared_ptr<RemoteSession> RemotePages::session(const SiteLogin &login)
{
    const QString key = RemoteSession::keyOf(login);
    if (auto found = m_sessions.value(key))
        return found;
    auto s = std::make_shared<RemoteSession>(login, &m_trust);
    auto progress = std::make_shared<FtpProgressDialog>(m_workspace.services().transfers, nullptr, tr("Working with ") + s->hostName());
    s->client().setProgress(progress.get());
    m_progress.insert(key, progress);
    s->setPasswordSource([this, login] { return m_workspace.askPassword(login, programTitle()); },
                         [this, login] { m_workspace.passwordRefused(login); });
    m_sessions.insert(key, s);
    return s;
}

void RemotePages::setTransferLabel(const RemoteSession &session, const QString &label)
{
    if (const auto progress = m_progress.value(RemoteSession::keyOf(session.login())))
        progress->setLabel(label);
}

QString RemotePages::captionOf(const RemoteSession &session, const QString &remotePath)
{
    return session.hostName() + QLatin1Char(':') + remotePath;
}

// Gives nullptr as well when the page no longer lives at its cache path. The pointer leads into
// m_origins, so use it before the map changes.
const RemotePages::Origin *RemotePages::originOf(PageWindow *page) const
{
    const auto it = m_origins.constFind(page);
    if (it == m_origins.cend() || page->filePath() != it->cachePath)
        return nullptr;
    return &*it;
}

// Does nothing while the browser's client is busy. The download itself runs on the shared session,
// not on the browser's client.
PageWindow *RemotePages::edit(RemoteBrowserWindow &browser, const QString &entry)
{
    if (browser.client().isBusy())
        return nullptr;
    const QString remotePath = FtpClient::joinPath(browser.currentDir(), entry);
    return open(session(browser.siteLogin()), remotePath, false);
}

PageWindow *RemotePages::open(const std::shared_ptr<RemoteSession> &session, const QString &remotePath,
                              bool anotherCopy)
{
    const QString caption = captionOf(*session, remotePath);
    const SiteLogin &login = session->login();
    const QString siteFolder = RemoteCache::siteFolderName(
        SiteAddress::withPort(login.url, login.details.protocol, login.details.port), login.user);
    QString reason;
    std::optional<QString> cache;
    // Without anotherCopy only copy 1 is tried. With it the search starts at 2 and takes the first
    // copy no page has open: if 2 and 3 are open, 4 is used, and 99 is the last one tried. A
    // failed prepare ends the loop with reason filled in.
    for (int copy = anotherCopy ? 2 : 1; copy < 100; ++copy) {
        cache = RemoteCache::prepare(siteFolder, remotePath, copy, &reason);
        if (!cache || !m_workspace.isFileOpen(*cache))
            break;
        if (!anotherCopy) {
            // Already open: that page is the one to edit.
            for (PageWindow *p : m_workspace.pages()) {
                if (p->filePath() == *cache)
                    m_workspace.activatePage(p);
            }
            // The result is nullptr although a page was activated, so a caller cannot read nullptr
            // as a failure.
            return nullptr;
        }
    }
    if (cache && m_workspace.isFileOpen(*cache)) {
        // Every copy is open already; none is overwritten.
        cache.reset();
        reason = tr("Too many copies of this file are open.");
    }
    RemoteEdit::Fetched fetched;
    setTransferLabel(*session, tr("Downloading ") + caption);
    if (cache)
        fetched = RemoteEdit::fetch(*session, remotePath, *cache);
    if (!cache || !fetched.ok) {
        if (cache)
            reason = fetched.error;
        qCWarning(lcFtp) << "opening" << caption << "failed:" << reason;
        if (fetched.cancelled)
            return nullptr; // the user stopped it
        m_workspace.prompter().failure(programTitle(), tr("Could not open %1 from the server.").arg(caption), reason,
                                       MsgButtons::Ok, MsgIcon::Exclamation);
        return nullptr;
    }
    auto *page = m_workspace.addPage();
    if (!PageFiles::load(*page, *cache, &reason)) {
        page->close();
        qCWarning(lcFiles) << "reading" << *cache << "failed:" << reason;
        m_workspace.prompter().failure(programTitle(), tr("Could not open %1 from the server.").arg(caption), reason,
                                       MsgButtons::Ok, MsgIcon::Exclamation);
        return nullptr;
    }
    // The path is set before link, since originOf accepts a page only while its path equals the
    // origin's cache path.
    page->setFilePath(*cache);
    page->setWindowTitle(caption);
    link(page, Origin{session, remotePath, *cache, fetched.stamp});
    page->show();
    m_workspace.showLineNumber(1);
    page->editor()->setFocus();
    // Comes last so that the page starts out unmodified, whatever the steps above did to it.
    page->setModified(false);
    return page;
}

void RemotePages::link(PageWindow *page, const Origin &origin)
{
    m_origins.insert(page, origin);
    describe(page, origin);
    // The private copy goes with its page: the server holds the file, not this machine.
    connect(page, &QObject::destroyed, this, [this, page] {
        // The page is already being destroyed here, so its pointer serves as a key and must not be
        // dereferenced. If the page was saved elsewhere, its entry is gone and the old copy is
        // left for removeStaleCopies.
        const auto it = m_origins.constFind(page);
        if (it == m_origins.cend())
            return;
        QFile::remove(it->cachePath);
        m_origins.remove(page);
    });
}

// Writes the origin as text onto the page, from which pageRestored can rebuild the link. The
// login's password is not part of it. Call it again whenever the stamp changes.
void RemotePages::describe(PageWindow *page, const Origin &origin) const
{
    const SiteLogin &login = origin.session->login();
    page->setOrigin(RemoteOrigin{login.url, login.user, login.details, origin.remotePath, origin.stamp}.toText());
}

void RemotePages::pageRestored(PageWindow *page)
{
    const std::optional<RemoteOrigin> origin = RemoteOrigin::fromText(page->origin());
    if (!origin)
        return;
    // Only a copy in our own cache is stored back; the password comes from the site list
    // (or is asked for), never from the recovery copy.
    if (!page->filePath().startsWith(RemoteCache::root() + QLatin1Char('/'))) {
        // The slash in the test keeps out folders that merely begin like the root: with root
        // "/c/cache", "/c/cache2/a" does not match. Such a page gets no entry in m_origins, so
        // saving it uploads nothing.
        page->setOrigin(QString());
        return;
    }
    // When no stored site matches, the login keeps the recorded details and an empty password.
    // Otherwise the first match supplies both password and details, so current site settings win
    // over the recorded ones.
    SiteLogin login{origin->url, origin->user, QString(), origin->details};
    for (int p = 0; p < SiteList::capacity; ++p) {
        const SiteList::UploadSite site = m_workspace.sites().site(p);
        // Sites on one host may differ by protocol or port alone.
        if (site.url == origin->url && site.user == origin->user && site.details.protocol == origin->details.protocol
            && site.details.port == origin->details.port) {
            login.password = m_workspace.sites().storedPasswordOf(p, scrambleKey(m_workspace.settings()));
            login.details = site.details;
            break;
        }
    }
    const std::shared_ptr<RemoteSession> s = session(login);
    page->setWindowTitle(captionOf(*s, origin->remotePath));
    // The recorded stamp is kept rather than a new one fetched, so the next save still compares
    // against the version the page was opened from and notices changes made since.
    link(page, Origin{s, origin->remotePath, page->filePath(), origin->stamp});
}

// Call it only once recovered pages are back in the workspace: the copy of a page not yet listed
// there would be deleted.
void RemotePages::removeStaleCopies()
{
    QStringList open;
    for (const PageWindow *page : m_workspace.pages())
        open.append(page->filePath());
    if (const int removed = RemoteCache::removeAllBut(open))
        qCInfo(lcFtp) << "removed" << removed << "private copies of server files no page holds";
}

// Returns true when the upload may go ahead, either without a question or after a Yes. origin must
// not refer into m_origins, because the page and its entry may vanish while a question is open.
bool RemotePages::mayStore(PageWindow *page, const Origin &origin, const QString &caption)
{
    Prompter &prompter = m_workspace.prompter();
    QString question;
    bool offerTheirs = true;
    switch (RemoteEdit::compare(*origin.session, origin.remotePath, origin.stamp)) {
    case RemoteEdit::Change::Changed:
        question = tr("%1 was changed on the server since it was opened.\r\nOverwrite it with this page?");
        break;
    case RemoteEdit::Change::Gone:
        question = tr("%1 no longer exists on the server.\r\nStore this page there again?");
        offerTheirs = false;
        break;
    case RemoteEdit::Change::CannotTell:
        question = tr("The server does not tell whether %1 was changed since it was opened.\r\n"
                      "Overwrite it with this page?");
        break;
    // Unknown passes without a question too; if the upload then fails, pageSaved reports it.
    case RemoteEdit::Change::Unchanged:
    case RemoteEdit::Change::Unknown:
        return true;
    }
    QPointer<PageWindow> guard(page);
    if (prompter.message(programTitle(), question.arg(caption), MsgButtons::YesNo, MsgIcon::Question) == MsgAnswer::Yes)
        return true;
    // Not on the server: the page still holds changes the server lacks.
    if (guard)
        page->setModified(true);
    m_workspace.showStatus(tr("Not uploaded :  ") + caption);
    // Passing true makes open use copy 2 or higher, so the server's version does not overwrite the
    // copy this page was just saved to. A file gone from the server has no version to offer.
    if (offerTheirs
        && prompter.message(programTitle(), tr("Open the server's version of %1 in another page?").arg(caption),
                            MsgButtons::YesNo, MsgIcon::Question)
               == MsgAnswer::Yes)
        open(origin.session, origin.remotePath, true);
    return false;
}

void RemotePages::pageSaved(PageWindow *page, const QString &path)
{
    auto it = m_origins.find(page);
    if (it == m_origins.end())
        return;
    if (path != it->cachePath) {
        // Saved under another name: the page is a local file from now on.
        m_origins.erase(it);
        page->setOrigin(QString());
        return;
    }
    // The cache copy is the user's own, whatever wrote it.
    RemoteCache::makePrivate(path);
    // Taken by value, as the page can be destroyed during the questions or the transfer, which
    // removes its entry and invalidates the iterator.
    Origin origin = *it;
    const QString caption = captionOf(*origin.session, origin.remotePath);
    QPointer<PageWindow> guard(page);
    // The page, its copy and its recovery copy stay until the server has answered.
    page->setCloseBlocked(tr("%1 is being stored on the server.\nThe page can be closed when the upload has ended.")
                              .arg(caption));
    // Lifts the block on every way out below, including the early returns, provided the page still
    // exists.
    const auto unblock = qScopeGuard([guard] {
        if (guard)
            guard->setCloseBlocked(QString());
    });
    if (!mayStore(page, origin, caption))
        return;
    setTransferLabel(*origin.session, tr("Uploading ") + caption);
    const RemoteEdit::Stored stored = RemoteEdit::store(*origin.session, path, origin.remotePath);
    if (!stored.ok) {
        // The local save succeeded, but the page is marked modified again because the server lacks
        // its changes.
        if (guard)
            page->setModified(true);
        m_workspace.showStatus(tr("Not uploaded :  ") + caption);
        qCWarning(lcFtp) << "storing" << caption << "failed:" << stored.error;
        if (stored.cancelled)
            return; // the user stopped it: the page stays unsent, and says so
        m_workspace.prompter().failure(
            tr("UPLOAD FAILURE"), tr("The page was saved here but could not be stored on the server as %1.").arg(caption),
            stored.error, MsgButtons::Ok, MsgIcon::Exclamation);
        return;
    }
    // Looked up again because the entry may have gone during the upload. Without the new stamp,
    // the next save would compare against the version before this upload and take the page's own
    // change for someone else's.
    auto again = m_origins.find(page);
    if (guard && again != m_origins.end()) {
        again->stamp = stored.stamp;
        describe(page, *again);
    }
    m_workspace.showStatus(tr("Uploaded :  ") + caption);
    // Sent even if the page has gone meanwhile, since the file on the server has changed either
    // way.
    emit pageStored(*origin.session, origin.remotePath);
}
