/*
 * Ties a dock panel with a local and a remote tree to the site list, one server connection and the
 * window's transfer engine. Choosing a site drops the old connection, and session() logs in when
 * one is needed. setSession() then sets m_session and m_record together, so both belong to the
 * same site. Uploads, downloads and remote deletions become batches whose ids are kept in two
 * hashes until batchDone() sees them end cleanly. Folder making and renaming on the server run
 * directly on the session's client. Prompts and server calls can let events through, so state is
 * looked up again after them.
 */
#include "ftp/SitePanelCommands.h"

#include "core/common/Helpers.h"
#include "core/common/Logging.h"
#include "core/common/Prompter.h"
#include "core/files/LocalTreeOps.h"
#include "core/ftp/RemoteSession.h"
#include "core/ftp/RemoteTreeModel.h"
#include "core/ftp/RemoteTreeOps.h"
#include "core/ftp/Scrambler.h"
#include "core/ftp/SiteAddress.h"
#include "core/ftp/SiteList.h"
#include "core/common/Services.h"
#include "core/common/TransferActivity.h"
#include "core/transfer/ExclusionList.h"
#include "core/transfer/SiteSyncRecord.h"
#include "core/transfer/TransferEngine.h"
#include "core/transfer/TransferRecorder.h"
#include "ftp/RemotePages.h"
#include "ftp/SitePanel.h"
#include "ftp/TransferTexts.h"
#include "ftp/WindowPlacement.h"
#include "shell/Actions.h"
#include "shell/Workspace.h"

#include <QAction>
#include <algorithm>
#include <QApplication>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace {

// Identifies a site by protocol, address with port, and user, so loadSites() can find it again
// after its position has changed. The password and local folder are not part of the key: a site
// where just those were edited still counts as the same one.
QString keyOf(const SiteList::UploadSite &site)
{
    return QString::number(int(site.details.protocol)) + QLatin1Char('|')
        + SiteAddress::withPort(site.url, site.details.protocol, site.details.port) + QLatin1Char('|') + site.user;
}

// The part after the last slash: for "/www/a.html" the slash is at 4, so mid(5) gives "a.html".
// Without a slash lastIndexOf() returns -1 and the whole text comes back.
QString nameOf(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

// The panel starts hidden and without a site; nothing is read or connected here. The window is the
// panel's Qt parent and deletes it, while the action and the recorder are created with this
// object.
SitePanelCommands::SitePanelCommands(Workspace &workspace, RemotePages &remote, QObject *parent)
    : QObject(parent)
    , m_workspace(workspace)
    , m_remote(remote)
{
    m_panel = new SitePanel(&m_workspace.window());
    m_panel->hide();
    m_toggle = Actions::create(this, QStringLiteral("mnuWindowSitePanel"), tr("Site Panel"));
    m_toggle->setCheckable(true);
    connect(m_toggle, &QAction::triggered, this, &SitePanelCommands::toggle);
    // A dock tabbed behind another one reports visible as false although it is still open, so the
    // check mark follows isHidden() and not the signal's argument.
    connect(m_panel, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        m_toggle->setChecked(!m_panel->isHidden());
        // The server is reached only once the panel is there to show it.
        if (visible && m_site >= 0 && !m_session)
            chooseSite(m_site);
    });

    SitePanel *p = m_panel;
    connect(p, &SitePanel::siteChosen, this, &SitePanelCommands::chooseSite);
    connect(p, &SitePanel::refreshRequested, this, [this] {
        refreshLocal();
        refreshRemote();
    });
    connect(p, &SitePanel::openLocalRequested, this, &SitePanelCommands::openLocalSelection);
    connect(p, &SitePanel::uploadRequested, this, &SitePanelCommands::uploadSelection);
    connect(p, &SitePanel::newLocalFolderRequested, this, &SitePanelCommands::newLocalFolder);
    connect(p, &SitePanel::renameLocalRequested, this, &SitePanelCommands::renameLocal);
    connect(p, &SitePanel::deleteLocalRequested, this, &SitePanelCommands::deleteLocal);
    connect(p, &SitePanel::refreshLocalRequested, this, &SitePanelCommands::refreshLocal);
    connect(p, &SitePanel::openRemoteRequested, this, &SitePanelCommands::openRemoteSelection);
    connect(p, &SitePanel::downloadRequested, this, &SitePanelCommands::downloadSelection);
    connect(p, &SitePanel::newRemoteFolderRequested, this, &SitePanelCommands::newRemoteFolder);
    connect(p, &SitePanel::renameRemoteRequested, this, &SitePanelCommands::renameRemote);
    connect(p, &SitePanel::deleteRemoteRequested, this, &SitePanelCommands::deleteRemote);
    connect(p, &SitePanel::refreshRemoteRequested, this, &SitePanelCommands::refreshRemote);
    connect(p, &SitePanel::droppedOnLocal, this, &SitePanelCommands::dropOnLocal);
    connect(p, &SitePanel::droppedOnRemote, this, &SitePanelCommands::dropOnRemote);
    connect(&p->remoteModel(), &RemoteTreeModel::listingFailed, this, [this](const QString &path, const QString &reason) {
        qCWarning(lcFtp) << "the site panel could not list" << path << ":" << reason;
        showState(tr("Could not list %1: %2").arg(path, reason));
    });
    // The engine is the window's, so this signal also comes for batches started elsewhere;
    // batchDone() picks out the panel's own by their ids.
    connect(&m_workspace.transfers(), &TransferEngine::batchFinished, this, &SitePanelCommands::batchDone);
    connect(&m_remote, &RemotePages::pageStored, this, &SitePanelCommands::pageStored);
    m_recorder = new TransferRecorder(m_workspace.transfers(), this);
}

// Three cases: a hidden panel is filled and shown, a shown one without the keyboard gets it, and
// one that has the keyboard is hidden and the active page takes over.
void SitePanelCommands::toggle()
{
    if (m_panel->isHidden()) {
        // The panel is still hidden here, so a chooseSite() made by loadSites() stops before
        // connecting. show() then fires visibilityChanged, whose handler chooses the site again
        // and logs in.
        loadSites();
        m_panel->show();
        m_panel->raise();
        m_panel->focusSiteChooser();
    } else if (!m_panel->isAncestorOf(QApplication::focusWidget())) {
        // Shown but not in use: the key takes the keyboard there.
        m_panel->raise();
        m_panel->focusSiteChooser();
    } else {
        m_panel->hide();
        focusActivePage(m_workspace);
    }
    // Triggering a checkable action flips its check mark by itself. When the panel was merely
    // given the keyboard, that flip would be wrong, so the mark is set from the panel's real
    // state.
    m_toggle->setChecked(!m_panel->isHidden());
}

// The one place where m_session changes. The record is dropped first in every case, so transfers
// of a new site cannot be written into the record of the one before; null means disconnected.
void SitePanelCommands::setSession(std::shared_ptr<RemoteSession> session)
{
    m_session = std::move(session);
    m_panel->setConnected(bool(m_session));
    m_record.reset();
    if (!m_session || m_site < 0)
        return;
    // The record a compare of this site reads: what the panel moves between the two folders
    // is then known to be the same on both sides.
    const SiteList::UploadSite site = m_workspace.sites().site(m_site);
    // Without an existing local folder there is nothing to compare the server with, so m_record
    // stays null, and the code that uses it checks for that. A site without its own exclusion list
    // gets the default one.
    if (!site.details.localFolder.trimmed().isEmpty() && QFileInfo(site.details.localFolder).isDir())
        m_record = std::make_shared<SiteSyncRecord>(SyncRecord::fileBeside(m_workspace.services().store), m_session->login(),
                                                    m_session->baseDir(), site.details.localFolder,
                                                    site.details.exclusions.value_or(ExclusionList::defaults()));
}

void SitePanelCommands::showState(const QString &text)
{
    m_panel->setState(text);
}

// Walks all positions up to the capacity, where an empty url marks an unused one. It ends in one
// of three ways: nothing listed and everything cleared, the chosen site found again with its
// connection untouched, or another site chosen.
void SitePanelCommands::loadSites()
{
    QList<SitePanel::SiteEntry> entries;
    bool kept = false;
    for (int p = 0; p < SiteList::capacity; ++p) {
        const SiteList::UploadSite s = m_workspace.sites().site(p);
        if (s.url.isEmpty())
            continue;
        entries.append({SiteAddress::shown(s.url, s.user, s.details.protocol, s.details.port), p});
        if (keyOf(s) == m_siteKey) {
            // Its position may have moved; the connection stays.
            m_site = p;
            kept = true;
        }
    }
    m_panel->setSites(entries);
    // The key is cleared with the position, so a site added later is not mistaken for the one
    // shown before.
    if (entries.isEmpty()) {
        m_site = -1;
        m_siteKey.clear();
        setSession(nullptr);
        m_panel->remoteModel().clear();
        m_panel->setLocalFolder(QString());
        showState(tr("No site is listed yet: Add A Site in the Upload menu adds one."));
        return;
    }
    if (kept) {
        m_panel->showSite(m_site);
        return;
    }
    // The site used last, else the newest.
    bool ok = false;
    const int marker = m_workspace.sites().marker().toInt(&ok);
    // showSite() doubles as the test whether the marked position is listed. If the marker is no
    // number or names an unlisted position, the first entry is taken, which is the lowest used
    // position because the loop counts upwards.
    chooseSite(ok && m_panel->showSite(marker) ? marker : entries.first().position);
}

// Also serves as reconnect: the visibility handler and refreshRemote() call it with the current
// position when there is no session. A position with an empty url changes nothing.
void SitePanelCommands::chooseSite(int position)
{
    const SiteList::UploadSite site = m_workspace.sites().site(position);
    if (site.url.isEmpty())
        return;
    m_panel->showSite(position);
    m_site = position;
    m_siteKey = keyOf(site);
    // Must come before session() below, which hands back m_session as long as it is set: the new
    // site would otherwise be listed over the old site's connection.
    setSession(nullptr);
    m_panel->remoteModel().clear();
    const QString local = site.details.localFolder.trimmed();
    // A folder that is not set or no longer exists is passed on as an empty string, so the local
    // tree is not rooted at a path that is not there.
    m_panel->setLocalFolder(!local.isEmpty() && QFileInfo(local).isDir() ? QFileInfo(local).absoluteFilePath() : QString());
    showState(QString());
    // While hidden, the site is just remembered; the visibilityChanged handler calls this method
    // again once the panel appears.
    if (m_panel->isHidden())
        return;
    const std::shared_ptr<RemoteSession> s = session();
    if (!s)
        return;
    // The model keeps this function for later listings. A shared pointer in it would hold the
    // connection open after setSession(nullptr); the weak one lets it go, and a listing asked for
    // afterwards fails with an error text.
    std::weak_ptr<RemoteSession> weak = s;
    m_panel->remoteModel().setRoot(s->baseDir(), [weak](const QString &path, QString *error)
                                                    -> std::optional<QList<RemoteTreeModel::Entry>> {
        const std::shared_ptr<RemoteSession> live = weak.lock();
        // The server may have closed the connection since the last listing, so it is checked, and
        // restored if need be, before the client is used.
        if (!live || !live->ensureConnected()) {
            *error = live ? live->lastError() : QStringLiteral("There is no connection.");
            return std::nullopt;
        }
        return RemoteTreeOps::list(live->client(), path, error);
    });
    showState(tr("Connected to %1").arg(m_panel->shownSiteText()));
}

// Returns the session at hand without testing whether it is still alive; otherwise it logs in with
// the site's stored details. Callers need just the null check, since a failure has already been
// shown here.
std::shared_ptr<RemoteSession> SitePanelCommands::session()
{
    if (m_site < 0)
        return nullptr;
    if (m_session)
        return m_session;
    const SiteList::UploadSite site = m_workspace.sites().site(m_site);
    const SiteLogin login{site.url, site.user, m_workspace.sites().storedPasswordOf(m_site, scrambleKey(m_workspace.settings())),
                          site.details};
    std::shared_ptr<RemoteSession> s = m_remote.session(login);
    m_remote.setTransferLabel(*s, tr("Connecting to ") + s->hostName());
    if (!s->ensureConnected()) {
        qCWarning(lcFtp) << "the site panel could not connect to" << site.url << ":" << s->lastError();
        showState(tr("Not connected: %1").arg(s->lastError()));
        // The state line has been set by now in both cases; a login the user stopped merely skips
        // the dialog.
        if (s->lastCancelled())
            return nullptr; // the user stopped it: no failure to report
        m_workspace.prompter().failure(tr("NOT CONNECTED"), tr("Cannot connect to FTP site..."), s->lastError(),
                                       MsgButtons::Ok, MsgIcon::Information);
        return nullptr;
    }
    // Reached after a successful login alone, so a set m_session means that the site has been
    // logged in to at least once.
    setSession(s);
    return s;
}

// Describes the site for the transfer engine. The login comes from the live session where there is
// one, but connections and exclusions are read from the site list on each call, so edits to them
// count from the next transfer on. Needs a chosen site.
TransferSite SitePanelCommands::transferSite() const
{
    const SiteList::UploadSite site = m_workspace.sites().site(m_site);
    TransferSite t;
    t.login = m_session ? m_session->login()
                        : SiteLogin{site.url, site.user,
                                    m_workspace.sites().storedPasswordOf(m_site, scrambleKey(m_workspace.settings())), site.details};
    t.connections = site.details.connections;
    t.exclusions = site.details.exclusions.value_or(ExclusionList::defaults());
    return t;
}

void SitePanelCommands::refreshLocal()
{
    m_panel->reloadLocal();
}

void SitePanelCommands::refreshRemote()
{
    // Asked while a call lets events through (the panel's own listing, with a batch or a sync
    // ending in the middle of it), a second listing would be refused and the tree would keep
    // what the first one saw, temporary upload names and all: the refresh waits for that call.
    m_workspace.services().transfers.whenIdle(this, [this] {
        // Site and session are read when the wait is over, not when the refresh was asked for, as
        // either may have changed meanwhile. Without a session the chosen site is connected again,
        // which lists it too.
        if (!m_session) {
            if (m_site >= 0)
                chooseSite(m_site);
            return;
        }
        m_panel->reloadRemote();
    });
}

// Finds the folder an action on this entry should work in. With the root at "/www", the folder
// "/www/img" gives itself, the file "/www/img/a.png" gives "/www/img", and the file "/www/a.html",
// whose parent index is invalid, gives "/www", as does no entry at all.
QString SitePanelCommands::remoteFolderOf(const QModelIndex &index) const
{
    const RemoteTreeModel *model = &m_panel->remoteModel();
    if (!index.isValid())
        return model->rootPath();
    if (model->isFolder(index))
        return model->pathOf(index);
    const QModelIndex parent = index.parent();
    return parent.isValid() ? model->pathOf(parent) : model->rootPath();
}

void SitePanelCommands::openLocalSelection()
{
    for (const QString &path : m_panel->selectedLocalPaths()) {
        if (QFileInfo(path).isDir()) {
            m_panel->toggleLocalFolder(path);
            continue;
        }
        emit openLocalRequested(path);
    }
}

void SitePanelCommands::openRemoteSelection()
{
    const QModelIndexList rows = m_panel->selectedRemote();
    for (const QModelIndex &i : rows) {
        if (m_panel->remoteModel().isFolder(i)) {
            m_panel->toggleRemoteFolder(i);
            continue;
        }
        // Opening a file needs the connection, so the loop ends here; folders that came earlier in
        // the selection have already been toggled.
        if (!m_session)
            return;
        // The edit-and-save-back of pages opened from a server.
        m_remote.open(m_session, m_panel->remoteModel().pathOf(i), false);
    }
}

void SitePanelCommands::uploadSelection()
{
    upload(m_panel->selectedLocalPaths(), remoteFolderOf(m_panel->selectedRemoteCurrent()));
}

void SitePanelCommands::downloadSelection()
{
    // Persistent indexes follow their rows when the model changes and turn invalid when a row goes
    // away, which download() checks for each one.
    QList<QPersistentModelIndex> rows;
    for (const QModelIndex &i : m_panel->selectedRemote())
        rows.append(i);
    download(rows, m_panel->localTargetFolder());
}

// Shared by the upload command and drops on the remote tree. The checks run from cheap to costly:
// session() may log in and show a dialog, so it is asked last.
void SitePanelCommands::upload(const QStringList &localPaths, const QString &remoteFolder)
{
    if (localPaths.isEmpty() || remoteFolder.isEmpty() || !session())
        return;
    const TransferSite site = transferSite();
    // The exclusion list holds for the chosen entries too: choosing everything in the local
    // folder would otherwise put its .git/ or node_modules/ on the server.
    QStringList skipped;
    // A link to a folder is presented to the exclusion list as a file, not as a folder. What the
    // list removes is collected in skipped, for the log and the count in the state line.
    const QStringList paths = ExclusionList(site.exclusions).kept(
        localPaths, m_panel->localFolder(), [](const QString &p) { return QFileInfo(p).isDir() && !QFileInfo(p).isSymLink(); },
        &skipped);
    if (!skipped.isEmpty())
        qCInfo(lcFtp) << "the site panel does not upload what the site's exclusion list names:" << skipped;
    if (paths.isEmpty()) {
        showState(tr("Nothing uploaded: the site's exclusion list names everything chosen."));
        return;
    }
    // Files from the site's folder are hashed as they go, for the site's sync record.
    const bool fromSite = m_record && std::any_of(paths.cbegin(), paths.cend(), [this](const QString &p) {
                              return p.startsWith(m_record->localRoot() + QLatin1Char('/'));
                          });
    const TransferBatchId batch = m_workspace.transfers().upload(site, paths, remoteFolder, fromSite);
    // Marks the batch as the panel's own. batchDone() reads an empty folder as an unknown batch,
    // which the check for an empty remoteFolder at the top rules out.
    m_remoteRefresh.insert(batch, remoteFolder);
    if (fromSite)
        m_recorder->follow(batch, m_record);
    showState(skipped.isEmpty() ? tr("Uploading to %1...").arg(remoteFolder)
                                : tr("Uploading to %1 (%2 left out by the site's exclusion list)...")
                                      .arg(remoteFolder)
                                      .arg(skipped.size()));
}

// Unlike upload() this does not log in: without a session it does nothing. Rows that vanished from
// the tree since they were chosen are left out.
void SitePanelCommands::download(const QList<QPersistentModelIndex> &remote, const QString &localFolder)
{
    if (remote.isEmpty() || !m_session)
        return;
    if (localFolder.isEmpty() || !QFileInfo(localFolder).isDir()) {
        m_workspace.prompter().message(programTitle(), tr("This site has no local folder to download into. Edit Site in "
                                                          "the Upload menu sets one."),
                                       MsgButtons::Ok, MsgIcon::Exclamation);
        return;
    }
    QList<TransferItem> items;
    const RemoteTreeModel *model = &m_panel->remoteModel();
    for (const QPersistentModelIndex &i : remote) {
        if (!i.isValid())
            continue;
        TransferItem item;
        item.remotePath = model->pathOf(i);
        item.folder = model->isFolder(i);
        item.size = model->sizeOf(i);
        item.modified = model->modifiedOf(i);
        // The digest is asked for just when there is a sync record that can take it.
        item.digest = bool(m_record);
        items.append(item);
    }
    const TransferSite site = transferSite();
    QStringList chosen, folders, skipped;
    for (const TransferItem &item : std::as_const(items)) {
        chosen.append(item.remotePath);
        if (item.folder)
            folders.append(item.remotePath);
    }
    // The exclusion list gets plain paths and asks back which ones are folders. Looking that up in
    // the collected list gives the answer without another request to the server.
    const QStringList paths = ExclusionList(site.exclusions)
                                  .kept(chosen, model->rootPath(), [&](const QString &p) { return folders.contains(p); }, &skipped);
    items.removeIf([&](const TransferItem &item) { return !paths.contains(item.remotePath); });
    if (!skipped.isEmpty())
        qCInfo(lcFtp) << "the site panel does not download what the site's exclusion list names:" << skipped;
    // Can also be empty because no index was valid any more; then nothing was excluded and the
    // state line is left alone.
    if (items.isEmpty()) {
        if (!skipped.isEmpty())
            showState(tr("Nothing downloaded: the site's exclusion list names everything chosen."));
        return;
    }
    const TransferBatchId batch = m_workspace.transfers().download(site, items, localFolder);
    m_localRefresh.insert(batch, localFolder);
    m_recorder->follow(batch, m_record);
    showState(skipped.isEmpty() ? tr("Downloading to %1...").arg(localFolder)
                                : tr("Downloading to %1 (%2 left out by the site's exclusion list)...")
                                      .arg(localFolder)
                                      .arg(skipped.size()));
}

// Takes the local files among the dropped URLs and ignores others, such as web links; if none
// remain, upload() returns at once. The paths are made absolute because upload() compares them
// with the record's local root.
void SitePanelCommands::dropOnRemote(const QMimeData *data, const QModelIndex &folder)
{
    QStringList paths;
    for (const QUrl &url : data->urls())
        if (url.isLocalFile())
            paths.append(QFileInfo(url.toLocalFile()).absoluteFilePath());
    upload(paths, remoteFolderOf(folder));
}

void SitePanelCommands::dropOnLocal(const QMimeData *data, const QModelIndex &folder)
{
    // Only entries this panel lists are taken: a path from elsewhere names nothing here.
    QList<QPersistentModelIndex> rows;
    // The drag carries remote paths as UTF-8 text, one to a line; empty lines are dropped.
    const QStringList paths =
        QString::fromUtf8(data->data(RemoteTreeModel::pathsMimeType())).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &path : paths)
        if (const QModelIndex i = m_panel->remoteModel().indexOf(path); i.isValid())
            rows.append(i);
    const QString target = m_panel->localPathOf(folder);
    // A drop on a file goes to the folder it lies in: "/site/a.html" becomes "/site".
    download(rows, QFileInfo(target).isDir() ? target : QFileInfo(target).path());
}

// Runs for every batch of the engine and leaves those found in neither hash alone. For the panel's
// own it lists the server again after uploads and deletions, logs the failures and shows the
// result.
void SitePanelCommands::batchDone(const TransferBatchSummary &summary)
{
    // A batch with failed or cancelled jobs may be retried and end again: it stays known
    // until it ends with neither.
    const bool over = summary.failed == 0 && summary.cancelled == 0;
    // take() removes the entry, value() leaves it. A batch ending with 2 failed jobs stays known;
    // when a retry ends with 0 failed and 0 cancelled, it is reported once more and then
    // forgotten.
    const QString remote = over ? m_remoteRefresh.take(summary.batch) : m_remoteRefresh.value(summary.batch);
    const QString local = over ? m_localRefresh.take(summary.batch) : m_localRefresh.value(summary.batch);
    if (remote.isEmpty() && local.isEmpty())
        return;
    // Even a batch that partly failed may have changed the server. A local folder has no such
    // step: its entry in the hash serves here to recognise the batch.
    if (!remote.isEmpty() && m_session)
        refreshRemote();
    QString first;
    if (summary.failed > 0) {
        // The first reason is shown; each one is logged.
        TransferEngine &engine = m_workspace.transfers();
        // The engine's list holds jobs of other batches as well, so each row is matched by batch
        // and state.
        for (int row = 0; row < engine.jobCount(); ++row) {
            const std::optional<TransferJob> job = engine.job(engine.jobIdAt(row));
            if (!job || job->batch != summary.batch || job->state != TransferState::Failed)
                continue;
            qCWarning(lcFtp) << "the site panel's transfer of" << job->localPath << job->remotePath << "failed:" << job->reason;
            if (first.isEmpty())
                first = job->reason;
        }
    }
    const QString line = TransferTexts::batchLine(summary, first);
    showState(line);
}

// Decides whether a saved page concerns the listed tree: it must be the same login, and its folder
// must be the root or one the model knows.
void SitePanelCommands::pageStored(const RemoteSession &session, const QString &remotePath)
{
    // The tree shows the page's new size and time at once, not after the next Refresh.
    if (!m_session || RemoteSession::keyOf(session.login()) != RemoteSession::keyOf(m_session->login()))
        return;
    // Drops trailing slashes so that "/www/" and "/www" compare equal; the size check keeps a lone
    // "/" from becoming empty.
    const auto folderOf = [](QString path) {
        while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
            path.chop(1);
        return path;
    };
    const RemoteTreeModel &model = m_panel->remoteModel();
    // For "/www/a.html" the last slash is at 4, giving "/www". For "/a.html" it is at 0, and qMax
    // raises the length to 1, so the folder is "/" and not an empty text.
    const QString folder = folderOf(remotePath.left(qMax<qsizetype>(1, remotePath.lastIndexOf(QLatin1Char('/')))));
    if (folder != folderOf(model.rootPath()) && !model.indexOf(folder).isValid())
        return;
    // The refresh waits for the store's own call (it lets events through).
    refreshRemote();
}

namespace {

// A cancelled prompt and a blank answer both come back as an empty string, which the callers take
// as a wish to stop.
QString askName(Prompter &prompter, const QString &title, const QString &prompt, const QString &current = {})
{
    InputRequest request;
    request.title = title;
    request.prompt = prompt;
    request.defaultText = current;
    return prompter.input(request).value_or(QString()).trimmed();
}

} // namespace

void SitePanelCommands::newLocalFolder()
{
    const QString parent = m_panel->localTargetFolder();
    if (parent.isEmpty())
        return;
    const QString name = askName(m_workspace.prompter(), tr("NEW FOLDER"), tr("Enter a name for the New Directory"));
    if (name.isEmpty())
        return;
    const LocalTreeOps::Result r = LocalTreeOps::makeFolder(parent, name);
    if (!r.ok) {
        qCWarning(lcFtp) << "making the local folder" << name << "in" << parent << "failed:" << r.error;
        m_workspace.prompter().failure(tr("DIRECTORY NOT MADE"), tr("Could not create the Directory."), r.error,
                                       MsgButtons::Ok, MsgIcon::Exclamation);
    }
}

// The login comes before the question, so no name is typed in vain when the server cannot be
// reached.
void SitePanelCommands::newRemoteFolder()
{
    const QString parent = remoteFolderOf(m_panel->selectedRemoteCurrent());
    if (parent.isEmpty() || !session())
        return;
    const QString name = askName(m_workspace.prompter(), tr("NEW FOLDER"), tr("Enter a name for the New Directory"));
    // The site or connection may have changed while the prompt was open. Asking session() again
    // makes sure m_session is set before it is dereferenced below.
    if (name.isEmpty() || !session())
        return;
    const RemoteTreeOps::Result r = RemoteTreeOps::makeFolder(m_session->client(), parent, name);
    if (!r.ok) {
        qCWarning(lcFtp) << "making the folder" << name << "in" << parent << "failed:" << r.error;
        m_workspace.prompter().failure(tr("DIRECTORY NOT MADE"), tr("Could not create the Directory."), r.error,
                                       MsgButtons::Ok, MsgIcon::Exclamation);
        return;
    }
    // The parent is read again before the new entry is shown, because the listing at hand does not
    // contain it yet.
    m_panel->remoteModel().refresh(m_panel->remoteModel().indexOf(parent));
    m_panel->showRemoteEntry(parent, FtpClient::joinPath(parent, name));
}

// Works on exactly one entry; an empty or unchanged name ends it without a message. The file must
// not be open in a page.
void SitePanelCommands::renameLocal()
{
    const QStringList paths = m_panel->selectedLocalPaths();
    if (paths.size() != 1)
        return;
    const QString name = askName(m_workspace.prompter(), tr("FILENAME CHANGE"), tr("Enter new file name below"),
                                 QFileInfo(paths.first()).fileName());
    if (name.isEmpty() || name == QFileInfo(paths.first()).fileName())
        return;
    if (m_workspace.isFileOpen(paths.first())) {
        m_workspace.prompter().message(tr("NET GLITCH"), tr("Close the page of %1 before renaming it.").arg(paths.first()),
                                       MsgButtons::Ok, MsgIcon::Exclamation);
        return;
    }
    const LocalTreeOps::Result r = LocalTreeOps::rename(paths.first(), name);
    if (!r.ok) {
        qCWarning(lcFtp) << "renaming" << paths.first() << "failed:" << r.error;
        m_workspace.prompter().failure(tr("NET GLITCH"), tr("Unable to rename file..."), r.error, MsgButtons::Ok,
                                       MsgIcon::Exclamation);
        return;
    }
    // What the record holds under the old path no longer describes a file there. It is forgotten
    // after the rename has succeeded, so a failed one leaves the record as it was.
    if (m_record)
        m_record->sync().forgetLocal(paths.first());
}

// Follows the same pattern as newRemoteFolder(): log in, ask, check the session again, act, then
// list the parent folder anew and show the entry under its new name.
void SitePanelCommands::renameRemote()
{
    const QModelIndexList rows = m_panel->selectedRemote();
    if (rows.size() != 1 || !session())
        return;
    const QString path = m_panel->remoteModel().pathOf(rows.first());
    const QString name =
        askName(m_workspace.prompter(), tr("FILENAME CHANGE"), tr("Enter new file name below"), nameOf(path));
    if (name.isEmpty() || name == nameOf(path) || !session())
        return;
    const RemoteTreeOps::Result r = RemoteTreeOps::rename(m_session->client(), path, name);
    if (!r.ok) {
        qCWarning(lcFtp) << "renaming" << path << "failed:" << r.error;
        m_workspace.prompter().failure(tr("NET GLITCH"), tr("Unable to rename file..."), r.error, MsgButtons::Ok,
                                       MsgIcon::Exclamation);
        return;
    }
    if (m_record)
        m_record->sync().forgetRemote(path);
    const QString parent = remoteFolderOf(rows.first().parent());
    m_panel->remoteModel().refresh(m_panel->remoteModel().indexOf(parent));
    m_panel->showRemoteEntry(parent, FtpClient::joinPath(parent, name));
}

void SitePanelCommands::deleteLocal()
{
    const QStringList paths = m_panel->selectedLocalPaths();
    if (paths.isEmpty())
        return;
    const QString what = paths.size() == 1 ? paths.first() : tr("these %1 items").arg(paths.size());
    if (m_workspace.prompter().message(tr("DELETION CONFIRMATION"),
                                       tr("Are you sure you want to move %1 to the wastebasket?").arg(what),
                                       MsgButtons::YesNo, MsgIcon::Question)
        != MsgAnswer::Yes)
        return;
    // Stops at the first failure. Entries before it are already in the wastebasket and gone from
    // the record; those after it stay untouched.
    for (const QString &path : paths) {
        const LocalTreeOps::Result r = LocalTreeOps::moveToTrash(path);
        if (!r.ok) {
            qCWarning(lcFtp) << "moving" << path << "to the wastebasket failed:" << r.error;
            m_workspace.prompter().failure(tr("FAILED TO DELETE"), tr("Could not delete %1").arg(path), r.error,
                                           MsgButtons::Ok, MsgIcon::Exclamation);
            return;
        }
        if (m_record)
            m_record->sync().forgetLocal(path);
    }
}

// Unlike the other remote edits, deletion goes through the transfer queue: this method returns
// once the batch is queued, and batchDone() reports the outcome and refreshes the tree.
void SitePanelCommands::deleteRemote()
{
    const QModelIndexList rows = m_panel->selectedRemote();
    if (rows.isEmpty() || !session())
        return;
    const RemoteTreeModel *model = &m_panel->remoteModel();
    const QString what = rows.size() == 1 ? model->pathOf(rows.first()) : tr("these %1 items").arg(rows.size());
    // One folder in the selection is enough for the stronger question, since its contents go with
    // it.
    bool folders = false;
    for (const QModelIndex &i : rows)
        folders = folders || model->isFolder(i);
    const QString text = folders ? tr("Are you sure you want to delete %1 from the server, with everything in it?")
                                 : tr("Are you sure you want to delete %1 from the server?");
    if (m_workspace.prompter().message(tr("DELETION CONFIRMATION"), text.arg(what), MsgButtons::YesNo,
                                       MsgIcon::Question)
        != MsgAnswer::Yes)
        return;
    QList<TransferItem> items;
    for (const QModelIndex &i : rows) {
        TransferItem item;
        item.remotePath = model->pathOf(i);
        item.folder = model->isFolder(i);
        items.append(item);
    }
    const TransferBatchId batch = m_workspace.transfers().enqueue(transferSite(), TransferKind::Delete, items);
    // The entries may lie in different folders, so the root is noted for the batch; the refresh
    // that follows covers the remote tree as a whole.
    m_remoteRefresh.insert(batch, model->rootPath());
    m_recorder->follow(batch, m_record);
}
