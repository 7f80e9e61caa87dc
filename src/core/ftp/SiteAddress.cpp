#include "core/ftp/SiteAddress.h"

namespace SiteAddress {

namespace {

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

QString shown(const QString &address, const QString &user, RemoteProtocol protocol, int port)
{
    const Parts parts = split(address);
    QString host = parts.host;
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    const QString who = parts.user.isEmpty() ? user : parts.user;
    // A port stored beside the address shows as if it were typed in it.
    const bool hasPort = host.startsWith(QLatin1Char('[')) ? host.contains(QLatin1String("]:"))
                                                            : host.count(QLatin1Char(':')) == 1;
    if (!hasPort && port > 0 && port != FtpClient::defaultPort(protocol))
        host += QLatin1Char(':') + QString::number(port);
    QString scheme;
    if (protocol == RemoteProtocol::Sftp)
        scheme = QStringLiteral("sftp://");
    else if (protocol == RemoteProtocol::FtpTls)
        scheme = QStringLiteral("ftps://");
    return scheme + (who.isEmpty() ? QString() : who + QLatin1Char('@')) + host;
}

} // namespace SiteAddress
