#include "core/transfer/TransferRunner.h"

#include "core/common/Logging.h"
#include "core/common/RegularFile.h"
#include "core/ftp/FtpListing.h"
#include "core/ftp/RemotePath.h"
#include "core/ftp/RemoteSession.h"
#include "core/ftp/Uploads.h"
#include "core/transfer/SiteScan.h"
#include "core/transfer/SyncCompare.h"

#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <future>

namespace {

// Hands the client's progress to the queue and lets a cancel stop the running call. It
// stops that one call only: the clean-up that follows (removing a temporary upload) must
// still reach the server.
class ProgressRelay : public FtpProgress
{
public:
    explicit ProgressRelay(TransferContext &context) : m_context(context) {}
    bool progress(qint64 done, qint64 total) override
    {
        if (m_stopped)
            return true;
        m_context.progressed(done, total);
        m_stopped = m_context.cancelRequested();
        return !m_stopped;
    }
    void finished() override {}

private:
    TransferContext &m_context;
    bool m_stopped = false;
};

// Installs a progress reporter on the client for the length of one job.
class ProgressScope
{
public:
    ProgressScope(FtpClient &client, FtpProgress &progress) : m_client(client) { m_client.setProgress(&progress); }
    ~ProgressScope() { m_client.setProgress(nullptr); }

private:
    FtpClient &m_client;
};

// The SHA-256 of a local file read beside its upload, on a thread of its own, so that a large
// file's digest adds nothing to the time the upload takes; a small file is read at once (a
// thread would cost more than the reading). Left early, the reading stops.
class SideDigest
{
public:
    SideDigest(const QString &path, qint64 size)
    {
        constexpr qint64 kOwnThreadFrom = 4 << 20;
        if (path.isEmpty())
            return;
        if (size < kOwnThreadFrom)
            m_result = SyncCompare::fileSha256(path);
        else
            m_future = std::async(std::launch::async, [this, path] { return SyncCompare::fileSha256(path, &m_stop); });
    }
    ~SideDigest()
    {
        m_stop = true;
        if (m_future.valid())
            m_future.wait();
    }
    SideDigest(const SideDigest &) = delete;
    SideDigest &operator=(const SideDigest &) = delete;
    QByteArray result()
    {
        if (m_future.valid())
            m_result = m_future.get();
        return m_result;
    }

private:
    std::atomic_bool m_stop = false;
    std::future<QByteArray> m_future;
    QByteArray m_result;
};

// A folder's depth is bounded so that a server listing a folder inside itself for ever
// cannot make a delete run without end.
constexpr int kMaxDepth = 64;

const QString kCancelled = QStringLiteral("Cancelled.");

QString nameOf(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

TransferRunner::TransferRunner(RemoteSession &session, const ExclusionList &exclusions, TransferMode mode,
                               TransferContext &context)
    : m_session(session)
    , m_exclusions(exclusions)
    , m_mode(mode)
    , m_context(context)
{
}

TransferOutcome TransferRunner::failure(const QString &reason) const
{
    TransferOutcome out;
    out.reason = m_context.cancelRequested() ? kCancelled : reason;
    return out;
}

TransferOutcome TransferRunner::run(const TransferJob &job, int rootLength)
{
    FtpClient &client = m_session.client();
    ProgressRelay relay(m_context);
    ProgressScope scope(client, relay);
    TransferOutcome out;
    switch (job.kind) {
    case TransferKind::Upload:
        return job.folder ? uploadFolder(job, rootLength) : upload(job);
    case TransferKind::Download:
        return job.folder ? downloadFolder(job, rootLength) : download(job);
    case TransferKind::MakeFolder:
        out.ok = ensureRemoteFolder(job.remotePath, &out.reason);
        return out.ok ? out : failure(out.reason);
    case TransferKind::Delete:
        if (job.folder)
            return removeTree(job.remotePath, 0);
        if (!client.deleteFile(job.remotePath))
            return failure(client.lastError());
        out.ok = true;
        return out;
    case TransferKind::Rename:
        if (!client.renameFile(job.remotePath, job.targetPath))
            return failure(client.lastError());
        out.ok = true;
        return out;
    }
    return failure(QStringLiteral("Unknown job."));
}

TransferOutcome TransferRunner::upload(const TransferJob &job)
{
    FtpClient &client = m_session.client();
    const QFileInfo local(job.localPath);
    const qint64 size = local.size();
    m_context.progressed(0, size);
    const TransferType type = transferTypeFor(local.fileName(), m_mode);
    // Stamped before anything reads the file: a record compares it with the file afterwards.
    std::optional<LocalFileStamp> before;
    if (job.digest)
        before = SiteScan::localStamp(job.localPath, QString());
    SideDigest digest(job.digest ? job.localPath : QString(), size);
    const SafeStoreResult stored = storeFileSafely(client, job.localPath, job.remotePath, type, true);
    if (!stored.stored) {
        // The clean-up inside could not reach a server that went away: the next
        // connection removes what was left.
        if (!stored.temporary.isEmpty() && !client.isConnected())
            m_context.leftBehind(stored.temporary);
        if (!stored.leftOnServer.isEmpty())
            m_context.leftBehind(stored.leftOnServer);
        return failure(stored.reason.isEmpty() ? client.lastError() : stored.reason);
    }
    // The server's own word on what it holds, for a later comparison to start from.
    TransferOutcome out;
    out.serverStamp = stored.stamp;
    out.sha256 = digest.result();
    if (before) {
        out.localSize = before->size;
        out.localModifiedMs = before->modifiedMs;
    }
    m_context.progressed(size, size);
    out.ok = true;
    return out;
}

TransferOutcome TransferRunner::download(const TransferJob &job)
{
    FtpClient &client = m_session.client();
    const TransferType type = transferTypeFor(nameOf(job.remotePath), m_mode);
    m_context.progressed(0, job.total);
    if (!QDir().mkpath(QFileInfo(job.localPath).absolutePath()))
        return failure(QStringLiteral("The folder %1 could not be made.").arg(QFileInfo(job.localPath).absolutePath()));
    TransferOutcome out;
    if (!client.getFile(job.remotePath, job.localPath, type, job.total, job.digest ? &out.sha256 : nullptr))
        return failure(client.lastError());
    out.ok = true;
    const qint64 arrived = QFileInfo(job.localPath).size();
    out.serverStamp = job.serverStamp;
    if (!out.serverStamp.modified.isValid()) {
        if (const std::optional<RemoteStamp> stamp = client.stat(job.remotePath))
            out.serverStamp = *stamp;
    }
    if (out.serverStamp.size < 0 && type == TransferType::Binary)
        out.serverStamp.size = arrived;
    m_context.progressed(arrived, arrived);
    return out;
}

bool TransferRunner::ensureRemoteFolder(const QString &path, QString *reason)
{
    FtpClient &client = m_session.client();
    if (client.createDirectory(path))
        return true;
    *reason = client.lastError();
    // Already there is as good as made; the session's folder is put back afterwards.
    const QString current = client.currentDirectory();
    if (client.setCurrentDirectory(path)) {
        client.setCurrentDirectory(current);
        reason->clear();
        return true;
    }
    return false;
}

TransferOutcome TransferRunner::uploadFolder(const TransferJob &job, int rootLength)
{
    QString reason;
    if (!ensureRemoteFolder(job.remotePath, &reason))
        return failure(reason);
    const int root = rootLength < 0 ? int(job.localPath.size()) : rootLength;
    const QDir dir(job.localPath);
    // Links to folders are not followed: one pointing up the tree would never end.
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    if (!dir.exists())
        return failure(QStringLiteral("%1 was not found.").arg(job.localPath));
    QList<TransferItem> children;
    for (const QFileInfo &entry : entries) {
        const bool isFolder = entry.isDir() && !entry.isSymLink();
        const QString relative = entry.filePath().mid(root + 1);
        if (m_exclusions.excludes(relative, isFolder))
            continue;
        if (!isFolder && !RegularFile::isRegular(entry.filePath())) {
            qCInfo(lcFtp) << "not uploading" << entry.filePath() << "(not a regular file)";
            continue;
        }
        TransferItem item;
        item.localPath = entry.filePath();
        item.remotePath = remotePath(job.remotePath, entry.fileName());
        item.folder = isFolder;
        item.size = isFolder ? -1 : entry.size();
        children << item;
    }
    if (m_context.cancelRequested())
        return failure(kCancelled);
    m_context.addChildren(children);
    TransferOutcome out;
    out.ok = true;
    return out;
}

TransferOutcome TransferRunner::downloadFolder(const TransferJob &job, int rootLength)
{
    FtpClient &client = m_session.client();
    if (!QDir().mkpath(job.localPath))
        return failure(QStringLiteral("The folder %1 could not be made.").arg(job.localPath));
    const std::optional<QList<FtpFindData>> listing = client.listDirectory(job.remotePath);
    if (!listing)
        return failure(client.lastError());
    const int root = rootLength < 0 ? int(job.remotePath.size()) : rootLength;
    QList<TransferItem> children;
    for (const FtpFindData &entry : *listing) {
        // A name from the server never becomes a path outside the chosen folder.
        if (!FtpListing::isSafeName(entry.name)) {
            qCWarning(lcFtp) << "skipping a listed name that is not a plain name in" << job.remotePath;
            continue;
        }
        const bool isFolder = entry.attributes & 16;
        TransferItem item;
        item.remotePath = remotePath(job.remotePath, entry.name);
        if (m_exclusions.excludes(item.remotePath.mid(root + 1), isFolder))
            continue;
        item.localPath = job.localPath + QLatin1Char('/') + entry.name;
        item.folder = isFolder;
        item.size = isFolder ? -1 : entry.size;
        item.modified = entry.modified;
        children << item;
    }
    if (m_context.cancelRequested())
        return failure(kCancelled);
    m_context.addChildren(children);
    TransferOutcome out;
    out.ok = true;
    return out;
}

TransferOutcome TransferRunner::removeTree(const QString &path, int depth)
{
    FtpClient &client = m_session.client();
    if (depth > kMaxDepth)
        return failure(QStringLiteral("%1 is nested too deeply to delete.").arg(path));
    const std::optional<QList<FtpFindData>> listing = client.listDirectory(path);
    if (!listing)
        return failure(client.lastError());
    for (const FtpFindData &entry : *listing) {
        if (m_context.cancelRequested())
            return failure(kCancelled);
        if (!FtpListing::isSafeName(entry.name))
            return failure(QStringLiteral("%1 holds a name that cannot be deleted safely.").arg(path));
        const QString child = remotePath(path, entry.name);
        if (entry.attributes & 16) {
            const TransferOutcome inner = removeTree(child, depth + 1);
            if (!inner.ok)
                return inner;
        } else if (!client.deleteFile(child)) {
            return failure(client.lastError());
        }
    }
    if (!client.removeDirectory(path))
        return failure(client.lastError());
    TransferOutcome out;
    out.ok = true;
    return out;
}
