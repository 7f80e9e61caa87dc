#pragma once

#include "core/transfer/SyncCompare.h"

#include <QList>
#include <QString>
#include <atomic>
#include <functional>
#include <optional>

class FtpClient;

// Lists every file of a site's two folders for a compare.
namespace SiteScan {

// True for a path (relative, "/"-separated; a folder's without the trailing "/") that the site
// leaves out of transfers.
using Excluded = std::function<bool(const QString &path, bool isFolder)>;

// A regular file's size and time (milliseconds since the epoch) as a compare reads them;
// nullopt for anything else (a folder, a link, nothing). path is the file's own, absolute.
std::optional<LocalFileStamp> localStamp(const QString &path, const QString &relativePath);

// Every regular file under root (links are not followed, so a loop cannot trap the walk).
// nullopt, with error, when a folder cannot be read: a compare on half a tree would take the
// rest for deleted.
std::optional<QList<LocalFileStamp>> listLocal(const QString &root, const Excluded &excluded, QString *error);

// Every file under the absolute remote folder root, listed over the given sessions at once
// (each used by one thread of its own while this runs; connected and idle when handed in).
// Names a server sends that could not stand for one entry, and temporary files of uploads that
// were cut off, are skipped. nullopt, with error,
// when a folder cannot be listed, a listing was cut short, or cancel became true.
std::optional<QList<RemoteFileStamp>> listRemote(const QList<FtpClient *> &sessions, const QString &root,
                                                 const Excluded &excluded, QString *error,
                                                 const std::atomic_bool *cancel = nullptr);

} // namespace SiteScan
