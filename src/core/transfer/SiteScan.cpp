#include "core/transfer/SiteScan.h"

#include "core/common/Logging.h"
#include "core/ftp/FtpClient.h"
#include "core/ftp/FtpListing.h"
#include "core/ftp/RemotePath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace SiteScan {

std::optional<QList<LocalFileStamp>> listLocal(const QString &root, const Excluded &excluded, QString *error)
{
    QList<LocalFileStamp> files;
    QStringList folders{QString()};
    while (!folders.isEmpty()) {
        const QString rel = folders.takeLast();
        const QDir dir(rel.isEmpty() ? root : root + QLatin1Char('/') + rel);
        if (!dir.isReadable()) {
            *error = QCoreApplication::translate("SiteScan", "Cannot read the folder %1.").arg(dir.path());
            return std::nullopt;
        }
        const QFileInfoList entries =
            dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo &info : entries) {
            if (info.isSymLink())
                continue;
            const QString path = rel.isEmpty() ? info.fileName() : rel + QLatin1Char('/') + info.fileName();
            if (info.isDir()) {
                if (!excluded || !excluded(path, true))
                    folders.append(path);
            } else if (info.isFile() && (!excluded || !excluded(path, false))) {
                files.append({path, info.size(), info.lastModified().toMSecsSinceEpoch()});
            }
        }
    }
    return files;
}

namespace {

// Folders waiting to be listed, shared by the listing threads; done when none waits and
// none is being listed.
struct Walk
{
    std::mutex lock;
    std::condition_variable wake;
    QStringList waiting; // relative paths
    int busy = 0;
    bool failed = false;
    QString error;
    QList<RemoteFileStamp> files;
};

void listFolders(FtpClient &session, const QString &root, Walk &walk, const Excluded &excluded,
                 const std::atomic_bool *cancel)
{
    std::unique_lock guard(walk.lock);
    for (;;) {
        walk.wake.wait(guard, [&] { return walk.failed || !walk.waiting.isEmpty() || walk.busy == 0; });
        if (walk.failed || walk.waiting.isEmpty())
            return;
        const QString rel = walk.waiting.takeLast();
        ++walk.busy;
        guard.unlock();

        const QString folder = rel.isEmpty() ? root : FtpClient::joinPath(root, rel);
        QString failure;
        QList<RemoteFileStamp> found;
        QStringList subfolders;
        if (cancel && cancel->load()) {
            failure = QCoreApplication::translate("SiteScan", "Cancelled.");
        } else if (const auto entries = session.listDirectory(folder); !entries) {
            failure = QCoreApplication::translate("SiteScan", "Cannot list the server's folder %1: %2")
                          .arg(folder, session.lastError());
        } else if (session.lastListingCut()) {
            failure = QCoreApplication::translate("SiteScan", "The server's listing of %1 has no end.").arg(folder);
        } else {
            for (const FtpFindData &e : *entries) {
                // A transfer cut off may leave its temporary file: never a file of the site.
                if (!FtpListing::isSafeName(e.name) || isTemporaryUploadName(e.name))
                    continue;
                const QString path = rel.isEmpty() ? e.name : rel + QLatin1Char('/') + e.name;
                const bool isFolder = e.attributes & 16;
                if (excluded && excluded(path, isFolder))
                    continue;
                if (isFolder)
                    subfolders.append(path);
                else
                    found.append({path, e.size, e.modified});
            }
        }

        guard.lock();
        --walk.busy;
        if (!failure.isEmpty()) {
            if (!walk.failed)
                walk.error = failure;
            walk.failed = true;
        } else {
            walk.files += found;
            walk.waiting += subfolders;
        }
        walk.wake.notify_all();
    }
}

} // namespace

std::optional<QList<RemoteFileStamp>> listRemote(const QList<FtpClient *> &sessions, const QString &root,
                                                 const Excluded &excluded, QString *error,
                                                 const std::atomic_bool *cancel)
{
    if (sessions.isEmpty()) {
        *error = QCoreApplication::translate("SiteScan", "Not connected.");
        return std::nullopt;
    }
    Walk walk;
    walk.waiting.append(QString());
    std::vector<std::thread> threads;
    threads.reserve(sessions.size());
    for (FtpClient *session : sessions)
        threads.emplace_back([&, session] { listFolders(*session, root, walk, excluded, cancel); });
    for (std::thread &t : threads)
        t.join();
    if (walk.failed) {
        qCWarning(lcFtp, "%s", qPrintable(walk.error));
        *error = walk.error;
        return std::nullopt;
    }
    return walk.files;
}

} // namespace SiteScan
