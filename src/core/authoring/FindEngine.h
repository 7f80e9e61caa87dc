#pragma once

#include <QRegularExpression>
#include <QString>

#include <functional>

// Plain-text search and replace over a page's whole text. Positions are QString
// indexes (UTF-16 units), the same the text control uses. Counts have no 16-bit
// limit.
namespace FindEngine {

// Index of the first match of what at or after from, or -1 (also for an empty what).
qsizetype indexOf(const QString &text, const QString &what, qsizetype from, Qt::CaseSensitivity cs);

// Non-overlapping matches taken left to right, starting at from.
qsizetype countOccurrences(const QString &text, const QString &what, qsizetype from = 0,
                           Qt::CaseSensitivity cs = Qt::CaseSensitive);

struct ReplaceResult
{
    enum Status { Done, Cancelled, Failed } status = Done;
    QString text;          // the new text (Done only)
    qsizetype count = 0;   // replacements made (Done only)
};

// Called between matches while a long replace runs; return false to stop it.
using KeepGoing = std::function<bool()>;

// Replaces every non-overlapping occurrence of find (exact comparison), left to right,
// in one pass. keepGoing is called at most once every intervalMs milliseconds.
// Failed when the result cannot be built (memory, size); nothing partial is returned.
ReplaceResult replaceAll(const QString &text, const QString &find, const QString &with,
                         const KeepGoing &keepGoing = {}, int intervalMs = 30);

// The boxes of the Find and Replace dialogs.
struct SearchOptions
{
    bool matchCase = false;
    bool wholeWord = false; // no letter, digit or "_" right before or after the match
    bool regex = false;     // what is a regular expression; with may refer to its groups as \1 to \9
    bool operator==(const SearchOptions &) const = default;
};

struct Match
{
    qsizetype pos = -1;
    qsizetype length = 0;
    bool found() const { return pos >= 0; }
};

// A search text under options. An invalid regular expression matches nothing and says why.
class Search
{
public:
    Search(const QString &what, const SearchOptions &options);
    bool isValid() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    // The first match at or after from (empty matches are skipped).
    Match next(const QString &text, qsizetype from) const;
    // Non-overlapping matches from from to the end.
    qsizetype count(const QString &text, qsizetype from = 0) const;
    // The text a match is replaced by: with, its \1 to \9 filled in for a regular expression.
    QString replacement(const QString &text, const Match &match, const QString &with) const;
    // Every match replaced, as replaceAll does.
    ReplaceResult replaceAll(const QString &text, const QString &with, const KeepGoing &keepGoing = {},
                             int intervalMs = 30) const;

private:
    QString m_what;
    SearchOptions m_options;
    QRegularExpression m_re; // used unless the search is the exact text
    bool m_plain = true;
    QString m_error;
};

// replaceAll without pauses; the text unchanged when find is empty or the result cannot be built.
QString replaceEverywhere(const QString &text, const QString &find, const QString &with);

} // namespace FindEngine
