#pragma once

#include "core/ftp/FtpClient.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// Turning a server's directory listing into entries. Names are server data: they are
// decoded (UTF-8 where valid, else one character per byte) and never trusted as paths.
namespace FtpListing {

// One line of an MLSD reply ("type=dir;size=0;modify=20261218214500; name"). nullopt for lines that name
// no entry: blank, malformed, or the "." / ".." entries (cdir, pdir).
std::optional<FtpFindData> parseMlsdLine(const QByteArray &line);

// One line of a LIST reply in the common Unix ("drwxr-xr-x 2 u g 4096 Jan 1 12:00 name")
// or DOS ("01-31-20  09:15AM  <DIR>  name") formats. nullopt for "total" lines, ".",
// "..", and lines in neither format. A symbolic link gives its own name, without
// the " -> target" part, and file attributes (whether it leads to a directory is
// for the caller to find out).
// The date is read against now: a "Dec 18 21:45" more than a day ahead of it is last year's.
std::optional<FtpFindData> parseListLine(const QByteArray &line);
std::optional<FtpFindData> parseListLine(const QByteArray &line, const QDateTime &now);

// Every entry of a whole reply, in the server's order.
QList<FtpFindData> parseListing(const QByteArray &reply, bool mlsd);

// False for a name that cannot stand for one entry of a directory: empty, ".", "..",
// containing "/", "\", a control character, or longer than 255 characters. Such names
// are never shown nor used to build a remote or local path.
bool isSafeName(const QString &name);

QString decodeName(const QByteArray &raw);

} // namespace FtpListing
