#pragma once

#include <QByteArray>

// The byte scans of reading a page file: its line breaks turned into "\n" and its text
// checked as UTF-8, each on a whole file or on one piece of it after the other.
namespace TextScan {

// The line breaks met so far, piece after piece.
struct Breaks
{
    // 'c' CR LF, 'n' LF, 'r' CR; 0 before the first break.
    char first = 0;
    qsizetype count = 0;
    bool mixed = false;
    // One letter per break, filled from the moment the breaks differ (before that, count
    // times first says it all).
    QByteArray kinds;
};

// Turns every CR LF, lone CR and lone LF of p[0, n) into "\n", in place, and answers the
// new length. Works on bytes: CR and LF never occur inside a UTF-8 sequence or stand for
// anything else in Windows-1252. A CR that ends a piece which is not the last may be the
// first half of a CR LF: it is left, and *consumed (the bytes read) stops before it.
qsizetype foldBreaks(char *p, qsizetype n, bool last, Breaks *breaks, qsizetype *consumed);

// Checks p[0, n) as strict UTF-8 (no overlong forms, no surrogates, nothing above
// U+10FFFF). Answers the length of the sequence the end cuts off (0 when none; it is
// checked whole with the next piece), or -1 when the bytes are not UTF-8.
int utf8Tail(const unsigned char *p, qsizetype n);

} // namespace TextScan
