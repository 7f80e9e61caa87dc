/*
 * Finds text in a page and builds replaced copies of it, by plain comparison or by regular
 * expression. A Search decides in its constructor whether plain comparison will do and compiles an
 * expression otherwise. Its next() then supplies the matches one by one, and count() and
 * replaceAll() hand plain work to the free functions where they can. Both replaceAll passes leave
 * the source alone, join its gaps and the replacements into a new string, and use Pauses to let
 * the caller stop them. A match holds a position and length but no captures, so replacement()
 * needs the same text the match came from.
 */
#include "core/authoring/FindEngine.h"

#include <QElapsedTimer>
#include <QStringMatcher>

#include <new>

namespace FindEngine {

qsizetype indexOf(const QString &text, const QString &what, qsizetype from, Qt::CaseSensitivity cs)
{
    if (what.isEmpty() || from < 0 || from >= text.size())
        return -1;
    return text.indexOf(what, from, cs);
}

qsizetype countOccurrences(const QString &text, const QString &what, qsizetype from, Qt::CaseSensitivity cs)
{
    if (what.isEmpty() || from < 0)
        return 0;
    const QStringMatcher matcher(what, cs);
    const qsizetype len = what.size();
    qsizetype n = 0;
    // Stepping by the full length keeps matches from overlapping: "aa" in "aaaa" is found at 0 and
    // 2, giving 2, not 3.
    for (qsizetype p = matcher.indexIn(text, from); p >= 0; p = matcher.indexIn(text, p + len))
        ++n;
    return n;
}

namespace {

// Asks keepGoing at most once every intervalMs of a long pass; false once it says stop.
class Pauses
{
public:
    // Holds the callback by reference, so the function passed in must outlive this object.
    Pauses(const KeepGoing &keepGoing, int intervalMs)
        : m_keepGoing(keepGoing)
        , m_intervalMs(intervalMs)
    {
        m_clock.start();
    }

    bool keepGoing()
    {
        // An empty callback means the pass can't be stopped and runs straight through.
        if (!m_keepGoing || m_clock.elapsed() < m_intervalMs)
            return true;
        if (!m_keepGoing())
            return false;
        // Restarted after the callback returns, so time spent inside it doesn't count towards the
        // next interval.
        m_clock.restart();
        return true;
    }

private:
    const KeepGoing &m_keepGoing;
    int m_intervalMs;
    QElapsedTimer m_clock;
};

} // namespace

ReplaceResult replaceAll(const QString &text, const QString &find, const QString &with,
                         const KeepGoing &keepGoing, int intervalMs)
{
    ReplaceResult r;
    if (find.isEmpty()) {
        r.text = text;
        return r;
    }
    const QStringMatcher matcher(find, Qt::CaseSensitive);
    const qsizetype findLen = find.size();
    const QChar *src = text.constData();
    Pauses pauses(keepGoing, intervalMs);
    try {
        QString out;
        // Growing by doubling keeps the pass linear when the text gets longer.
        out.reserve(text.size());
        qsizetype from = 0;
        for (qsizetype q = matcher.indexIn(text, 0); q >= 0; q = matcher.indexIn(text, from)) {
            // Copies the gap before the match. Replacing "-" with "--" in "a-b" appends "a", then
            // "--", and sets from to 2; the search goes on in the source, so inserted text is
            // never matched again.
            out.append(src + from, q - from);
            out.append(with);
            from = q + findLen;
            ++r.count;
            if (!pauses.keepGoing())
                return ReplaceResult{ReplaceResult::Cancelled, QString(), 0};
        }
        out.append(src + from, text.size() - from);
        r.text = std::move(out);
    } catch (const std::bad_alloc &) {
        r = ReplaceResult{ReplaceResult::Failed, QString(), 0};
    }
    return r;
}

Search::Search(const QString &what, const SearchOptions &options)
    : m_what(what)
    , m_options(options)
{
    m_plain = !options.regex && !options.wholeWord;
    if (m_plain || what.isEmpty())
        return;
    QString pattern = options.regex ? what : QRegularExpression::escape(what);
    // The group keeps an alternation whole: without it, in cat|dog the first check would guard
    // just cat and the last just dog. Lookarounds are used instead of \b so that "C++" before a
    // space still counts as a whole word.
    if (options.wholeWord)
        pattern = QStringLiteral("(?<![\\w])(?:") + pattern + QStringLiteral(")(?![\\w])");
    // Makes \w cover letters beyond ASCII, so an accented letter also counts as part of a word.
    QRegularExpression::PatternOptions po = QRegularExpression::UseUnicodePropertiesOption;
    if (!options.matchCase)
        po |= QRegularExpression::CaseInsensitiveOption;
    m_re = QRegularExpression(pattern, po);
    if (!m_re.isValid())
        m_error = m_re.errorString();
}

Match Search::next(const QString &text, qsizetype from) const
{
    if (m_what.isEmpty() || !isValid() || from < 0 || from > text.size())
        return {};
    if (m_plain) {
        const qsizetype at = indexOf(text, m_what, from, m_options.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
        return at < 0 ? Match{} : Match{at, m_what.size()};
    }
    for (qsizetype p = from; p <= text.size();) {
        const QRegularExpressionMatch m = m_re.match(text, p);
        if (!m.hasMatch())
            return {};
        if (m.capturedLength() > 0)
            return Match{m.capturedStart(), m.capturedLength()};
        // An empty match is stepped over, so callers that continue from a match's end always
        // advance. With x* on "abx", the matches at 0 and 1 are empty and "x" at 2 is returned.
        p = m.capturedStart() + 1;
    }
    return {};
}

qsizetype Search::count(const QString &text, qsizetype from) const
{
    if (m_plain)
        return countOccurrences(text, m_what, from, m_options.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
    qsizetype n = 0;
    for (Match m = next(text, from); m.found(); m = next(text, m.pos + m.length))
        ++n;
    return n;
}

QString Search::replacement(const QString &text, const Match &match, const QString &with) const
{
    if (!m_options.regex)
        return with;
    // Matches again to get the captures, anchored at the known position but against the whole
    // text, so lookbehinds still see what comes before it.
    const QRegularExpressionMatch m = m_re.match(text, match.pos, QRegularExpression::NormalMatch,
                                                 QRegularExpression::AnchorAtOffsetMatchOption);
    QString out;
    for (qsizetype i = 0; i < with.size(); ++i) {
        const QChar c = with.at(i);
        if (c == QLatin1Char('\\') && i + 1 < with.size()) {
            const QChar d = with.at(i + 1);
            if (d.isDigit()) {
                // One digit is read: \12 is group 1 followed by a literal 2, \0 is the whole
                // match, and a group that took no part inserts nothing. A backslash before any
                // other character, or at the end, stays as typed.
                out += m.captured(d.digitValue());
                ++i;
                continue;
            }
            if (d == QLatin1Char('\\')) {
                out += d;
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

ReplaceResult Search::replaceAll(const QString &text, const QString &with, const KeepGoing &keepGoing,
                                 int intervalMs) const
{
    if (m_plain && m_options.matchCase)
        return FindEngine::replaceAll(text, m_what, with, keepGoing, intervalMs);
    ReplaceResult r;
    Pauses pauses(keepGoing, intervalMs);
    try {
        QString out;
        out.reserve(text.size());
        qsizetype from = 0;
        for (Match m = next(text, 0); m.found(); m = next(text, from)) {
            out.append(QStringView(text).sliced(from, m.pos - from));
            out.append(replacement(text, m, with));
            from = m.pos + m.length;
            ++r.count;
            if (!pauses.keepGoing())
                return ReplaceResult{ReplaceResult::Cancelled, QString(), 0};
        }
        out.append(QStringView(text).sliced(from));
        r.text = std::move(out);
    } catch (const std::bad_alloc &) {
        r = ReplaceResult{ReplaceResult::Failed, QString(), 0};
    }
    return r;
}

QString replaceEverywhere(const QString &text, const QString &find, const QString &with)
{
    ReplaceResult r = replaceAll(text, find, with);
    return r.status == ReplaceResult::Done ? std::move(r.text) : text;
}

} // namespace FindEngine
