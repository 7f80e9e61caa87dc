/*
 * Takes a typed site address apart by plain string search and puts it together again for
 * connecting, for storing and for display. The other functions rest on split(), which passes over
 * the scheme and cuts at the last "@". withPort() adds the port setting, and shownParts() runs it
 * before splitting, so window titles and captions get their port by the same rule. Nothing is kept
 * between calls.
 */
#include "core/ftp/SiteAddress.h"

namespace SiteAddress {

namespace {

// 0 without a scheme, so that mid() and left() with the result need no special case.
qsizetype schemeEnd(const QString &address)
{
    const qsizetype p = address.indexOf(QLatin1String("://"));
    return p < 0 ? 0 : p + 3;
}

} // namespace

Parts split(const QString &address)
{
    const qsizetype start = schemeEnd(address);
    const QString rest = address.mid(start);
    // The last "@" counts because a user name may hold one: "a@b@host" gives user "a@b" and host
    // "host".
    const qsizetype at = rest.lastIndexOf(QLatin1Char('@'));
    if (at < 0)
        return {QString(), rest};
    return {rest.left(at), rest.mid(at + 1)};
}

QString withoutUser(const QString &address)
{
    const qsizetype start = schemeEnd(address);
    return address.left(start) + split(address).host;
}

namespace {

bool hasPort(const QString &host)
{
    // A bracketed IPv6 host has colons of its own, so "]:" must mark the port there. A bare "::1"
    // has more than one colon and counts as having none.
    return host.startsWith(QLatin1Char('[')) ? host.contains(QLatin1String("]:")) : host.count(QLatin1Char(':')) == 1;
}

// The host with the port where it is not the protocol's own one, and who logs in there.
Parts shownParts(const QString &address, const QString &user, RemoteProtocol protocol, int port)
{
    const Parts parts = split(withPort(address, protocol, port));
    QString host = parts.host;
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return {parts.user.isEmpty() ? user : parts.user, host};
}

} // namespace

int portOf(const QString &address)
{
    QString host = split(address).host;
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    if (!hasPort(host))
        return 0;
    bool ok = false;
    const int port = host.mid(host.lastIndexOf(QLatin1Char(':')) + 1).toInt(&ok);
    return ok && port > 0 && port <= 65535 ? port : 0;
}

QString withPort(const QString &address, RemoteProtocol protocol, int port)
{
    QString host = split(address).host;
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    // A port typed in the address wins over the setting.
    if (hasPort(host) || port <= 0 || port == FtpClient::defaultPort(protocol))
        return address;
    QString out = address;
    while (out.endsWith(QLatin1Char('/')))
        out.chop(1);
    return out + QLatin1Char(':') + QString::number(port);
}

QString shown(const QString &address, const QString &user, RemoteProtocol protocol, int port)
{
    const Parts parts = shownParts(address, user, protocol, port);
    QString scheme;
    if (protocol == RemoteProtocol::Sftp)
        scheme = QStringLiteral("sftp://");
    else if (protocol == RemoteProtocol::FtpTls)
        scheme = QStringLiteral("ftps://");
    return scheme + (parts.user.isEmpty() ? QString() : parts.user + QLatin1Char('@')) + parts.host;
}

QString inCaption(const QString &address, const QString &user, RemoteProtocol protocol, int port)
{
    const Parts parts = shownParts(address, user, protocol, port);
    const bool ownUser = !parts.user.isEmpty() && parts.user.compare(QLatin1String("anonymous"), Qt::CaseInsensitive) != 0;
    return (ownUser ? parts.user + QLatin1Char('@') : QString()) + parts.host;
}

} // namespace SiteAddress
