#include "core/ftp/RemoteTreeOps.h"

#include "core/ftp/FtpClient.h"
#include "core/ftp/FtpListing.h"

namespace RemoteTreeOps {

namespace {

QString parentOf(const QString &path)
{
    const qsizetype at = path.lastIndexOf(QLatin1Char('/'));
    return at <= 0 ? QStringLiteral("/") : path.left(at);
}

Result failed(FtpClient &client)
{
    return {false, client.lastError()};
}

} // namespace

bool isAcceptableName(const QString &name)
{
    return name.trimmed() == name && FtpListing::isSafeName(name);
}

std::optional<QList<RemoteTreeModel::Entry>> list(FtpClient &client, const QString &folder, QString *error)
{
    const std::optional<QList<FtpFindData>> found = client.listDirectory(folder);
    if (!found) {
        if (error)
            *error = client.lastError();
        return std::nullopt;
    }
    QList<RemoteTreeModel::Entry> entries;
    const QString current = client.currentDirectory();
    bool moved = false;
    for (const FtpFindData &e : *found) {
        if (!FtpListing::isSafeName(e.name))
            continue;
        bool isFolder = e.attributes == 16;
        if (!isFolder && !e.knownFile) {
            isFolder = client.setCurrentDirectory(FtpClient::joinPath(folder, e.name));
            moved = moved || isFolder;
        }
        entries.append({e.name, isFolder, e.size, e.modified});
    }
    if (moved && !current.isEmpty())
        client.setCurrentDirectory(current);
    return entries;
}

Result makeFolder(FtpClient &client, const QString &parent, const QString &name)
{
    if (!isAcceptableName(name))
        return {false, QStringLiteral("A folder name cannot hold \"/\" or \"\\\", be \".\" or \"..\", or hold control characters.")};
    const QString path = FtpClient::joinPath(parent, name);
    if (path.isEmpty() || !client.createDirectory(path))
        return failed(client);
    return {true, {}};
}

Result rename(FtpClient &client, const QString &path, const QString &newName)
{
    if (!isAcceptableName(newName))
        return {false, QStringLiteral("A name cannot hold \"/\" or \"\\\", be \".\" or \"..\", or hold control characters.")};
    const QString target = FtpClient::joinPath(parentOf(path), newName);
    if (target.isEmpty())
        return {false, QStringLiteral("Invalid name.")};
    // A server replaces the target of a rename without a word: a taken name is refused.
    if (const std::optional<QList<FtpFindData>> found = client.listDirectory(parentOf(path))) {
        for (const FtpFindData &e : *found)
            if (e.name == newName)
                return {false, newName + QStringLiteral(" already exists.")};
    }
    if (!client.renameFile(path, target))
        return failed(client);
    return {true, {}};
}

} // namespace RemoteTreeOps
