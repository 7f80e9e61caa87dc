/*
 * Scans page source once from front to back and collects the spans of words worth checking. At
 * each position words() first lets skipMarkup() and skipEntity() jump over anything that is not
 * visible text, then gathers a token and looks at its surroundings to rule out addresses. The
 * spans index the text exactly as it was passed in, so they hold only while that text is
 * unchanged. sentenceAround() works separately, from a word's position in whatever text the caller
 * has now.
 */
#include "core/services/SpellText.h"

namespace SpellText {

namespace {

bool isWordChar(QChar c)
{
    // Combining marks count too, so an accent stored as its own character does not split a word.
    return c.isLetter() || c.isMark();
}

bool isApostrophe(QChar c)
{
    return c == QLatin1Char('\'') || c == QChar(0x2019);
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char(':') || c == QLatin1Char('_');
}

// Position after the markup that starts at text[at] == '<', or -1 when text[at]
// starts no markup (a "<" in running text such as "a < b").
qsizetype skipMarkup(const QString &text, qsizetype at, QString *tagName)
{
    const qsizetype n = text.size();
    if (at + 1 >= n)
        return -1;
    const QChar next = text.at(at + 1);
    // A block that is never closed runs to the end of the text, so nothing after it is taken for
    // words.
    const auto until = [&](const QString &end) {
        const qsizetype e = text.indexOf(end, at + 2);
        return e < 0 ? n : e + end.size();
    };
    // Comments must be recognised before the general "!" case below, where a ">" or a quote inside
    // the comment would be read as part of a tag.
    if (text.mid(at, 4) == QLatin1String("<!--"))
        return until(QStringLiteral("-->"));
    if (next == QLatin1Char('%'))
        return until(QStringLiteral("%>"));
    if (next == QLatin1Char('?'))
        return until(QStringLiteral("?>"));
    if (!(next.isLetter() || next == QLatin1Char('/') || next == QLatin1Char('!')))
        return -1;
    qsizetype i = at + 1;
    if (next == QLatin1Char('/') || next == QLatin1Char('!'))
        ++i;
    const qsizetype nameStart = i;
    while (i < n && isNameChar(text.at(i)))
        ++i;
    // Closing tags and declarations report an empty name, so "</script>" is not mistaken by
    // words() for the start of another script block.
    if (tagName)
        *tagName = next == QLatin1Char('/') || next == QLatin1Char('!') ? QString()
                                                                       : text.mid(nameStart, i - nameStart).toLower();
    // Attribute values may hold ">" inside their quotes.
    QChar quote;
    for (; i < n; ++i) {
        const QChar c = text.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('>')) {
            return i + 1;
        }
    }
    return n;
}

// Position after an entity such as "&amp;" or "&#233;" at text[at] == '&', or -1.
// *letter tells whether it stands for part of a word ("&eacute;", "&#233;", "&rsquo;").
qsizetype skipEntity(const QString &text, qsizetype at, bool *letter)
{
    qsizetype i = at + 1;
    const qsizetype n = text.size();
    if (i < n && text.at(i) == QLatin1Char('#'))
        ++i;
    const qsizetype nameStart = i;
    // The length limit keeps an "&" in front of a long run of letters from costing a long scan;
    // without a ";" right after the name it is plain text.
    while (i < n && i - nameStart < 32 && text.at(i).isLetterOrNumber())
        ++i;
    if (i == nameStart || i >= n || text.at(i) != QLatin1Char(';'))
        return -1;
    const QString name = text.mid(nameStart, i - nameStart);
    if (text.at(at + 1) == QLatin1Char('#')) {
        bool ok = false;
        // "&#xE9;" gives the name "xE9", read as hexadecimal E9, which is 233 and the letter é;
        // "&#233;" gets there in decimal.
        const uint code = name.startsWith(QLatin1Char('x'), Qt::CaseInsensitive) ? name.mid(1).toUInt(&ok, 16)
                                                                                : name.toUInt(&ok, 10);
        // A number that cannot be read or lies above 0xFFFF becomes the null character, which is
        // no letter, so the entity separates words.
        const QChar c = ok && code <= 0xFFFF ? QChar(char16_t(code)) : QChar();
        *letter = isWordChar(c) || isApostrophe(c);
    } else {
        // Names not listed here count as letters. An unfamiliar entity therefore leaves the word
        // around it unchecked instead of cutting it into pieces that look misspelt.
        static const QStringList separators = {
            QStringLiteral("nbsp"),   QStringLiteral("amp"),    QStringLiteral("lt"),     QStringLiteral("gt"),
            QStringLiteral("quot"),   QStringLiteral("ensp"),   QStringLiteral("emsp"),   QStringLiteral("thinsp"),
            QStringLiteral("ndash"),  QStringLiteral("mdash"),  QStringLiteral("hellip"), QStringLiteral("copy"),
            QStringLiteral("reg"),    QStringLiteral("trade"),  QStringLiteral("laquo"),  QStringLiteral("raquo"),
            QStringLiteral("ldquo"),  QStringLiteral("rdquo"),  QStringLiteral("lsquo"),  QStringLiteral("bull"),
            QStringLiteral("middot"), QStringLiteral("sect"),   QStringLiteral("para"),   QStringLiteral("deg")};
        *letter = !separators.contains(name);
    }
    return i + 1;
}

bool looksLikeAddress(QStringView chunk)
{
    return chunk.contains(QLatin1String("://")) || chunk.contains(QLatin1Char('@'))
        || chunk.startsWith(QLatin1String("www."), Qt::CaseInsensitive);
}

bool isChunkEnd(QChar c)
{
    // Brackets and quotes end a chunk as blanks do, so an address in a neighbouring tag or in
    // parentheses does not hide the word beside it.
    return c.isSpace() || c == QLatin1Char('<') || c == QLatin1Char('"') || c == QLatin1Char('(')
        || c == QLatin1Char(')');
}

} // namespace

QList<Span> words(const QString &text)
{
    QList<Span> out;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('<')) {
            QString name;
            const qsizetype end = skipMarkup(text, i, &name);
            if (end >= 0) {
                i = end;
                if (name == QLatin1String("script") || name == QLatin1String("style")) {
                    // Jumps to the closing tag itself, which the next round skips as ordinary
                    // markup; without a closing tag the rest of the text is passed over.
                    const qsizetype close = text.indexOf(QStringLiteral("</") + name, i, Qt::CaseInsensitive);
                    i = close < 0 ? n : close;
                }
                continue;
            }
        }
        bool letterEntity = false;
        qsizetype entityEnd = c == QLatin1Char('&') ? skipEntity(text, i, &letterEntity) : -1;
        // Skipped whole, or the letters of "&nbsp;" would be reported as a word.
        if (entityEnd >= 0 && !letterEntity) {
            i = entityEnd;
            continue;
        }
        // Digits and underscores may start a token so that "3rd" is taken, and dropped, as one
        // piece; otherwise "rd" would be left over as a word.
        if (entityEnd >= 0 || isWordChar(c) || c.isDigit() || c == QLatin1Char('_')) {
            // A run of letters, digits and inner apostrophes.
            const qsizetype start = i;
            bool plain = true;
            while (i < n) {
                const QChar d = text.at(i);
                // A word spelt with an entity ("caf&eacute;") cannot be checked as it stands.
                if (d == QLatin1Char('&')) {
                    bool letter = false;
                    const qsizetype end = skipEntity(text, i, &letter);
                    if (end < 0 || !letter)
                        break;
                    plain = false;
                    i = end;
                } else if (isWordChar(d)) {
                    ++i;
                } else if (d.isDigit() || d == QLatin1Char('_')) {
                    plain = false;
                    ++i;
                } else if (isApostrophe(d) && i + 1 < n && isWordChar(text.at(i + 1)) && i > start) {
                    // An apostrophe belongs to the word when a letter follows: "don't" is one
                    // word, while the closing quote in 'word' stays outside.
                    ++i;
                } else {
                    break;
                }
            }
            // Addresses are not words: look at the whole run of non-blanks around the token.
            constexpr qsizetype reach = 256; // keeps a page without blanks linear
            qsizetype a = start;
            while (a > 0 && start - a < reach && !isChunkEnd(text.at(a - 1)))
                --a;
            qsizetype b = i;
            while (b < n && b - i < reach && !isChunkEnd(text.at(b)))
                ++b;
            if (looksLikeAddress(QStringView(text).mid(a, b - a))) {
                // Continues behind the whole address. In "me@home" the token "me" ends at 2 and b
                // reaches 7, so "home" is never looked at by itself.
                i = b;
                continue;
            }
            if (plain)
                out.append({start, i - start});
            continue;
        }
        ++i;
    }
    return out;
}

Span sentenceAround(const QString &text, Span word)
{
    constexpr qsizetype reach = 160;
    // The mark must be followed by a blank or the end of the text, so the point in "3.5" does not
    // end a sentence.
    const auto endsSentence = [&](qsizetype p) {
        const QChar c = text.at(p);
        return (c == QLatin1Char('.') || c == QLatin1Char('!') || c == QLatin1Char('?'))
            && (p + 1 >= text.size() || text.at(p + 1).isSpace());
    };
    qsizetype from = word.start;
    // Walks back to a line break or the end of the previous sentence, at most 160 characters,
    // which may cut a very long sentence short.
    while (from > 0 && word.start - from < reach) {
        const QChar c = text.at(from - 1);
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || endsSentence(from - 1))
            break;
        --from;
    }
    while (from < word.start && text.at(from).isSpace())
        ++from;
    qsizetype to = word.start + word.length;
    while (to < text.size() && to - (word.start + word.length) < reach) {
        const QChar c = text.at(to);
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            break;
        // Steps over the character before testing it, so the closing mark is part of the result.
        // In "Hi there. A bd word. End" the word at 12 gives start 10 and length 10: "A bd word."
        ++to;
        if (endsSentence(to - 1))
            break;
    }
    return {from, to - from};
}

} // namespace SpellText
