#pragma once

#include "core/ftp/RemoteTreeModel.h"

#include <QString>
#include <optional>

class FtpClient;

// The site panel's work on the server, on one logged-in connection. Every name the user
// types is checked first: one entry of a folder, never a path.
namespace RemoteTreeOps {

// Whether a typed name can name one entry of a folder (not empty, no "/", "\", "." or
// "..", no control character, at most 255 characters).
bool isAcceptableName(const QString &name);

// The entries of folder (absolute). An entry whose kind the listing does not tell (a
// link) counts as a folder when the server lets us change into it.
std::optional<QList<RemoteTreeModel::Entry>> list(FtpClient &client, const QString &folder, QString *error);

struct Result
{
    bool ok = false;
    QString error;
};
Result makeFolder(FtpClient &client, const QString &parent, const QString &name);
// Renames within the folder it lies in; a name already taken there is refused.
Result rename(FtpClient &client, const QString &path, const QString &newName);

} // namespace RemoteTreeOps
