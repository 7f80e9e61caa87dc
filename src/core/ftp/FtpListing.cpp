#include "core/ftp/FtpListing.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>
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

// "20261218214500" or "20261218214500.123" (MLSD's modify fact, always UTC).
// Read as UTC from the start: parsed as local time first, an hour that the local clock skips
// (summer time) came out wrong, and every entry paid for a time zone lookup.
QDateTime mlsdTime(const QByteArray &value)
{
    if (value.size() < 14)
        return {};
    int parts[6] = {};
    const int widths[6] = {4, 2, 2, 2, 2, 2};
    for (int i = 0, at = 0; i < 6; at += widths[i], ++i) {
        for (int k = at; k < at + widths[i]; ++k) {
            if (value[k] < '0' || value[k] > '9')
                return {};
            parts[i] = parts[i] * 10 + (value[k] - '0');
        }
    }
    const QDate date(parts[0], parts[1], parts[2]);
    const QTime time(parts[3], parts[4], parts[5]);
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC);
}

int monthOf(const QString &name)
{
    static const QStringList months = {QStringLiteral("jan"), QStringLiteral("feb"), QStringLiteral("mar"),
                                       QStringLiteral("apr"), QStringLiteral("may"), QStringLiteral("jun"),
                                       QStringLiteral("jul"), QStringLiteral("aug"), QStringLiteral("sep"),
                                       QStringLiteral("oct"), QStringLiteral("nov"), QStringLiteral("dec")};
    return int(months.indexOf(name.toLower())) + 1;
}

// A LIST line's "Dec 18 21:45" (within the last half year, so this year or the last) or
// "Dec 18 2025". The server's clock zone is not known; it is read as UTC.
QDateTime unixListTime(const QString &month, const QString &day, const QString &timeOrYear, const QDateTime &now)
{
    const int m = monthOf(month);
    const int d = day.toInt();
    if (m == 0)
        return {};
    if (timeOrYear.contains(QLatin1Char(':'))) {
        const QTime time = QTime::fromString(timeOrYear, QStringLiteral("H:mm"));
        QDate date(now.date().year(), m, d);
        if (!time.isValid() || !date.isValid())
            return {};
        // A date more than a day ahead belongs to last year.
        if (QDateTime(date, time, Qt::UTC) > now.addDays(1))
            date = QDate(now.date().year() - 1, m, d);
        return QDateTime(date, time, Qt::UTC);
    }
    const QDate date(timeOrYear.toInt(), m, d);
    return date.isValid() ? QDateTime(date, QTime(0, 0), Qt::UTC) : QDateTime();
}

// A DOS listing's "01-31-20" and "09:15AM".
QDateTime dosListTime(const QString &dateText, const QString &timeText)
{
    const QStringList parts = dateText.split(QLatin1Char('-'));
    if (parts.size() != 3)
        return {};
    int year = parts.at(2).toInt();
    if (parts.at(2).size() == 2)
        year += year < 70 ? 2000 : 1900;
    const QDate date(year, parts.at(0).toInt(), parts.at(1).toInt());
    const QString t = timeText.simplified().remove(QLatin1Char(' ')).toUpper();
    QTime time = QTime::fromString(t, t.endsWith(QLatin1String("M")) ? QStringLiteral("h:mmAP") : QStringLiteral("H:mm"));
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC);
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

namespace {

// wellFormed tells a line in the listing's format that names no entry (".", "total 3")
// from a line in no format at all.
std::optional<FtpFindData> parseMlsd(const QByteArray &rawLine, bool &wellFormed)
{
    wellFormed = false;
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
    QDateTime modified;
    for (const QByteArray &fact : line.left(blank).split(';')) {
        if (fact.isEmpty())
            continue;
        const qsizetype eq = fact.indexOf('=');
        if (eq <= 0)
            return std::nullopt;

        const QByteArray key = fact.left(eq).toLower();
        const QByteArray value = fact.mid(eq + 1);
        if (key == "type")
            type = value.toLower();
        else if (key == "size" || key == "sizd") {
            bool ok = false;
            const qint64 n = value.toLongLong(&ok);
            if (ok && n >= 0)
                size = n;
        } else if (key == "modify") {
            modified = mlsdTime(value);
        }
    }
    wellFormed = true;
    if (type == "cdir" || type == "pdir" || name == "." || name == "..")
        return std::nullopt;
    FtpFindData e = entry(decodeName(name), type == "dir", size);
    e.knownFile = type == "file";
    e.modified = modified;
    return e;
}

std::optional<FtpFindData> parseList(const QByteArray &rawLine, bool &wellFormed,
                                     const QDateTime &now = QDateTime::currentDateTimeUtc())
{
    wellFormed = false;
    const QString line = decodeName(chomp(rawLine));
    // Unix: type and permissions, link count, owner (and usually group), size, date, name.
    static const QRegularExpression unixRe(QStringLiteral(
        R"(^([-dlbcpsD])[-rwxsStTlL]{9}[+@.]?\s+\d+\s+(?:.*?\s+)?(\d+)\s+)"
        R"((\S{3})\s+(\d{1,2})\s+(\d{1,2}:\d{2}|\d{4})\s(.+)$)"),
        QRegularExpression::DotMatchesEverythingOption); // a name may hold anything, a bad one too
    // DOS / IIS: date, time, <DIR> or size, name.
    static const QRegularExpression dosRe(QStringLiteral(
        R"(^(\d{1,2}-\d{1,2}-\d{2,4})\s+(\d{1,2}:\d{2}\s*(?:[AaPp][Mm])?)\s+(<DIR>|\d+)\s+(.+)$)"),
        QRegularExpression::DotMatchesEverythingOption);

    QString name;
    bool directory = false;
    bool plainFile = false;
    qint64 size = -1;
    QDateTime modified;
    if (const auto m = unixRe.match(line); m.hasMatch()) {
        const QChar type = m.captured(1).at(0);
        directory = type == QLatin1Char('d') || type == QLatin1Char('D');
        plainFile = type == QLatin1Char('-');
        size = m.captured(2).toLongLong();
        modified = unixListTime(m.captured(3), m.captured(4), m.captured(5), now);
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
        modified = dosListTime(m.captured(1), m.captured(2));
        name = m.captured(4);
    } else {
        wellFormed = line.startsWith(QLatin1String("total "));
        return std::nullopt;
    }
    wellFormed = true;
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return std::nullopt;
    FtpFindData e = entry(name, directory, size);
    e.knownFile = plainFile;
    e.modified = modified;
    return e;
}

} // namespace

std::optional<FtpFindData> parseMlsdLine(const QByteArray &line)
{
    bool wellFormed = false;
    return parseMlsd(line, wellFormed);
}

std::optional<FtpFindData> parseListLine(const QByteArray &line)
{
    bool wellFormed = false;
    return parseList(line, wellFormed);
}

std::optional<FtpFindData> parseListLine(const QByteArray &line, const QDateTime &now)
{
    bool wellFormed = false;
    return parseList(line, wellFormed, now);
}

QList<FtpFindData> parseListing(const QByteArray &reply, bool mlsd)
{
    // Lines end the way the server ends its last one (a real end of line, whatever a name
    // holds); with CR LF, a lone LF is part of a name (and makes it a bad one) rather than
    // the start of another entry.
    const qsizetype lastBreak = reply.lastIndexOf('\n');
    const QByteArray eol = lastBreak > 0 && reply.at(lastBreak - 1) == '\r' ? "\r\n" : "\n";
    QList<FtpFindData> entries;
    bool afterEntry = false;
    qsizetype from = 0;
    while (from < reply.size()) {
        qsizetype end = reply.indexOf(eol, from);
        if (end < 0)
            end = reply.size();
        const QByteArray line = reply.mid(from, end - from);
        from = end + eol.size();
        if (chomp(line).isEmpty()) {
            afterEntry = false;
            continue;
        }
        bool wellFormed = false;
        if (const auto e = mlsd ? parseMlsd(line, wellFormed) : parseList(line, wellFormed)) {
            entries.append(*e);
            afterEntry = true;
        } else if (wellFormed) {
            afterEntry = false;
        } else if (afterEntry) {
            // No entry of its own right after one: the rest of that entry's name, cut by a
            // line break inside it. The whole stays one name, which no check lets through.
            entries.last().name += QLatin1String("\r\n") + decodeName(chomp(line));
        }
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
