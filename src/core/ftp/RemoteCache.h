#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The private copies of files opened from a server: $XDG_CACHE_HOME/pelmora/remote/
// <site>/<remote path>, every folder from "pelmora" down readable by the user alone
// (0700), every file too (0600).
namespace RemoteCache {

// The cache's "remote" folder (not created).
QString root();
// The folder name a site gets: its address and user with every character outside
// letters, digits, ".", "-", "_" and "@" turned into "_".
QString siteFolderName(const QString &url, const QString &user);
// The local path for remotePath (absolute, resolved) of a site; copy > 1 gives a
// second, third... copy beside the first ("<site>~2"). Makes the folders, 0700. nullopt
// (with the reason) for a path whose parts could not name local folders, or on failure.
std::optional<QString> prepare(const QString &siteFolder, const QString &remotePath, int copy, QString *error);
// Narrows a cached file to its owner (0600).
bool makePrivate(const QString &file);
// Removes every copy in the cache but those named in keep (and the folders left empty):
// what a page saved elsewhere or a crash left behind. Returns how many files went.
int removeAllBut(const QStringList &keep);

} // namespace RemoteCache
