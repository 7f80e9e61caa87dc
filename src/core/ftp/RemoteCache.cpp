/*
 * Manages a private folder tree for local copies of remote files. prepare turns a site folder and
 * a remote path into a local file path, making each folder on the way through privateFolder, but
 * does not create the file. makePrivate narrows a file once it exists, and removeAllBut clears the
 * tree except for the paths it is given. These functions share no state but the location from
 * root().
 */
#include "core/ftp/RemoteCache.h"

#include "core/ftp/FtpListing.h"

#include <QDir>
#include <QFile>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <QStringList>

#include <sys/stat.h>
#include <unistd.h>

namespace RemoteCache {

namespace {

constexpr QFileDevice::Permissions ownerOnlyFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// Makes (or narrows) one folder to 0700; a link in its place, or a folder another user
// owns, is refused, so the copies cannot be steered into someone else's folder.
bool privateFolder(const QString &path, QString *error)
{
    // lstat looks at a link itself; stat would follow it and report the folder behind it.
    struct stat st = {};
    const bool exists = ::lstat(QFile::encodeName(path).constData(), &st) == 0;
    if (exists && (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())) {
        *error = QStringLiteral("%1 is not a folder of this user.").arg(path);
        return false;
    }
    // mkdir makes one level only, so callers go from the top down and each parent has been checked
    // before its child.
    if (!exists && !QDir().mkdir(path)) {
        *error = QStringLiteral("Cannot make the folder %1.").arg(path);
        return false;
    }
    if (!QFile::setPermissions(path, ownerOnlyFolder)) {
        *error = QStringLiteral("Cannot restrict the folder %1 to its owner.").arg(path);
        return false;
    }
    return true;
}

} // namespace

QString root()
{
    // A relative XDG_CACHE_HOME is ignored like an unset one, as the result would otherwise depend
    // on the working directory.
    QString base = qEnvironmentVariable("XDG_CACHE_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.cache");
    return base + QStringLiteral("/pelmora/remote");
}

// User "ann" and URL "nas:21/a" give "ann@nas_21_a": one path component, with no separator left in
// it.
QString siteFolderName(const QString &url, const QString &user)
{
    QString name = user + QLatin1Char('@') + url;
    for (QChar &c : name) {
        const bool plain = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') || c == QLatin1Char('-')
            || c == QLatin1Char('_') || c == QLatin1Char('@');
        if (!plain)
            c = QLatin1Char('_');
    }
    if (name.startsWith(QLatin1Char('.')))
        name.prepend(QLatin1Char('_'));
    return name;
}

// For site folder "ann@nas", path "/pub/a.txt" and copy 2, the result is "ann@nas~2/pub/a.txt"
// below root(). siteFolder must already be a single folder name, as siteFolderName gives, because
// only the parts of remotePath are tested.
std::optional<QString> prepare(const QString &siteFolder, const QString &remotePath, int copy, QString *error)
{
    QString ignored;
    if (!error)
        error = &ignored;
    const QStringList parts = remotePath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty()) {
        *error = QStringLiteral("No file named.");
        return std::nullopt;
    }
    // All parts are tested before any folder is made, so a path with ".." in it leaves nothing
    // behind.
    for (const QString &p : parts) {
        if (!FtpListing::isSafeName(p)) {
            *error = QStringLiteral("The remote path cannot name a local file.");
            return std::nullopt;
        }
    }
    const QString pelmora = QFileInfo(root()).path();
    if (!QDir().mkpath(QFileInfo(pelmora).path())) {
        *error = QStringLiteral("Cannot make the cache folder.");
        return std::nullopt;
    }
    QString folder = pelmora;
    if (!privateFolder(folder, error))
        return std::nullopt;
    // siteFolderName replaces "~", so the suffix of a numbered copy cannot be mistaken for part of
    // a site's name.
    QStringList chain{QStringLiteral("remote"), copy > 1 ? siteFolder + QStringLiteral("~%1").arg(copy) : siteFolder};
    chain += parts.mid(0, parts.size() - 1);
    for (const QString &p : chain) {
        folder += QLatin1Char('/') + p;
        if (!privateFolder(folder, error))
            return std::nullopt;
    }
    const QString file = folder + QLatin1Char('/') + parts.last();
    if (QFileInfo(file).isSymLink()) {
        *error = QStringLiteral("%1 is a link.").arg(file);
        return std::nullopt;
    }
    return file;
}

bool makePrivate(const QString &file)
{
    return QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Returns the number of files and links removed, not folders. The isDir test comes first because
// privateFolder would create a missing folder.
int removeAllBut(const QStringList &keep)
{
    QString ignored;
    // Only a cache that is ours: never walk into someone else's folder.
    if (!QFileInfo(root()).isDir() || !privateFolder(QFileInfo(root()).path(), &ignored)
        || !privateFolder(root(), &ignored))
        return 0;
    QSet<QString> kept;
    // Both sides are compared as cleaned text, so keep needs full paths in the form prepare
    // returns.
    for (const QString &path : keep)
        kept.insert(QDir::cleanPath(path));
    int removed = 0;
    QStringList folders;
    QDirIterator it(root(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        // isDir follows links, so a link to a folder is singled out here and removed as a link,
        // leaving its target alone.
        if (info.isDir() && !info.isSymLink())
            folders.prepend(path);
        else if (!kept.contains(QDir::cleanPath(path)) && QFile::remove(path))
            ++removed;
    }
    // Deepest first: a folder emptied here goes too.
    for (const QString &folder : std::as_const(folders))
        QDir().rmdir(folder);
    return removed;
}

} // namespace RemoteCache
