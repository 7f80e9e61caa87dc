#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Check Page: the page's HTML read by the HTML Tidy library, which lists what it finds
// wrong. Reading only: the page's text is never changed, nor any file written.
namespace PageCheck {

struct Problem
{
    int line = 0;   // 1-based; 0 when the finding is about the whole page
    int column = 0; // 1-based, in characters
    bool error = false; // an error, else a warning
    QString message;
    bool operator==(const Problem &) const = default;
};

struct Result
{
    bool ok = false;
    QString reason; // why the check could not run (ok false)
    QList<Problem> problems;
};

// Checks UTF-8 text; the problems in the order of the text.
Result check(const QByteArray &utf8);

} // namespace PageCheck
