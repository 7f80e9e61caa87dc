/*
 * Expands piece notation by recursive descent: expandPieces() starts a Parser at the first
 * character, and sequence() appends pieces until the text ends or a closing bracket stops it. A
 * repeat calls sequence() again on the same cursor, so brackets can nest.
 */
#include "PieceNotation.h"

#include <QtTest>

namespace {

struct Parser
{
    // Refers to the caller's string, so a Parser must not outlive it.
    const QString &s;
    QString u;
    int i = 0;

    void skipBlanks()
    {
        while (i < s.size() && s.at(i).isSpace())
            ++i;
    }

    QString sequence()
    {
        QString out;
        for (;;) {
            skipBlanks();
            // The bracket is left unread, because the repeat that opened it steps over it.
            if (i >= s.size() || s.at(i) == QLatin1Char(')'))
                return out;
            const QChar c = s.at(i);
            if (c == QLatin1Char('"')) {
                const int end = int(s.indexOf(QLatin1Char('"'), i + 1));
                if (end < 0)
                    qFatal("unterminated piece in %s", qPrintable(s));
                out += s.mid(i + 1, end - i - 1);
                i = end + 1;
            } else if (s.mid(i, 2) == QLatin1String("NL")) {
                out += QStringLiteral("\r\n");
                i += 2;
            } else if (c == QLatin1Char('Q')) {
                out += QLatin1Char('"');
                ++i;
            } else if (c == QLatin1Char('U')) {
                out += u;
                ++i;
            } else if (c.isDigit()) {
                int n = 0;
                while (i < s.size() && s.at(i).isDigit())
                    n = n * 10 + s.at(i++).digitValue();
                skipBlanks();
                // The times sign may be a letter x or U+00D7, and may be left out: 3("a") works as
                // well.
                if (i < s.size() && (s.at(i) == QLatin1Char('x') || s.at(i) == QChar(0x00D7)))
                    ++i;
                skipBlanks();
                if (i >= s.size() || s.at(i) != QLatin1Char('('))
                    qFatal("repeat without bracket in %s", qPrintable(s));
                ++i;
                const QString body = sequence();
                ++i; // ')'
                // The body is parsed once and appended n times: 2 x ("a" NL) gives a, CR LF, a, CR
                // LF. With 0 it is still read but adds nothing.
                for (int k = 0; k < n; ++k)
                    out += body;
            } else {
                qFatal("unknown piece at %d in %s", i, qPrintable(s));
            }
        }
    }
};

} // namespace

QString expandPieces(const QString &notation, const QString &sampleAddress)
{
    Parser p{notation, sampleAddress};
    return p.sequence();
}
