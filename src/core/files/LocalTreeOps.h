#pragma once

#include <QString>

// The site panel's work on the local folder. Typed names are one entry of a folder,
// never a path, and nothing already there is replaced.
namespace LocalTreeOps {

struct Result
{
    bool ok = false;
    QString error;
};
Result makeFolder(const QString &parent, const QString &name);
// Within the folder path lies in.
Result rename(const QString &path, const QString &newName);
// To the desktop's wastebasket, where it can be had back.
Result moveToTrash(const QString &path);

} // namespace LocalTreeOps
