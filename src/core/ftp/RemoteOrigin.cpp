/*
 * Turns an origin into one line of space-separated fields behind a tag, and reads such a line
 * back. toText() writes the fields in a fixed order and fromText() takes them by position, so the
 * two must change together. A text with another tag or field count is refused before its values
 * are read.
 */
#include "core/ftp/RemoteOrigin.h"

#include <QStringList>
#include <QUrl>

namespace {
const QString kTag = QStringLiteral("server-file 1");
} // namespace

QString RemoteOrigin::toText() const
{
    const QStringList fields = {url,
                                user,
                                SiteList::protocolName(details.protocol),
                                QString::number(details.port),
                                details.passive ? QStringLiteral("passive") : QStringLiteral("active"),
                                details.startFolder,
                                remotePath,
                                QString::number(stamp.size),
                                stamp.modified.isValid() ? stamp.modified.toString(Qt::ISODateWithMs) : QString()};
    QString text = kTag;
    // Encoding turns a space inside a value into %20, so a plain space can only be a separator:
    // "/a b.txt" becomes "%2Fa%20b.txt".
    for (const QString &f : fields)
        text += QLatin1Char(' ') + QString::fromLatin1(QUrl::toPercentEncoding(f));
    return text;
}

std::optional<RemoteOrigin> RemoteOrigin::fromText(const QString &text)
{
    if (!text.startsWith(kTag + QLatin1Char(' ')))
        return std::nullopt;
    // split() keeps empty parts, so a missing user or time still leaves nine fields.
    QStringList fields = text.mid(kTag.size() + 1).split(QLatin1Char(' '));
    if (fields.size() != 9)
        return std::nullopt;
    for (QString &f : fields)
        f = QUrl::fromPercentEncoding(f.toLatin1());
    RemoteOrigin o;
    o.url = fields.at(0);
    o.user = fields.at(1);
    o.details.protocol = SiteList::protocolFromName(fields.at(2));
    o.details.port = fields.at(3).toInt();
    o.details.passive = fields.at(4) != QLatin1String("active");
    o.details.startFolder = fields.at(5);
    o.remotePath = fields.at(6);
    bool sized = false;
    o.stamp.size = fields.at(7).toLongLong(&sized);
    if (!sized)
        o.stamp.size = -1;
    if (!fields.at(8).isEmpty())
        o.stamp.modified = QDateTime::fromString(fields.at(8), Qt::ISODateWithMs);
    // Without an address or an absolute path the file could not be found on a server again, so the
    // whole text is refused.
    if (o.url.isEmpty() || !o.remotePath.startsWith(QLatin1Char('/')))
        return std::nullopt;
    return o;
}
