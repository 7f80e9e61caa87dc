#pragma once

#include "core/ftp/FtpClient.h"

#include <QString>

// A site's address as the user types it: "[scheme://][user@]host[:port]". Several sites
// may share one host (another user, another port); each keeps its own address.
namespace SiteAddress {

struct Parts
{
    QString user;   // "" when the address names none
    QString host;   // with its port when it has one ("host:2121", "[::1]:2121")
};
// The user before the last "@" of the part after any scheme; the rest is the host part.
Parts split(const QString &address);
// The address without its "user@", scheme kept: what a connection is made to.
QString withoutUser(const QString &address);
// The port the address names ("host:2121", "user@[::1]:2121/"), 0 when it names none.
int portOf(const QString &address);
// The address with the site's port setting in it where the address names none and the
// port is not the protocol's own: two sites on one host told apart by their port only.
QString withPort(const QString &address, RemoteProtocol protocol, int port);

// How a window title names a site: "user@host[:port]", the port where it is not the
// protocol's own one, the scheme for the secure protocols.
QString shown(const QString &address, const QString &user, RemoteProtocol protocol, int port);
// How a page's caption names a site: "[user@]host[:port]", the user where it is not the
// anonymous login and the port where it is not the protocol's own one, so two sites on
// one host never share a caption.
QString inCaption(const QString &address, const QString &user, RemoteProtocol protocol, int port);

} // namespace SiteAddress
