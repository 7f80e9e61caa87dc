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
QDateTime mlsdTime(const QByteArray &value)
{
    QDateTime t = QDateTime::fromString(QString::fromLatin1(value.left(14)), QStringLiteral("yyyyMMddHHmmss"));
    if (!t.isValid())
        return {};
    t.setTimeSpec(Qt::UTC);
    return t;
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
    QDateTime modified;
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
        } else if (key == "modify") {
            modified = mlsdTime(value);
        }
    }
    if (type == "cdir" || type == "pdir" || name == "." || name == "..")
        return std::nullopt;
    FtpFindData e = entry(decodeName(name), type == "dir", size);
    e.knownFile = type == "file";
    e.modified = modified;
    return e;
}

std::optional<FtpFindData> parseListLine(const QByteArray &rawLine)
{
    return parseListLine(rawLine, QDateTime::currentDateTimeUtc());
}

std::optional<FtpFindData> parseListLine(const QByteArray &rawLine, const QDateTime &now)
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
        return std::nullopt;
    }
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return std::nullopt;
    FtpFindData e = entry(name, directory, size);
    e.knownFile = plainFile;
    e.modified = modified;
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
