#include "core/ftp/FtpListing.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace FtpListing {

namespace {

constexpr quint32 kDirectory = 16;
constexpr quint32 kNormal = 128;

FtpFindData entry(const QString &name, bool directory, qint64 size)
{
    FtpFindData d;
    d.name = name;
    d.attributes = directory ? kDirectory : kNormal;
    d.size = size;
    d.sizeLow = size < 0 ? 0 : quint32(quint64(size) & 0xffffffffu);
    return d;
}

QByteArray chomp(QByteArray line)
{
    while (line.endsWith('\r') || line.endsWith('\n'))
        line.chop(1);
    return line;
}

} // namespace

QString decodeName(const QByteArray &raw)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(raw);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(raw);
}

std::optional<FtpFindData> parseMlsdLine(const QByteArray &rawLine)
{
    const QByteArray line = chomp(rawLine);
    // The facts end at the first blank; the name is everything after it, blanks included.
    const qsizetype blank = line.indexOf(' ');
    if (blank < 0)
        return std::nullopt;
    const QByteArray name = line.mid(blank + 1);
    if (name.isEmpty())
        return std::nullopt;
    QByteArray type;
    qint64 size = -1;
    for (const QByteArray &fact : line.left(blank).split(';')) {
        const qsizetype eq = fact.indexOf('=');
        if (eq <= 0)
            continue;
        const QByteArray key = fact.left(eq).toLower();
        const QByteArray value = fact.mid(eq + 1);
        if (key == "type")
            type = value.toLower();
        else if (key == "size" || key == "sizd") {
            bool ok = false;
            const qint64 n = value.toLongLong(&ok);
            if (ok && n >= 0)
                size = n;
        }
    }
    if (type == "cdir" || type == "pdir" || name == "." || name == "..")
        return std::nullopt;
    FtpFindData e = entry(decodeName(name), type == "dir", size);
    e.knownFile = type == "file";
    return e;
}

std::optional<FtpFindData> parseListLine(const QByteArray &rawLine)
{
    const QString line = decodeName(chomp(rawLine));
    // Unix: type and permissions, link count, owner (and usually group), size, date, name.
    static const QRegularExpression unixRe(QStringLiteral(
        R"(^([-dlbcpsD])[-rwxsStTlL]{9}[+@.]?\s+\d+\s+(?:.*?\s+)?(\d+)\s+)"
        R"((\S{3})\s+(\d{1,2})\s+(\d{1,2}:\d{2}|\d{4})\s(.+)$)"));
    // DOS / IIS: date, time, <DIR> or size, name.
    static const QRegularExpression dosRe(QStringLiteral(
        R"(^(\d{1,2}-\d{1,2}-\d{2,4})\s+(\d{1,2}:\d{2}\s*(?:[AaPp][Mm])?)\s+(<DIR>|\d+)\s+(.+)$)"));

    QString name;
    bool directory = false;
    bool plainFile = false;
    qint64 size = -1;
    if (const auto m = unixRe.match(line); m.hasMatch()) {
        const QChar type = m.captured(1).at(0);
        directory = type == QLatin1Char('d') || type == QLatin1Char('D');
        plainFile = type == QLatin1Char('-');
        size = m.captured(2).toLongLong();
        name = m.captured(6);
        if (type == QLatin1Char('l')) {
            const qsizetype arrow = name.indexOf(QLatin1String(" -> "));
            if (arrow > 0)
                name.truncate(arrow);
        }
    } else if (const auto m = dosRe.match(line); m.hasMatch()) {
        directory = m.captured(3) == QLatin1String("<DIR>");
        size = directory ? 0 : m.captured(3).toLongLong();
        plainFile = !directory;
        name = m.captured(4);
    } else {
        return std::nullopt;
    }
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return std::nullopt;
    FtpFindData e = entry(name, directory, size);
    e.knownFile = plainFile;
    return e;
}

QList<FtpFindData> parseListing(const QByteArray &reply, bool mlsd)
{
    QList<FtpFindData> entries;
    for (const QByteArray &line : reply.split('\n')) {
        const auto e = mlsd ? parseMlsdLine(line) : parseListLine(line);
        if (e)
            entries.append(*e);
    }
    return entries;
}

bool isSafeName(const QString &name)
{
    if (name.isEmpty() || name.size() > 255 || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 32 || c.unicode() == 127)
            return false;
    }
    return true;
}

} // namespace FtpListing
