#include "core/transfer/SiteSync.h"

#include "core/common/Logging.h"

#include <QCoreApplication>
#include <QDateTime>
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
    const auto recorded = m_record.entries();
    if (!recorded) {
        *error = m_record.error();
        return std::nullopt;
    }
    // The local folder is read while the server lists its own: the two wait on different things.
    QString localError;
    std::optional<QList<LocalFileStamp>> local;
    std::thread reader([&] { local = SiteScan::listLocal(m_localRoot, m_excluded, &localError); });
    const auto remote = SiteScan::listRemote(sessions, m_remoteRoot, m_excluded, error, cancel);
    reader.join();
    if (!local) {
        *error = localError;
        return std::nullopt;
    }
    if (!remote)
        return std::nullopt;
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
        auto it = std::find_if(refreshed.begin(), refreshed.end(), [&](const SyncEntry &e) { return e.path == touched.path; });
        SyncEntry e = it != refreshed.end() ? *it : recorded->value(touched.path);
        e.localModifiedMs = touched.modifiedMs;
        e.recordedAtMs = QDateTime::currentMSecsSinceEpoch();
        if (it != refreshed.end())
            *it = e;
        else
            refreshed.append(e);
    }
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
    const auto now = localStamp(sent.stamp.path);
    if (!now || now->size != sent.stamp.size || now->modifiedMs != sent.stamp.modifiedMs) {
        qCInfo(lcFtp, "%s changed while it was sent: not recorded", qPrintable(sent.stamp.path));
        return false;
    }
    if (server.size >= 0 && server.size != sent.stamp.size) {
        // A text-mode upload may change line ends; its size on the server is its own.
        qCInfo(lcFtp, "%s: %lld bytes here, %lld on the server", qPrintable(sent.stamp.path), sent.stamp.size,
               server.size);
    }
    SyncEntry e;
    e.path = sent.stamp.path;
    e.localSize = sent.stamp.size;
    e.localModifiedMs = sent.stamp.modifiedMs;
    e.sha256 = sent.sha256;
    e.remoteSize = server.size;
    e.remoteModified = server.modified;
    e.remoteListed = false;
    e.recordedAtMs = QDateTime::currentMSecsSinceEpoch();
    if (!m_record.put(e)) {
        m_error = m_record.error();
        return false;
    }
    return true;
}

bool SiteSync::recordDownload(const QString &path, const RemoteStamp &server, const QByteArray &sha256)
{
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

bool SiteSync::forget(const QString &path)
{
    if (!m_record.remove(path)) {
        m_error = m_record.error();
        return false;
    }
    return true;
}

std::vector<std::unique_ptr<RemoteSession>> SiteSync::logIn(const SiteLogin &login, int count, HostTrust *trust)
{
    std::vector<std::unique_ptr<RemoteSession>> sessions(std::max(0, count));
    std::vector<std::thread> threads;
    for (auto &slot : sessions)
        threads.emplace_back([&slot, &login, trust] {
            auto s = std::make_unique<RemoteSession>(login, trust);
            if (s->ensureConnected())
                slot = std::move(s);
            else
                qCInfo(lcFtp) << "a further connection to" << login.url << "failed:" << s->lastError();
        });
    for (std::thread &t : threads)
        t.join();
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

QString SiteSync::error() const
{
    return m_error;
}
