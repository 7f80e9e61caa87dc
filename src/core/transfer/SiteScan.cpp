/*
 * Walks a local and a remote folder tree and returns flat lists of files with relative path, size
 * and time. Both walks keep a list of folders still to read, seeded with the empty path for the
 * root, and add subfolders as they find them. The local walk runs on the caller's thread. The
 * remote one shares its list among one thread per session, under a single lock. One unreadable
 * folder fails the whole walk.
 */
#include "core/transfer/SiteScan.h"

#include "core/common/Logging.h"
#include "core/ftp/FtpClient.h"
#include "core/ftp/FtpListing.h"
#include "core/ftp/RemotePath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <thread>

namespace SiteScan {

namespace {

qint64 millisecondsOf(const struct stat &st)
{
    // Whole milliseconds, the rest cut off: 2 s and 345678901 ns give 2345. Stamps are compared
    // for equality, so every local time has to come through here.
    return qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
}

// Closes a directory stream whatever way the walk leaves it.
struct DirCloser
{
    void operator()(DIR *dir) const { ::closedir(dir); }
};

} // namespace

std::optional<LocalFileStamp> localStamp(const QString &path, const QString &relativePath)
{
    struct stat st {};
    // lstat looks at a link itself, so a link to a regular file is turned away here, just as the
    // walk below skips it.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return LocalFileStamp{relativePath, qint64(st.st_size), millisecondsOf(st)};
}

std::optional<QList<LocalFileStamp>> listLocal(const QString &root, const Excluded &excluded, QString *error)
{
    // The system's own calls, one lstat per entry: a site of thousands of files is read in
    // a few milliseconds, and no time zone is looked up per file.
    QList<LocalFileStamp> files;
    // Used as a stack in place of recursion, so a deep tree costs no call stack and only one
    // directory is open at a time.
    QStringList folders{QString()};
    while (!folders.isEmpty()) {
        const QString rel = folders.takeLast();
        const QString path = rel.isEmpty() ? root : root + QLatin1Char('/') + rel;
        std::unique_ptr<DIR, DirCloser> dir(::opendir(QFile::encodeName(path).constData()));
        if (!dir) {
            *error = QCoreApplication::translate("SiteScan", "Cannot read the folder %1: %2")
                         .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
            return std::nullopt;
        }
        // The descriptor belongs to the stream and is closed with it; it must not be closed on its
        // own. With it fstatat finds each entry by its bare name.
        const int fd = ::dirfd(dir.get());
        while (const dirent *entry = ::readdir(dir.get())) {
            const char *name = entry->d_name;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
                continue;
            struct stat st {};
            if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue; // gone since it was listed
            const QString child = rel.isEmpty() ? QFile::decodeName(name) : rel + QLatin1Char('/') + QFile::decodeName(name);
            if (S_ISDIR(st.st_mode)) {
                // An excluded folder is never queued, so nothing beneath it is read and its files
                // need no test of their parents.
                if (!excluded || !excluded(child, true))
                    folders.append(child);
            } else if (S_ISREG(st.st_mode) && (!excluded || !excluded(child, false))) {
                files.append({child, qint64(st.st_size), millisecondsOf(st)});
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
    // Guards all the other members while the threads run.
    std::mutex lock;
    std::condition_variable wake;
    QStringList waiting; // relative paths
    // Folders taken from waiting whose result is not yet merged; each may still add subfolders.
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
        // An empty list alone is not the end: while another thread is listing, subfolders may
        // still arrive. Only an empty list with busy at 0 ends the walk.
        walk.wake.wait(guard, [&] { return walk.failed || !walk.waiting.isEmpty() || walk.busy == 0; });
        if (walk.failed || walk.waiting.isEmpty())
            return;
        const QString rel = walk.waiting.takeLast();
        ++walk.busy;
        // The listing waits on the network, so it runs unlocked; held, the lock would let only one
        // session work at a time.
        guard.unlock();

        const QString folder = rel.isEmpty() ? root : FtpClient::joinPath(root, rel);
        QString failure;
        QList<RemoteFileStamp> found;
        QStringList subfolders;
        // Looked at once per folder: a listing already under way runs to its end before a cancel
        // takes effect.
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
        // The count drops under the same lock that adds the subfolders. Released in between, a
        // waiting thread could see no folder and busy at 0, and leave too early.
        --walk.busy;
        if (!failure.isEmpty()) {
            // The first failure is the one reported; later ones, often from threads still
            // finishing their folder, do not replace it.
            if (!walk.failed)
                walk.error = failure;
            walk.failed = true;
        } else {
            walk.files += found;
            walk.waiting += subfolders;
        }
        // All are woken, since one result can bring work for several threads or be the end for
        // every one.
        walk.wake.notify_all();
    }
}

} // namespace

std::optional<QList<RemoteFileStamp>> listRemote(const QList<FtpClient *> &sessions, const QString &root,
                                                 const Excluded &excluded, QString *error,
                                                 const std::atomic_bool *cancel)
{
    // Without a session no thread would run, and the empty result would pass for an empty server
    // folder.
    if (sessions.isEmpty()) {
        *error = QCoreApplication::translate("SiteScan", "Not connected.");
        return std::nullopt;
    }
    Walk walk;
    // Queued before the first thread starts, which would otherwise find nothing waiting and return
    // at once.
    walk.waiting.append(QString());
    std::vector<std::thread> threads;
    threads.reserve(sessions.size());
    // The session pointer is captured by value because the loop variable changes; the references
    // hold because every thread is joined before this function returns.
    for (FtpClient *session : sessions)
        threads.emplace_back([&, session] { listFolders(*session, root, walk, excluded, cancel); });
    for (std::thread &t : threads)
        t.join();
    if (walk.failed) {
        qCWarning(lcFtp, "%s", qPrintable(walk.error));
        *error = walk.error;
        return std::nullopt;
    }
    // The order depends on which listing ended first, so callers cannot count on it.
    return walk.files;
}

} // namespace SiteScan
