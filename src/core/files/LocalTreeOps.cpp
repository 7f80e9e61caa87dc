/*
 * Makes, renames and trashes entries in local folders, reporting each outcome as a Result that
 * carries an error text on failure. makeFolder and rename first put the typed name through one
 * shared check, then look for an entry already at the target, and only then touch the disk.
 * moveToTrash takes a whole path and skips the name check.
 */
#include "core/files/LocalTreeOps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace LocalTreeOps {

namespace {

bool acceptable(const QString &name)
{
    // Blanks at either end are refused rather than cut off, so the entry gets exactly the name
    // given.
    if (name.isEmpty() || name != name.trimmed() || name.size() > 255 || name == QLatin1String(".")
        || name == QLatin1String(".."))
        return false;
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    return true;
}

Result badName()
{
    return {false, QStringLiteral("A name cannot hold \"/\" or \"\\\", be \".\" or \"..\", or hold control characters.")};
}

} // namespace

Result makeFolder(const QString &parent, const QString &name)
{
    if (!acceptable(name))
        return badName();
    const QString path = QDir(parent).filePath(name);
    // exists() follows links, so a link whose target is missing would look like a free name;
    // isSymLink() catches it.
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
        return {false, name + QStringLiteral(" already exists.")};
    if (!QDir(parent).mkdir(name))
        return {false, QStringLiteral("The folder could not be made in ") + parent + QStringLiteral(".")};
    return {true, {}};
}

Result rename(const QString &path, const QString &newName)
{
    if (!acceptable(newName))
        return badName();
    const QFileInfo from(path);
    const QString target = from.dir().filePath(newName);
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
        return {false, newName + QStringLiteral(" already exists.")};
    // isDir() is also true for a link to a folder; such a link goes to QFile below, which renames
    // the link itself.
    if (from.isDir() && !from.isSymLink()) {
        if (!QDir().rename(path, target))
            return {false, QStringLiteral("The folder could not be renamed.")};
        return {true, {}};
    }
    // QFile::rename never replaces.
    QFile file(path);
    if (!file.rename(target))
        return {false, file.errorString()};
    return {true, {}};
}

Result moveToTrash(const QString &path)
{
    // Without the user's data folder (a new account has none) the wastebasket cannot be made
    // there, and the trash call then files the entry under "files/" in the current folder,
    // reporting success.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty() || !QDir().mkpath(data))
        return {false, QStringLiteral("The wastebasket cannot be made in %1.").arg(data)};
    QFile file(path);
    if (!file.moveToTrash())
        return {false, file.errorString().isEmpty() ? QStringLiteral("It could not be moved to the wastebasket.")
                                                    : file.errorString()};
    return {true, {}};
}

} // namespace LocalTreeOps
