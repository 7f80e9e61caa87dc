/*
 * Compares a site's local and remote folders through a stored record of what both sides held when
 * last in step, and updates that record after transfers, deletions and renames. compare() gathers
 * the record and both listings, leaves the sorting to SyncCompare and then writes back what
 * changed without a transfer. Uploads and downloads both end in recordUpload(), which stamps the
 * local file again before it writes the entry. recordTransfer() maps a finished engine job to one
 * of these calls, using paths relative to the two roots as keys.
 */
#include "core/transfer/SiteSync.h"

#include "core/common/Logging.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <thread>

SiteSync::SiteSync(SyncRecord &record, const QString &localRoot, const QString &remoteRoot,
                   SiteScan::Excluded excluded)
    : m_record(record)
    , m_localRoot(localRoot)
    , m_remoteRoot(remoteRoot)
    , m_excluded(std::move(excluded))
{
}

std::optional<SyncComparison> SiteSync::compare(const QList<FtpClient *> &sessions, QString *error,
                                                const std::atomic_bool *cancel)
{
    // Read first, so that an unreadable record fails before either folder is listed.
    const auto recorded = m_record.entries();
    if (!recorded) {
        *error = m_record.error();
        return std::nullopt;
    }
    // The local folder is read while the server lists its own: the two wait on different things.
    QString localError;
    // Filled by the reader thread, and with localError not to be touched until the join. The
    // remote listing writes to error meanwhile, so the two messages need separate strings.
    std::optional<QList<LocalFileStamp>> local;
    std::thread reader([&] { local = SiteScan::listLocal(m_localRoot, m_excluded, &localError); });
    const auto remote = SiteScan::listRemote(sessions, m_remoteRoot, m_excluded, error, cancel);
    // Has to come before any return: the thread writes to this function's locals, and destroying a
    // thread that was not joined ends the program.
    reader.join();
    // When both sides failed, the local message replaces the one listRemote left in error.
    if (!local) {
        *error = localError;
        return std::nullopt;
    }
    if (!remote)
        return std::nullopt;
    // There is a first session, since listRemote fails on an empty list. Its listing thread has
    // ended, so it is free for single questions.
    FtpClient *asker = sessions.first();
    SyncComparison result = SyncCompare::compare(
        *local, *remote, *recorded, [this](const QString &path) { return SyncCompare::fileSha256(localPath(path)); },
        [&](const QString &path) -> std::optional<RemoteFileStamp> {
            const auto stamp = asker->stat(remotePath(path));
            if (!stamp)
                return std::nullopt;
            return RemoteFileStamp{path, stamp->size, stamp->modified};
        });

    // Upkeep that moves no file: the next compare then hashes and asks about none of these.
    QList<SyncEntry> refreshed = result.relisted;
    for (const LocalFileStamp &touched : result.touchedOnly) {
        // A file can be both relisted and touched. Its relisted entry is then amended in place;
        // starting again from the recorded one would bring back the old server stamp.
        auto it = std::find_if(refreshed.begin(), refreshed.end(), [&](const SyncEntry &e) { return e.path == touched.path; });
        SyncEntry e = it != refreshed.end() ? *it : recorded->value(touched.path);
        e.localModifiedMs = touched.modifiedMs;
        e.recordedAtMs = QDateTime::currentMSecsSinceEpoch();
        if (it != refreshed.end())
            *it = e;
        else
            refreshed.append(e);
    }
    // A failure here is only logged: the comparison itself is complete and still returned. If
    // putAll fails, removeAll is not tried.
    if (!m_record.putAll(refreshed) || !m_record.removeAll(result.staleRecords))
        qCWarning(lcFtp, "sync record upkeep: %s", qPrintable(m_record.error()));
    return result;
}

std::optional<LocalFileStamp> SiteSync::localStamp(const QString &path) const
{
    // Read exactly as the compare reads the folder, or a recorded time would never match.
    return SiteScan::localStamp(localPath(path), path);
}

std::optional<PendingUpload> SiteSync::prepareUpload(const QString &path) const
{
    const auto stamp = localStamp(path);
    if (!stamp)
        return std::nullopt;
    const QByteArray hash = SyncCompare::fileSha256(localPath(path));
    if (hash.isEmpty())
        return std::nullopt;
    // The hash is of the file as it was when stamped only if the stamp still holds after.
    const auto after = localStamp(path);
    // A file saved while it was being hashed shows another size or time here, and the caller gets
    // nullopt in place of a hash that belongs to neither state.
    if (!after || after->size != stamp->size || after->modifiedMs != stamp->modifiedMs)
        return std::nullopt;
    return PendingUpload{*stamp, hash};
}

bool SiteSync::recordUpload(const PendingUpload &sent, const RemoteStamp &server)
{
    if (sent.sha256.isEmpty()) {
        qCInfo(lcFtp, "%s could not be read for its hash: not recorded", qPrintable(sent.stamp.path));
        return false;
    }
    // Compared with the stamp taken before sending. A file that has since vanished counts as
    // edited too.
    const auto now = localStamp(sent.stamp.path);
    const bool edited = !now || now->size != sent.stamp.size || now->modifiedMs != sent.stamp.modifiedMs;
    if (edited) {
        // What arrived is not known to be any version of the file here: the server's side is
        // recorded, the local side under a hash no file has, so the next compare sees the file
        // as changed here (to be sent again) and never as the same.
        qCInfo(lcFtp, "%s changed while it was sent: recorded as changed here", qPrintable(sent.stamp.path));
    }
    // A difference is logged and not refused; the entry keeps a size for each side. Ten lines sent
    // with LF turned into CR LF arrive 10 bytes longer. A negative server size is left out of this
    // check.
    if (server.size >= 0 && server.size != sent.stamp.size) {
        // A text-mode upload may change line ends; its size on the server is its own.
        qCInfo(lcFtp, "%s: %lld bytes here, %lld on the server", qPrintable(sent.stamp.path), sent.stamp.size,
               server.size);
    }
    SyncEntry e;
    e.path = sent.stamp.path;
    // The size and time as sent, even if the file has changed since; the stamp in now serves only
    // for the check above.
    e.localSize = sent.stamp.size;
    e.localModifiedMs = sent.stamp.modifiedMs;
    e.sha256 = edited ? QByteArray(32, '\0') : sent.sha256;
    e.remoteSize = server.size;
    e.remoteModified = server.modified;
    // This server stamp came with the transfer and not from a directory listing; compare() later
    // stores the entries that SyncCompare returns as relisted.
    e.remoteListed = false;
    e.recordedAtMs = QDateTime::currentMSecsSinceEpoch();
    if (!m_record.put(e)) {
        m_error = m_record.error();
        qCWarning(lcFtp, "the sync record could not take %s: %s", qPrintable(e.path), qPrintable(m_error));
        return false;
    }
    return true;
}

bool SiteSync::recordDownload(const QString &path, const RemoteStamp &server, const QByteArray &sha256)
{
    // With a hash from the download only a stamp is needed, and the file is not read again. If the
    // stamp fails, the code below tries once more and reports the error.
    if (!sha256.isEmpty()) {
        if (const auto stamp = localStamp(path))
            return recordUpload(PendingUpload{*stamp, sha256}, server);
    }
    const auto prepared = prepareUpload(path); // the same reading of the local file
    if (!prepared) {
        m_error = QCoreApplication::translate("SiteSync", "Cannot read %1.").arg(localPath(path));
        return false;
    }
    return recordUpload(*prepared, server);
}

// Removes this one path only; forgetTree() also takes what lies beneath it.
bool SiteSync::forget(const QString &path)
{
    if (!m_record.remove(path)) {
        m_error = m_record.error();
        qCWarning(lcFtp, "the sync record could not forget %s: %s", qPrintable(path), qPrintable(m_error));
        return false;
    }
    return true;
}

QString SiteSync::relativeTo(const QString &root, const QString &path)
{
    // With the slash, root "/site" matches "/site/a.html" but not "/site2/a.html". The root itself
    // does not match either and gives "".
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    // Cleaning after the cut can leave a path that climbs out: "a/../../x" becomes "../x". That is
    // why the callers turn away results that start with "..".
    return path.startsWith(prefix) ? QDir::cleanPath(path.mid(prefix.size())) : QString();
}

QString SiteSync::sitePathOf(const TransferJob &job) const
{
    const QString local = relativeTo(m_localRoot, QDir::cleanPath(job.localPath));
    // The relative path is the key for both sides, so the two ends must agree: under roots "/work"
    // and "/www", "/work/img/a.png" pairs with "/www/img/a.png" only.
    if (local.isEmpty() || local.startsWith(QLatin1String("..")) || local != relativeTo(m_remoteRoot, job.remotePath))
        return QString();
    // What the compare leaves out is never recorded: it would never be compared again.
    if (m_excluded) {
        const QStringList parts = local.split(QLatin1Char('/'));
        // Each step of the way is asked about, as the walk would meet it: for "a/b/c.txt" first
        // the folder "a", then the folder "a/b", then the file. The filter judges one path at a
        // time and would not notice an excluded parent.
        for (int i = 1; i <= parts.size(); ++i) {
            if (m_excluded(parts.mid(0, i).join(QLatin1Char('/')), i < parts.size()))
                return QString();
        }
    }
    return local;
}

bool SiteSync::recordTransfer(const TransferJob &job)
{
    // Failed, cancelled or unfinished jobs leave the record as it was.
    if (job.state != TransferState::Finished)
        return false;
    switch (job.kind) {
    case TransferKind::Upload: {
        // A folder job gets an empty path and so records nothing; entries are made for single
        // files.
        const QString path = job.folder ? QString() : sitePathOf(job);
        if (path.isEmpty())
            return false;
        // A negative size marks a job without a local stamp. Passed on, it would match no file and
        // be stored as the entry's size.
        if (job.localSize < 0) {
            qCInfo(lcFtp, "%s was sent without its stamp: not recorded", qPrintable(path));
            return false;
        }
        return recordUpload(PendingUpload{LocalFileStamp{path, job.localSize, job.localModifiedMs}, job.sha256},
                            job.serverStamp);
    }
    case TransferKind::Download: {
        // No local stamp is asked of the job here: recordDownload() takes it from the file that
        // has just been written.
        const QString path = job.folder ? QString() : sitePathOf(job);
        return !path.isEmpty() && recordDownload(path, job.serverStamp, job.sha256);
    }
    case TransferKind::Delete: {
        // Only the remote path counts, and exclusions are not asked: dropping an entry needs no
        // matching local file.
        const QString path = relativeTo(m_remoteRoot, job.remotePath);
        return !path.isEmpty() && !path.startsWith(QLatin1String("..")) && forgetTree(path, job.folder);
    }
    case TransferKind::Rename:
        // What stood at the path may have been a folder, so everything beneath it is forgotten
        // too. No entry is made for the new name.
        return forgetRemote(job.remotePath);
    case TransferKind::MakeFolder:
        break;
    }
    return false;
}

bool SiteSync::forgetLocal(const QString &localPath)
{
    const QString path = relativeTo(m_localRoot, QDir::cleanPath(localPath));
    // Treated as a folder because the item may already be gone and can no longer be asked what it
    // was; for a plain file just its own entry matches.
    return !path.isEmpty() && !path.startsWith(QLatin1String("..")) && forgetTree(path, true);
}

bool SiteSync::forgetRemote(const QString &remotePath)
{
    const QString path = relativeTo(m_remoteRoot, remotePath);
    return !path.isEmpty() && !path.startsWith(QLatin1String("..")) && forgetTree(path, true);
}

bool SiteSync::forgetTree(const QString &path, bool folder)
{
    if (!folder)
        return forget(path);
    // A folder takes the entries of everything under it along.
    const auto recorded = m_record.entries();
    if (!recorded) {
        m_error = m_record.error();
        qCWarning(lcFtp, "the sync record could not be read: %s", qPrintable(m_error));
        return false;
    }
    QStringList gone;
    // With the slash, forgetting "img" takes "img/a.png" along but leaves "img2/a.png". The path
    // itself is compared separately, for when it was a file.
    const QString under = path + QLatin1Char('/');
    for (auto it = recorded->cbegin(); it != recorded->cend(); ++it) {
        if (it.key() == path || it.key().startsWith(under))
            gone.append(it.key());
    }
    // Having nothing recorded there counts as success.
    if (gone.isEmpty())
        return true;
    if (!m_record.removeAll(gone)) {
        m_error = m_record.error();
        qCWarning(lcFtp, "the sync record could not forget %s: %s", qPrintable(path), qPrintable(m_error));
        return false;
    }
    return true;
}

std::vector<std::unique_ptr<RemoteSession>> SiteSync::logIn(const SiteLogin &login, int count, HostTrust *trust)
{
    // Sized once, before any thread starts, and not resized until all are joined: each thread
    // holds a reference to its own slot, so no lock is needed. A negative count gives no sessions.
    std::vector<std::unique_ptr<RemoteSession>> sessions(std::max(0, count));
    std::vector<std::thread> threads;
    for (auto &slot : sessions)
        threads.emplace_back([&slot, &login, trust] {
            auto s = std::make_unique<RemoteSession>(login, trust);
            // The slot is filled only after a successful login; a failed session is destroyed in
            // its own thread and its slot stays null.
            if (s->ensureConnected())
                slot = std::move(s);
            else
                qCInfo(lcFtp) << "a further connection to" << login.url << "failed:" << s->lastError();
        });
    for (std::thread &t : threads)
        t.join();
    // The result may be shorter than count, or empty, so callers have to go by its size.
    std::erase_if(sessions, [](const auto &s) { return !s; });
    return sessions;
}

QString SiteSync::localPath(const QString &path) const
{
    return m_localRoot + QLatin1Char('/') + path;
}

QString SiteSync::remotePath(const QString &path) const
{
    return FtpClient::joinPath(m_remoteRoot, path);
}

// The message of the last record operation that set one; a later success does not clear it, so it
// is of use only right after a false. compare() reports through its own parameter instead.
QString SiteSync::error() const
{
    return m_error;
}
