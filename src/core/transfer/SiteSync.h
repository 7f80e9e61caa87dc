#pragma once

#include "core/ftp/FtpClient.h"
#include "core/ftp/RemoteSession.h"
#include "core/transfer/SiteScan.h"
#include "core/transfer/SyncCompare.h"
#include "core/transfer/SyncRecord.h"
#include "core/transfer/TransferJob.h"

#include <QString>
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

// What an upload is about to send: the local file's stamp and hash just before it goes.
struct PendingUpload
{
    LocalFileStamp stamp;
    QByteArray sha256;
};

// One site's two folders held against each other through its sync record: the compare, and
// the record kept in step with every transfer that is confirmed whole.
class SiteSync
{
public:
    SiteSync(SyncRecord &record, const QString &localRoot, const QString &remoteRoot, SiteScan::Excluded excluded);

    // Lists both folders (the server's over every session at once) and sorts every file; also
    // brings the record up to date where that needs no transfer (files only touched, server
    // stamps seen again in a listing, entries of files gone from both sides). Runs off the
    // window's thread; the sessions are connected and idle. nullopt, with error, on failure.
    std::optional<SyncComparison> compare(const QList<FtpClient *> &sessions, QString *error,
                                          const std::atomic_bool *cancel = nullptr);

    // The local file's size and time, read as the compare reads them; nullopt when missing.
    std::optional<LocalFileStamp> localStamp(const QString &path) const;
    // The local file as it is before its upload starts, hash included; nullopt when it cannot
    // be read. (A sync takes the stamp alone before, and the engine hashes while it sends.)
    std::optional<PendingUpload> prepareUpload(const QString &path) const;
    // After an upload the server confirmed whole: recorded with its hash while the local file
    // is still what was sent; a file edited during the upload is recorded with the server's
    // stamp but as not what was sent, so the next compare sees it as changed here. Never
    // without a hash. sent.stamp must be taken before the file was
    // read for sending and hashing. server is what the server then said of the file.
    bool recordUpload(const PendingUpload &sent, const RemoteStamp &server);
    // After a download confirmed whole: the local file as it now is. sha256 is the hash read
    // with the download; empty: the file is read again for it.
    bool recordDownload(const QString &path, const RemoteStamp &server, const QByteArray &sha256 = {});
    // After a confirmed deletion on either side.
    bool forget(const QString &path);

    // A job of the transfer engine that ended, recorded as a sync records its own: a finished
    // upload or download of a file whose two ends are the same path under both folders (not
    // excluded), with the stamps and hash the job carries; a finished delete or rename on the
    // server forgets what was at its path. Anything else records nothing and returns false.
    bool recordTransfer(const TransferJob &job);
    // A file or folder deleted or renamed here, or on the server, by other means than the
    // engine: its entries (everything under a folder) are forgotten. Paths are absolute; one
    // outside the site's folder does nothing.
    bool forgetLocal(const QString &localPath);
    bool forgetRemote(const QString &remotePath);

    // count more sessions to the site, logged in side by side (an SSH login can take half a
    // second); those that failed are left out. trust is asked from their threads: give one that
    // asks nobody (the first login already settled the host).
    static std::vector<std::unique_ptr<RemoteSession>> logIn(const SiteLogin &login, int count, HostTrust *trust);

    QString localPath(const QString &path) const;
    QString remotePath(const QString &path) const;
    QString error() const;

private:
    // path relative to root ("/"-separated), "" when path is root or lies outside it.
    static QString relativeTo(const QString &root, const QString &path);
    // The file's path in the site when both ends name it and nothing on its way is excluded.
    QString sitePathOf(const TransferJob &job) const;
    // folder: also everything under path (it may be a folder).
    bool forgetTree(const QString &path, bool folder);

    SyncRecord &m_record;
    QString m_localRoot;
    QString m_remoteRoot;
    SiteScan::Excluded m_excluded;
    QString m_error;
};
