#pragma once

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

// replaceAll without pauses; the text unchanged when find is empty or the result cannot be built.
QString replaceEverywhere(const QString &text, const QString &find, const QString &with);

} // namespace FindEngine
