/*
 * Reads page text around the caret to find the open element, offer completions, match a tag with
 * its partner and split a tag entry in two. All but completion rest on readTag, which measures one
 * tag from its '<'; a scan then goes on from that tag's end, or from the next '<' when the reading
 * failed. Tag names are compared in lower case, and HtmlVocabulary tells which elements have no
 * end tag. Each call works only from its arguments, and positions are byte offsets.
 */
#include "core/authoring/TypingHelp.h"

#include "core/authoring/HtmlVocabulary.h"

namespace TypingHelp {

namespace {

// Covers ASCII only, so a byte of a multi-byte UTF-8 character ends a name.
bool isNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == ':';
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

enum class TagKind { Start, End, Other };

struct Tag
{
    TagKind kind = TagKind::Other;
    QByteArray name; // lower case
    // A view into the text being read: it must not be used after that text is gone.
    QByteArrayView rawName; // as written
    qsizetype start = 0;
    qsizetype end = 0; // one past the closing '>'
    bool selfClosing = false;
};

qsizetype indexOf(QByteArrayView t, const char *what, qsizetype from)
{
    return t.indexOf(QByteArrayView(what), from);
}

// The tag starting at t[lt] == '<'; false when it does not end within t.
bool readTag(QByteArrayView t, qsizetype lt, Tag *tag)
{
    const qsizetype n = t.size();
    tag->start = lt;
    tag->name.clear();
    tag->selfClosing = false;
    qsizetype i = lt + 1;
    if (i >= n)
        return false;
    // The search starts behind the four opening characters, so their dashes cannot serve as the
    // end. In "<!--a-->" the end marker is found at 5 and end becomes 8.
    if (t.sliced(lt).startsWith("<!--")) {
        const qsizetype e = indexOf(t, "-->", lt + 4);
        tag->kind = TagKind::Other;
        tag->end = e < 0 ? -1 : e + 3;
        return e >= 0;
    }
    // A server block ends at its own mark followed by '>', so a lone '>' in its code, as in a>b,
    // does not end it.
    if (t[i] == '%' || t[i] == '?') {
        const char close[3] = {t[i], '>', 0};
        const qsizetype e = indexOf(t, close, i + 1);
        tag->kind = TagKind::Other;
        tag->end = e < 0 ? -1 : e + 2;
        return e >= 0;
    }
    tag->kind = TagKind::Start;
    if (t[i] == '/') {
        tag->kind = TagKind::End;
        ++i;
    }
    if (i >= n || !isLetter(t[i])) {
        // "<!DOCTYPE>", "< 3", "a<b": nothing that opens or closes an element.
        tag->kind = TagKind::Other;
        if (t[lt + 1] != '!')
            return false;
    }
    const qsizetype nameStart = i;
    // Setting bit 0x20 turns an ASCII capital into its small letter.
    for (; i < n && isNameChar(t[i]); ++i)
        tag->name += isLetter(t[i]) ? char(t[i] | 0x20) : t[i];
    tag->rawName = t.sliced(nameStart, i - nameStart);
    // Within quotes, '<' and '>' are plain text, as in alt="a>b". A quote that is never closed
    // runs to the end, and the tag counts as unfinished.
    char quote = 0;
    for (; i < n; ++i) {
        const char c = t[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '<' && tag->kind != TagKind::Other) {
            return false; // an unfinished tag: the next one starts here
        } else if (c == '>') {
            tag->selfClosing = t[i - 1] == '/';
            tag->end = i + 1;
            return true;
        }
    }
    return false;
}

// Void elements such as br get no end tag; counted as open, they would never be closed.
bool opensElement(const Tag &tag)
{
    return tag.kind == TagKind::Start && !tag.selfClosing && !HtmlVocabulary::isVoidElement(QString::fromLatin1(tag.name));
}

bool isRawText(const QByteArray &name)
{
    return name == "script" || name == "style";
}

// Where "</name" starts at or after from, letter case ignored; -1 when nowhere.
qsizetype findEndTag(QByteArrayView t, const QByteArray &name, qsizetype from)
{
    // The length is tested before the slice, which must lie within the text.
    for (qsizetype i = indexOf(t, "</", from); i >= 0; i = indexOf(t, "</", i + 2)) {
        if (t.size() - i - 2 >= name.size() && t.sliced(i + 2, name.size()).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QByteArray lower(QByteArrayView v)
{
    return v.toByteArray().toLower();
}

} // namespace

// Keeps two lists in step: lower-case names to match by, and names as typed to return. An end tag
// drops its opener and everything opened after it: with DIV, p and b open, an end tag for p leaves
// only DIV. One without an opener is ignored.
QByteArray nearestOpenElement(QByteArrayView before)
{
    QList<QByteArray> open;
    QList<QByteArrayView> written;
    qsizetype i = before.indexOf('<');
    while (i >= 0) {
        Tag tag;
        if (!readTag(before, i, &tag)) {
            i = before.indexOf('<', i + 1);
            continue;
        }
        if (opensElement(tag)) {
            open.append(tag.name);
            written.append(tag.rawName);
            if (isRawText(tag.name)) {
                const qsizetype close = findEndTag(before, tag.name, tag.end);
                // The caret is still inside the script or style, where a '<' does not start a tag.
                if (close < 0)
                    return tag.rawName.toByteArray();
                // Go on at the end tag itself, so that the next round reads it and takes the
                // element off the lists.
                i = close;
                continue;
            }
        } else if (tag.kind == TagKind::End) {
            const qsizetype at = open.lastIndexOf(tag.name);
            if (at >= 0) {
                open.resize(at);
                written.resize(at);
            }
        }
        i = before.indexOf('<', tag.end);
    }
    return written.isEmpty() ? QByteArray() : written.last().toByteArray();
}

Completion completionAt(QByteArrayView before, PageLanguage language)
{
    qsizetype start = before.size();
    while (start > 0 && (isNameChar(before[start - 1]) && before[start - 1] != ':'))
        --start;
    const qsizetype length = before.size() - start;
    // The length test comes first: with no word before the caret, before[start] would lie past the
    // end.
    if (length < 2 || !isLetter(before[start]))
        return {};
    const QByteArray prefix = before.sliced(start).toByteArray();
    const char previous = start > 0 ? before[start - 1] : '\n';

    bool css = language == PageLanguage::Css;
    if (language == PageLanguage::Html) {
        if (previous == '<')
            return {CompletionKind::Element, prefix};
        const QByteArray low = lower(before.first(start));
        const qsizetype lt = low.lastIndexOf('<');
        const qsizetype gt = low.lastIndexOf('>');
        // A last '<' behind the last '>' means the tag is still open; the letter after it rules
        // out end tags, comments and server blocks. An odd number of either quote means the caret
        // is in a value.
        if (lt > gt && lt + 1 < low.size() && isLetter(low[lt + 1])) {
            // Inside a start tag: an attribute name follows a blank, never inside a quoted value.
            const QByteArrayView inside = QByteArrayView(low).sliced(lt);
            if (isSpace(previous) && inside.count('"') % 2 == 0 && inside.count('\'') % 2 == 0)
                return {CompletionKind::Attribute, prefix};
            return {};
        }
        css = low.lastIndexOf("<style") > low.lastIndexOf("</style");
    }
    if (css) {
        qsizetype j = start;
        while (j > 0 && isSpace(before[j - 1]))
            --j;
        // A property may start after '{' or ';', or at the very start of the text. In HTML '>'
        // also counts, for the first word after the style tag; in a style sheet it is a selector
        // sign.
        const char c = j > 0 ? before[j - 1] : '{';
        if (c == '{' || c == ';' || (c == '>' && language == PageLanguage::Html))
            return {CompletionKind::CssProperty, prefix};
    }
    return {};
}

QStringList completionNames(CompletionKind kind, const QByteArray &prefix)
{
    const QStringList *all = nullptr;
    switch (kind) {
    case CompletionKind::None: return {};
    case CompletionKind::Element: all = &HtmlVocabulary::elements(); break;
    case CompletionKind::Attribute: all = &HtmlVocabulary::attributes(); break;
    case CompletionKind::CssProperty: all = &HtmlVocabulary::cssProperties(); break;
    }
    const QString p = QString::fromLatin1(prefix);
    QStringList out;
    for (const QString &name : *all)
        if (name.startsWith(p, Qt::CaseInsensitive))
            out.append(name);
    return out;
}

// Finds the tag at pos, then searches for its partner forward from a start tag or backward from an
// end tag, at most reach bytes away. Depth counts tags of the same name only: from the outer of
// two nested b tags it goes 1, 2, 1, 0. The opening tag comes first in the result either way.
std::optional<TagPairRange> matchTagPair(QByteArrayView text, qsizetype pos, qsizetype reach)
{
    const qsizetype n = text.size();
    if (pos < 0 || pos > n)
        return std::nullopt;
    // The '<' of the tag the caret is in, or of the tag that ends just before it.
    qsizetype lt = -1;
    if (pos < n && text[pos] == '<') {
        lt = pos;
    } else {
        const qsizetype floor = qMax<qsizetype>(0, pos - 4096);
        for (qsizetype j = pos - 1; j >= floor; --j) {
            if (text[j] == '<') {
                lt = j;
                break;
            }
            // A '>' directly before the caret ends the tag that is wanted; one further back means
            // the caret is in plain text.
            if (text[j] == '>' && j < pos - 1)
                break;
        }
    }
    if (lt < 0)
        return std::nullopt;
    Tag tag;
    if (!readTag(text, lt, &tag) || tag.end < pos || tag.name.isEmpty())
        return std::nullopt;
    if (tag.kind == TagKind::Start) {
        if (!opensElement(tag))
            return std::nullopt;
        int depth = 1;
        const qsizetype limit = qMin(n, tag.end + reach);
        const QByteArrayView window = text.first(limit);
        for (qsizetype i = window.indexOf('<', tag.end); i >= 0;) {
            Tag t;
            if (!readTag(window, i, &t)) {
                i = window.indexOf('<', i + 1);
                continue;
            }
            if (t.name == tag.name) {
                if (opensElement(t))
                    ++depth;
                else if (t.kind == TagKind::End && --depth == 0)
                    return TagPairRange{tag.start, tag.end, t.start, t.end};
            }
            i = window.indexOf('<', t.end);
        }
        return std::nullopt;
    }
    if (tag.kind != TagKind::End)
        return std::nullopt;
    int depth = 1;
    const qsizetype floor = qMax<qsizetype>(0, tag.start - reach);
    for (qsizetype i = tag.start - 1; i >= floor; --i) {
        if (text[i] == '>' && i >= 2 && text[i - 1] == '-' && text[i - 2] == '-') {
            // A comment, read from its end: nothing in it counts.
            const qsizetype open = text.first(i).lastIndexOf(QByteArrayView("<!--"));
            // Jump to the comment's start, or tags written inside it would change the depth.
            if (open >= 0)
                i = open;
            continue;
        }
        if (text[i] != '<')
            continue;
        Tag t;
        if (!readTag(text.first(tag.start), i, &t) || t.name != tag.name)
            continue;
        if (t.kind == TagKind::End)
            ++depth;
        else if (opensElement(t) && --depth == 0)
            return TagPairRange{t.start, t.end, tag.start, tag.end};
    }
    return std::nullopt;
}

// Accepts only opening tags, blanks, then the end tags in reverse order; a list entry with
// unclosed LI items gives nothing. For HTML tags around two CR LF breaks, afterOpen is 6, the
// first line feed is at 7 and the split at 8, so each part gets one break.
std::optional<TagSplit> splitTagPair(const QString &entry)
{
    const QByteArray t = entry.toUtf8();
    const qsizetype n = t.size();
    QList<QByteArray> open;
    qsizetype i = 0;
    qsizetype afterOpen = 0;
    for (;;) {
        qsizetype j = i;
        while (j < n && isSpace(t[j]))
            ++j;
        Tag tag;
        if (j >= n || t[j] != '<' || !readTag(t, j, &tag) || !opensElement(tag))
            break;
        open.append(tag.name);
        i = afterOpen = tag.end;
    }
    if (open.isEmpty())
        return std::nullopt;
    qsizetype firstClose = -1;
    while (!open.isEmpty()) {
        while (i < n && isSpace(t[i]))
            ++i;
        Tag tag;
        if (i >= n || t[i] != '<' || !readTag(t, i, &tag) || tag.kind != TagKind::End || tag.name != open.last())
            return std::nullopt;
        if (firstClose < 0)
            firstClose = i;
        open.removeLast();
        i = tag.end;
    }
    while (i < n && isSpace(t[i]))
        ++i;
    if (i != n)
        return std::nullopt;
    // Between the pair: after the first line break of the blank run, when it has one.
    qsizetype split = afterOpen;
    // A line break behind the first end tag does not count, since the split must lie between the
    // pair.
    const qsizetype nl = t.indexOf('\n', afterOpen);
    if (nl >= 0 && nl < firstClose)
        split = nl + 1;
    return TagSplit{QString::fromUtf8(t.first(split)), QString::fromUtf8(t.sliced(split))};
}

} // namespace TypingHelp
