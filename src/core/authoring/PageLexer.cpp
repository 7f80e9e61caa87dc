/*
 * Colours HTML, CSS and JavaScript text by writing one style byte for each text byte, and reports
 * for each line the state the next one starts from and its fold depths. style() builds a Lexer
 * from a packed state; its run() loop handles line breaks itself and hands everything else to
 * step(), which picks a scanner by mode. The scanners share the position, the mode and the
 * sub-state, and switch these when a tag, script, style sheet or quoted attribute begins or ends.
 * Since the whole context fits in one int, colouring can resume at a line's start from the state
 * returned for the line before. HtmlVocabulary's lists decide which names count as known.
 */
#include "core/authoring/PageLexer.h"

#include "core/authoring/HtmlVocabulary.h"

#include <QByteArray>

#include <cstring>
#include <vector>

namespace PageLexer {

namespace {

// Where a line starts, packed into one int (the engine keeps one per line):
//  bits 0-3 mode, 4-5 the element of the open tag, 6 a closing tag, 7-8 the kind of the
//  last attribute name, 9 "=" seen, 10-12 the state inside a script or style sheet,
//  13-15 the braces open there (in a template's ${…}: in the innermost one), 16 inside a CSS
//  value, 17 a regular expression may start, 18 a file of its own (no HTML around it),
//  19-20 the ${…} of templates open (up to two kept from one line to the next), 21-22 the braces
//  open in the outer one of two, 23-31 the fold depth.
enum Mode {
    // The mode has four bits, so the values run from 0 to 15 and these fifteen leave one free. The
    // values are stored in packed states, and startState() relies on TextMode being zero.
    TextMode,
    InTag,
    ValueDq,
    ValueSq,
    CommentMode,
    DeclarationMode,
    CDataMode,
    PhpMode,
    AspMode,
    ScriptMode,
    StyleMode,
    AttrJsDq,
    AttrJsSq,
    AttrCssDq,
    AttrCssSq,
};
// Set by markup() from the tag's name and read when its ">" arrives, to choose between page text,
// a script and a style sheet.
enum Element { OtherElement, ScriptElement, StyleElement };
// Remembered from the attribute's name until its value opens, perhaps on a later line, because the
// name decides whether a quoted value is lexed as CSS, as JavaScript or as plain text.
enum AttributeKind { PlainAttribute, StyleAttribute, HandlerAttribute };
// Inside a script.
enum JsState { JsCode, JsBlockComment, JsDq, JsSq, JsTemplateText };
// Inside a style sheet.
enum CssState { CssCode, CssBlockComment, CssDq, CssSq };

// The largest number that fits the nine bits from 23 up. Deeper nesting stays at 511.
constexpr int kMaxDepth = 511;
// The largest number that fits bits 13 to 15.
constexpr int kMaxNest = 7;
// ${…} open within a line; from one line to the next the two innermost are kept.
constexpr int kMaxSubstitutions = 8;
// Two levels need only one outer brace count, which is why the packed state has room for
// outerNest[0] and no other element.
constexpr int kKeptSubstitutions = 2;
// The largest number that fits bits 21 and 22.
constexpr int kMaxOuterNest = 3;

// A fixed set of names, looked up by their bytes without making a key of them: the styler
// asks for every tag, attribute, property and word of a page.
class NameSet
{
public:
    // Builds a hash table with open addressing: the names lie end to end in one pool, entries
    // point into it, and slots point to entries. The set is not changed afterwards.
    explicit NameSet(const QStringList &names)
    {
        for (const QString &n : names) {
            const QByteArray bytes = n.toLatin1();
            m_entries.push_back({quint32(m_pool.size()), quint32(bytes.size())});
            m_pool += bytes;
        }
        // The size is a power of two, so masking replaces a division, and at least four times the
        // number of names. 13 names need 52 slots and get 64. The many empty slots also guarantee
        // that the probing loops end.
        qsizetype size = 16;
        while (size < qsizetype(m_entries.size()) * 4)
            size *= 2;
        // Zero marks an empty slot, so slots hold the entry's index plus one.
        m_slots.assign(size_t(size), 0);
        for (size_t k = 0; k < m_entries.size(); ++k) {
            const Entry &e = m_entries[k];
            // A name already in the table gets no second slot. contains() can be asked this early
            // because it looks only at slots filled so far.
            if (contains(m_pool.constData() + e.offset, e.length))
                continue;
            // On a collision the next slot is tried, in the same order in which contains() will
            // look.
            quint32 h = hash(m_pool.constData() + e.offset, e.length);
            while (m_slots[h & (size - 1)])
                ++h;
            m_slots[h & (size - 1)] = quint32(k + 1);
        }
    }

    // Compares exact bytes, case included, so callers that ignore case must lower the name first,
    // as known() does.
    bool contains(const char *name, qsizetype length) const
    {
        const size_t mask = m_slots.size() - 1;
        // Probing stops at the name or at the first empty slot. An empty slot proves absence,
        // because inserting would have used it.
        for (quint32 h = hash(name, length);; ++h) {
            const quint32 slot = m_slots[h & mask];
            if (!slot)
                return false;
            const Entry &e = m_entries[slot - 1];
            if (e.length == length && std::memcmp(m_pool.constData() + e.offset, name, size_t(length)) == 0)
                return true;
        }
    }

private:
    struct Entry
    {
        // An offset and not a pointer, because the pool may move in memory while names are
        // appended to it.
        quint32 offset;
        quint32 length;
    };
    static quint32 hash(const char *p, qsizetype n)
    {
        // Unsigned arithmetic wraps at 32 bits by definition, and the cast in the loop keeps bytes
        // above 0x7F from being sign-extended.
        quint32 h = 2166136261u;
        for (qsizetype k = 0; k < n; ++k)
            h = (h ^ static_cast<unsigned char>(p[k])) * 16777619u;
        return h;
    }
    QByteArray m_pool;
    std::vector<Entry> m_entries;
    std::vector<quint32> m_slots;
};

// Built once per list; the lists never change while the program runs.
const NameSet &elementSet()
{
    static const NameSet s(HtmlVocabulary::elements());
    return s;
}
const NameSet &attributeSet()
{
    static const NameSet s(HtmlVocabulary::attributes());
    return s;
}
const NameSet &voidSet()
{
    static const NameSet s(HtmlVocabulary::voidElements());
    return s;
}
const NameSet &cssSet()
{
    static const NameSet s(HtmlVocabulary::cssProperties());
    return s;
}
// Looked up with the bytes as written, since JavaScript tells case apart. jsCode() skips words
// over ten bytes, the length of "instanceof", so a longer keyword added here needs that limit
// raised.
const NameSet &jsKeywords()
{
    static const NameSet s(QString::fromLatin1(
        "async await break case catch class const continue debugger default delete do else export extends "
        "false finally for from function if import in instanceof let new null of return static super switch "
        "this throw true try typeof undefined var void while with yield")
                               .split(QLatin1Char(' ')));
    return s;
}
// After these a "/" starts a regular expression, not a division.
const NameSet &regexAfter()
{
    // jsCode() asks this set only about words it has found among the keywords, so a word added
    // here must be in jsKeywords() too.
    static const NameSet s(QString::fromLatin1("await case delete do else in instanceof new of return throw typeof void yield")
                               .split(QLatin1Char(' ')));
    return s;
}

// The line feed is left out on purpose: run() has to see every line break to close the line, so no
// scanner may swallow one as blank space.
inline bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\f';
}
inline bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
inline bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
// Bytes from 0x80 up are parts of UTF-8 sequences. Counting them as word bytes keeps names with
// accented or non-Latin letters in one piece.
inline bool isWordByte(char c)
{
    return isLetter(c) || isDigit(c) || c == '_' || c == '$' || (static_cast<unsigned char>(c) & 0x80);
}
// Changes ASCII letters only, whatever the locale, so UTF-8 sequences pass through untouched.
inline char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + 32) : c;
}

// Makes one pass over one piece of text. It neither copies nor owns the text or the style buffer,
// so both must outlive the call to run().
class Lexer
{
public:
    Lexer(QByteArrayView text, int state, char *styles)
        : s(text.data())
        , n(text.size())
        , out(styles)
    {
        unpack(state);
        // The depth at which the text starts counts as the lowest so far; close() can only lower
        // it.
        lineMin = depth;
    }

    // Returns one entry per line. "a\\nb" gives two, "a\\n" gives one and empty text gives none.
    QList<Line> run()
    {
        QList<Line> lines;
        cssStatementStart = true;
        while (i < n) {
            if (s[i] == '\n') {
                // The break is styled before endLineState() runs, so it is judged by what the line
                // was inside.
                out[i] = char(lineEndStyle());
                ++i;
                endLineState();
                // The three values are the state for the next line, the lowest depth reached in
                // this line and the depth at its end. For "} else {" at depth 3 the last two are 2
                // and 3.
                lines.append({packLine(), lineMin, depth});
                lineMin = depth;
                // These flags are not part of the packed state. Deciding anew on each line makes a
                // line come out the same whether it is reached from the line above or started from
                // its saved state.
                cssStatementStart = true;
                continue;
            }
            step();
        }
        // A last line without a break still gets its entry. endLineState() has not run for it, so
        // a string left open stays open in the state.
        if (n > 0 && s[n - 1] != '\n')
            lines.append({packLine(), lineMin, depth});
        return lines;
    }

private:
    const char *s;
    qsizetype n;
    char *out;
    qsizetype i = 0;

    // While the lexer runs these hold the unpacked state. sub means a JsState or a CssState
    // depending on mode, and zero is plain code in both.
    int mode = TextMode, element = OtherElement, closing = 0, attrKind = PlainAttribute, afterEq = 0;
    // nest counts braces inside the innermost ${…} of a script, or blocks in a style sheet.
    // regexOk tells whether a "/" met next may open a regular expression.
    int sub = 0, nest = 0, cssValue = 0, regexOk = 1, standalone = 0, depth = 0;
    // The ${…} of templates open around the code here: the braces open in each but the
    // innermost (whose braces are nest), outermost first.
    int substitutions = 0;
    // One element fewer than the levels allowed, because the innermost level's count lives in
    // nest.
    int outerNest[kMaxSubstitutions - 1] = {};
    int lineMin = 0;
    // Decided anew at each statement of a style sheet: a declaration or a selector.
    bool cssStatementStart = true;
    bool cssDeclaration = false;

    // The masks matter beyond picking fields: a depth of 256 or more sets the int's top bit, the
    // right shift then brings in ones, and the mask removes them.
    void unpack(int st)
    {
        mode = st & 0xf;
        element = (st >> 4) & 3;
        closing = (st >> 6) & 1;
        attrKind = (st >> 7) & 3;
        afterEq = (st >> 9) & 1;
        sub = (st >> 10) & 7;
        nest = (st >> 13) & 7;
        cssValue = (st >> 16) & 1;
        regexOk = (st >> 17) & 1;
        standalone = (st >> 18) & 1;
        substitutions = (st >> 19) & 3;
        outerNest[0] = (st >> 21) & 3;
        depth = (st >> 23) & kMaxDepth;
    }
    // What a line ends in, as the next line starts from it: the innermost ${…} kept.
    int packLine()
    {
        // The live state is trimmed too, not just the packed copy, so going on to the next line
        // matches a fresh start from the returned int. With five levels open, outerNest[3] moves
        // to outerNest[0] and nest stays as it is.
        if (substitutions > kKeptSubstitutions) {
            for (int k = 0; k < kKeptSubstitutions - 1; ++k)
                outerNest[k] = outerNest[substitutions - kKeptSubstitutions + k];
            substitutions = kKeptSubstitutions;
        }
        // A larger count would spill into the fold depth's bits.
        outerNest[0] = qMin(outerNest[0], kMaxOuterNest);
        return mode | element << 4 | closing << 6 | attrKind << 7 | afterEq << 9 | sub << 10 | nest << 13
            | cssValue << 16 | regexOk << 17 | standalone << 18 | substitutions << 19 | outerNest[0] << 21
            | depth << 23;
    }
    // A ${…} opens inside a template's text, or its "}" ends it.
    void openSubstitution()
    {
        // At eight levels the outermost count is dropped and the other six move down one place,
        // which leaves the last element free for the count saved next.
        if (substitutions == kMaxSubstitutions) {
            std::memmove(outerNest, outerNest + 1, sizeof(outerNest) - sizeof(int));
            --substitutions;
        }
        // The braces open so far belong to the level that is now becoming an outer one;
        // closeSubstitution() brings them back.
        if (substitutions > 0)
            outerNest[substitutions - 1] = nest;
        ++substitutions;
        nest = 0;
    }
    // Must be called with at least one level open; jsCode() checks this before it calls.
    void closeSubstitution()
    {
        --substitutions;
        nest = substitutions > 0 ? outerNest[substitutions - 1] : 0;
    }

    // A line break takes the style of what it is inside.
    Style lineEndStyle() const
    {
        // Being inside a string gives the default style of its language, because strings have no
        // case of their own here.
        switch (mode) {
        case CommentMode: return Comment;
        case DeclarationMode:
        case CDataMode: return Declaration;
        case PhpMode:
        case AspMode: return ServerCode;
        case ValueDq:
        case ValueSq: return AttributeValue;
        case ScriptMode:
        case AttrJsDq:
        case AttrJsSq:
            return sub == JsBlockComment ? JsComment : sub == JsTemplateText ? JsTemplate : JsDefault;
        case StyleMode:
        case AttrCssDq:
        case AttrCssSq: return sub == CssBlockComment ? CssComment : CssDefault;
        default: return Text;
        }
    }
    // What does not reach past a line's end.
    void endLineState()
    {
        if ((mode == ScriptMode || mode == AttrJsDq || mode == AttrJsSq) && (sub == JsDq || sub == JsSq)) {
            // A string goes on only after a backslash at the line's end.
            const bool continued = i >= 2 && s[i - 2] == '\\';
            if (!continued)
                sub = JsCode;
        }
        // In CSS a string ends with its line even after a backslash.
        if ((mode == StyleMode || mode == AttrCssDq || mode == AttrCssSq) && (sub == CssDq || sub == CssSq))
            sub = CssCode;
    }

    // Covers from up to but not including to; an empty range writes nothing. Styles must fit in
    // one byte.
    void paint(qsizetype from, qsizetype to, Style style)
    {
        std::memset(out + from, style, size_t(to - from));
    }
    void open()
    {
        if (depth < kMaxDepth)
            ++depth;
    }
    // A closing tag or brace without an opening one leaves the depth at zero.
    void close()
    {
        if (depth > 0)
            --depth;
        lineMin = qMin(lineMin, depth);
    }
    bool startsWith(const char *what) const
    {
        const qsizetype len = qsizetype(std::strlen(what));
        return n - i >= len && std::memcmp(s + i, what, size_t(len)) == 0;
    }
    // what must be given in lower case, since only the text's side is lowered. It tests a prefix,
    // so callers that need a whole name compare the length as well.
    bool startsWithNoCase(qsizetype at, const char *what) const
    {
        const qsizetype len = qsizetype(std::strlen(what));
        if (n - at < len)
            return false;
        for (qsizetype k = 0; k < len; ++k)
            if (lower(s[at + k]) != what[k])
                return false;
        return true;
    }
    // The end tag that ends the script or style element here.
    bool atEndTag() const
    {
        // In a file of its own, "</script" or "</style" is ordinary content and ends nothing.
        if (standalone || s[i] != '<')
            return false;
        const char *name = mode == ScriptMode ? "</script" : "</style";
        if (!startsWithNoCase(i, name))
            return false;
        const qsizetype after = i + qsizetype(std::strlen(name));
        return after >= n || !isWordByte(s[after]);
    }
    // Up to the next byte of one of stop (or the line's end); returns where it stopped.
    qsizetype scanTo(qsizetype from, const char *stop) const
    {
        // A NUL byte stops the scan as well, because strchr also finds the terminator of stop.
        // text() starts one byte ahead, so it still moves forward.
        qsizetype k = from;
        while (k < n && s[k] != '\n' && !std::strchr(stop, s[k]))
            ++k;
        return k;
    }
    static bool known(const NameSet &set, const char *name, qsizetype len)
    {
        // The limit matches the stack buffer that holds the lowered copy. Longer names count as
        // unknown.
        if (len <= 0 || len > 48)
            return false;
        char buf[48];
        for (qsizetype k = 0; k < len; ++k)
            buf[k] = lower(name[k]);
        return set.contains(buf, len);
    }

    // Reached only with i on a byte that is not a line break. The zero passed to script() and
    // css() means that no attribute quote surrounds the code.
    void step()
    {
        switch (mode) {
        case TextMode: text(); break;
        case InTag: tag(); break;
        case ValueDq: value('"'); break;
        case ValueSq: value('\''); break;
        case CommentMode: until("-->", Comment); break;
        case DeclarationMode: until(">", Declaration); break;
        case CDataMode: until("]]>", Declaration); break;
        case PhpMode: until("?>", ServerCode); break;
        case AspMode: until("%>", ServerCode); break;
        case ScriptMode: script(0); break;
        case AttrJsDq: script('"'); break;
        case AttrJsSq: script('\''); break;
        case StyleMode: css(0); break;
        case AttrCssDq: css('"'); break;
        case AttrCssSq: css('\''); break;
        // The one mode value without a name falls back to page text.
        default: out[i++] = Text; mode = TextMode; break;
        }
    }

    // ---- HTML ----

    void text()
    {
        const char c = s[i];
        if (c == '<') {
            markup();
            return;
        }
        if (c == '&') {
            // Takes up to 31 letters, digits or "#" and then needs ";". "&amp;" is painted as five
            // bytes, while "&;" and "a & b" remain text. The name itself is not looked up, so
            // "&foo;" counts too.
            qsizetype k = i + 1;
            while (k < n && k - i < 32 && (isLetter(s[k]) || isDigit(s[k]) || s[k] == '#'))
                ++k;
            if (k < n && s[k] == ';' && k > i + 1) {
                paint(i, k + 1, Entity);
                i = k + 1;
                return;
            }
        }
        // Starting one byte further on consumes an "&" that turned out to be no entity.
        const qsizetype k = scanTo(i + 1, "<&");
        paint(i, k, Text);
        i = k;
    }

    void markup()
    {
        // The longer openings must be tried first: "<!--" and "<![CDATA[" both begin with "<!" and
        // would otherwise become declarations.
        if (startsWith("<!--")) {
            paint(i, i + 4, Comment);
            i += 4;
            mode = CommentMode;
        } else if (startsWith("<![CDATA[")) {
            paint(i, i + 9, Declaration);
            i += 9;
            mode = CDataMode;
        } else if (startsWith("<!")) {
            paint(i, i + 2, Declaration);
            i += 2;
            mode = DeclarationMode;
        } else if (startsWith("<?")) {
            paint(i, i + 2, ServerCode);
            i += 2;
            mode = PhpMode;
        } else if (startsWith("<%")) {
            paint(i, i + 2, ServerCode);
            i += 2;
            mode = AspMode;
        } else {
            const bool end = i + 1 < n && s[i + 1] == '/';
            const qsizetype nameStart = i + (end ? 2 : 1);
            // A "<" without a name after it, as in "a < b", is text. Only that byte is consumed,
            // so what follows is examined in the usual way.
            if (nameStart >= n || !isLetter(s[nameStart])) {
                out[i++] = Text;
                return;
            }
            qsizetype k = nameStart;
            while (k < n && (isLetter(s[k]) || isDigit(s[k]) || s[k] == '-' || s[k] == ':' || s[k] == '_' || s[k] == '.'))
                ++k;
            const qsizetype len = k - nameStart;
            const char *name = s + nameStart;
            // A custom element (a name with "-") is as much the page's as a standard one.
            const bool isKnown = known(elementSet(), name, len) || std::memchr(name, '-', size_t(len)) != nullptr;
            // The range starts at i, so the "<" or "</" takes the colour of the name.
            paint(i, k, isKnown ? Tag : UnknownTag);
            i = k;
            // The length test turns the prefix test into a whole-name test; a name such as
            // "scripted" does not start a script.
            element = len == 6 && startsWithNoCase(nameStart, "script") ? ScriptElement
                : len == 5 && startsWithNoCase(nameStart, "style")      ? StyleElement
                                                                        : OtherElement;
            closing = end ? 1 : 0;
            attrKind = PlainAttribute;
            afterEq = 0;
            mode = InTag;
            const bool isVoid = known(voidSet(), name, len);
            // The depth changes at the name, before the ">" is seen, so a tag spread over several
            // lines already counts on its first.
            if (!isVoid) {
                if (end)
                    close();
                else
                    open();
            }
            // A void element's "/>" must not close anything: remembered as a closing tag.
            if (isVoid)
                closing = 1;
        }
    }

    void tag()
    {
        const char c = s[i];
        if (isSpace(c)) {
            const qsizetype k = [&] {
                qsizetype j = i;
                while (j < n && isSpace(s[j]))
                    ++j;
                return j;
            }();
            paint(i, k, Text);
            i = k;
            return;
        }
        if (c == '>') {
            // The kind of element was settled by markup(). A closing tag leads back to text, or
            // "</script>" would start a script of its own.
            out[i++] = Tag;
            afterEq = 0;
            attrKind = PlainAttribute;
            if (!closing && element == ScriptElement) {
                // Everything a script can leave behind is reset, since an earlier script on the
                // page may have stopped in the middle of a template or after an operand.
                mode = ScriptMode;
                sub = JsCode;
                nest = 0;
                substitutions = 0;
                regexOk = 1;
            } else if (!closing && element == StyleElement) {
                mode = StyleMode;
                sub = CssCode;
                nest = 0;
                cssValue = 0;
                cssStatementStart = true;
            } else {
                mode = TextMode;
            }
            return;
        }
        if (c == '/' && i + 1 < n && s[i + 1] == '>') {
            paint(i, i + 2, Tag);
            i += 2;
            // Undoes the open() that markup() did for the name, so "<div/>" leaves the depth as it
            // was before the tag.
            if (!closing)
                close();
            mode = TextMode;
            return;
        }
        if (c == '=') {
            out[i++] = Attribute;
            // Stays set over blanks and line breaks, so in class = "x" the quoted part still
            // belongs to the name.
            afterEq = 1;
            return;
        }
        if (c == '"' || c == '\'') {
            out[i++] = AttributeValue;
            const bool dq = c == '"';
            // A quoted value is lexed as code only when "=" came before it and the name was style
            // or a handler. The kind of quote goes into the mode, because that quote is what will
            // end the code.
            if (afterEq && attrKind == StyleAttribute) {
                mode = dq ? AttrCssDq : AttrCssSq;
                sub = CssCode;
                cssValue = 0;
                cssStatementStart = true;
            } else if (afterEq && attrKind == HandlerAttribute) {
                mode = dq ? AttrJsDq : AttrJsSq;
                sub = JsCode;
                nest = 0;
                substitutions = 0;
                regexOk = 1;
            } else {
                mode = dq ? ValueDq : ValueSq;
            }
            afterEq = 0;
            return;
        }
        if (c == '<') {
            // Markup broken off: the tag ends here.
            mode = TextMode;
            // The mode is already TextMode here, so when no name follows the "<" the lexer is left
            // in text.
            markup();
            return;
        }
        // A "/" ends the word only when ">" follows, so an unquoted value such as a/b stays whole.
        // The qMax makes sure that at least one byte is consumed.
        const qsizetype k = [&] {
            qsizetype j = i;
            while (j < n && !isSpace(s[j]) && s[j] != '\n' && s[j] != '>' && s[j] != '=' && s[j] != '"' && s[j] != '\''
                   && !(s[j] == '/' && j + 1 < n && s[j + 1] == '>'))
                ++j;
            return qMax(j, i + 1);
        }();
        // An unquoted value is painted as one piece even after style or a handler. Clearing
        // afterEq makes the next word a name again.
        if (afterEq) {
            paint(i, k, AttributeValue);
            afterEq = 0;
        } else {
            const char *name = s + i;
            const qsizetype len = k - i;
            // Any name of "on" and a further letter counts, listed or not: "onclick" does, "on"
            // alone does not. The length is tested first, so name[2] stays within the word.
            const bool handler = len > 2 && lower(name[0]) == 'o' && lower(name[1]) == 'n' && isLetter(name[2]);
            const bool isKnown = handler || known(attributeSet(), name, len) || startsWithNoCase(i, "data-")
                || startsWithNoCase(i, "aria-");
            paint(i, k, isKnown ? Attribute : UnknownAttribute);
            attrKind = handler ? HandlerAttribute
                : len == 5 && startsWithNoCase(i, "style") ? StyleAttribute
                                                            : PlainAttribute;
        }
        i = k;
    }

    void value(char quote)
    {
        qsizetype k = i;
        // Inside quotes neither "<" nor ">" has a meaning. Without a closing quote on this line
        // the mode stays, and the value goes on in the next.
        while (k < n && s[k] != '\n' && s[k] != quote)
            ++k;
        if (k < n && s[k] == quote) {
            paint(i, k + 1, AttributeValue);
            i = k + 1;
            mode = InTag;
            return;
        }
        paint(i, k, AttributeValue);
        i = k;
    }

    // Serves comments, declarations, CDATA and server blocks. Without its end mark on this line
    // the mode is kept for the next one; after the mark the lexer is back in page text.
    void until(const char *end, Style style)
    {
        const qsizetype len = qsizetype(std::strlen(end));
        qsizetype k = i;
        while (k < n && s[k] != '\n') {
            if (s[k] == end[0] && n - k >= len && std::memcmp(s + k, end, size_t(len)) == 0) {
                paint(i, k + len, style);
                i = k + len;
                mode = TextMode;
                return;
            }
            ++k;
        }
        paint(i, k, style);
        i = k;
    }

    // The quote that ends an attribute's value ends its script or style sheet too.
    bool endsAttribute(char quote)
    {
        // Asked before the sub-state is looked at, so the attribute's quote ends the code even in
        // the middle of a string or comment. A quote of zero means the code is not in an
        // attribute.
        if (!quote || s[i] != quote)
            return false;
        out[i++] = AttributeValue;
        mode = InTag;
        sub = 0;
        substitutions = 0;
        return true;
    }
    // The attribute's quote or the element's end tag here ends the script or style sheet.
    bool codeEnds(char quote)
    {
        if (endsAttribute(quote))
            return true;
        if (quote || !atEndTag())
            return false;
        // The "<" is not consumed: the next step meets it in text mode, and markup() then paints
        // the end tag and lowers the depth.
        mode = TextMode;
        sub = 0;
        nest = 0;
        substitutions = 0;
        cssValue = 0;
        return true;
    }

    // ---- JavaScript ----

    void script(char quote)
    {
        if (codeEnds(quote))
            return;
        switch (sub) {
        case JsBlockComment: blockComment(quote, JsComment); return;
        case JsDq: quoted('"', quote, JsString); return;
        case JsSq: quoted('\'', quote, JsString); return;
        case JsTemplateText: jsTemplate(quote); return;
        default: jsCode(quote); return;
        }
    }

    // Stops before a byte that ends the script or style sheet where it stands (the
    // attribute's quote, "</script", "</style"), or at the line's end.
    bool stopsHere(qsizetype k, char quote) const
    {
        if (s[k] == '\n' || (quote && s[k] == quote))
            return true;
        if (!quote && !standalone && s[k] == '<' && k + 1 < n && s[k + 1] == '/')
            return startsWithNoCase(k, mode == ScriptMode ? "</script" : "</style");
        return false;
    }

    // A comment up to its "*/" (code follows), or as far as this line or the code goes.
    void blockComment(char quote, Style style)
    {
        qsizetype k = i;
        while (k < n && !stopsHere(k, quote)) {
            if (s[k] == '*' && k + 1 < n && s[k + 1] == '/') {
                paint(i, k + 2, style);
                i = k + 2;
                sub = 0;
                return;
            }
            ++k;
        }
        paint(i, k, style);
        i = k;
    }

    // A string up to its closing q (code follows), or as far as this line or the code goes.
    void quoted(char q, char quote, Style style)
    {
        // q is the string's own quote and quote the surrounding attribute's, zero if there is
        // none.
        qsizetype k = i;
        while (k < n && !stopsHere(k, quote)) {
            // An escaped byte is skipped in a pair, so \\' does not end the string. A backslash
            // before the break is left to endLineState().
            if (s[k] == '\\' && k + 1 < n && s[k + 1] != '\n') {
                k += 2;
                continue;
            }
            if (s[k] == q) {
                paint(i, k + 1, style);
                i = k + 1;
                sub = 0;
                // A string is an operand, so a "/" after it divides.
                regexOk = 0;
                return;
            }
            ++k;
        }
        paint(i, k, style);
        i = k;
    }

    void jsTemplate(char quote)
    {
        qsizetype k = i;
        while (k < n && !stopsHere(k, quote)) {
            if (s[k] == '\\' && k + 1 < n && s[k + 1] != '\n') {
                k += 2;
                continue;
            }
            // The finished template is a value, so a "/" after it divides.
            if (s[k] == '`') {
                paint(i, k + 1, JsTemplate);
                i = k + 1;
                sub = JsCode;
                regexOk = 0;
                return;
            }
            // Code takes over until the matching "}", which jsCode() finds by counting braces. An
            // expression starts here, so a regular expression may come first.
            if (s[k] == '$' && k + 1 < n && s[k + 1] == '{') {
                paint(i, k + 2, JsTemplate);
                i = k + 2;
                sub = JsCode;
                openSubstitution();
                regexOk = 1;
                return;
            }
            ++k;
        }
        paint(i, k, JsTemplate);
        i = k;
    }

    void jsCode(char quote)
    {
        const char c = s[i];
        // Blanks leave regexOk as it was, so the "/" in "return /x/" is still judged by the word
        // return.
        if (isSpace(c)) {
            qsizetype k = i;
            while (k < n && isSpace(s[k]))
                ++k;
            paint(i, k, JsDefault);
            i = k;
            return;
        }
        // Comments are recognised before regular expressions, so "//" never passes for an empty
        // one.
        if (c == '/' && i + 1 < n && s[i + 1] == '/') {
            qsizetype k = i + 2;
            while (k < n && !stopsHere(k, quote))
                ++k;
            paint(i, k, JsComment);
            i = k;
            return;
        }
        if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            paint(i, i + 2, JsComment);
            i += 2;
            sub = JsBlockComment;
            return;
        }
        if (c == '"' || c == '\'') {
            out[i++] = JsString;
            sub = c == '"' ? JsDq : JsSq;
            return;
        }
        if (c == '`') {
            out[i++] = JsTemplate;
            sub = JsTemplateText;
            return;
        }
        // A sign belongs to the number only after an "e" and outside hexadecimal: "1e-5" is one
        // number, but "0x1e-5" is 0x1e, a minus and 5.
        if (isDigit(c) || (c == '.' && i + 1 < n && isDigit(s[i + 1]))) {
            qsizetype k = i + 1;
            while (k < n && (isLetter(s[k]) || isDigit(s[k]) || s[k] == '.' || s[k] == '_'
                             || ((s[k] == '+' || s[k] == '-') && (lower(s[k - 1]) == 'e') && !startsWithNoCase(i, "0x"))))
                ++k;
            paint(i, k, JsNumber);
            i = k;
            regexOk = 0;
            return;
        }
        if (isWordByte(c)) {
            qsizetype k = i + 1;
            while (k < n && isWordByte(s[k]))
                ++k;
            // A name after "." is a property, whatever it spells (x.default, el.class).
            const bool member = i > 0 && s[i - 1] == '.';
            const bool keyword = !member && k - i <= 10 && jsKeywords().contains(s + i, k - i);
            paint(i, k, keyword ? JsKeyword : JsDefault);
            // Read as an operand, a plain name or a word like this makes a following "/" a
            // division; after return or typeof it may open a regular expression.
            regexOk = keyword && regexAfter().contains(s + i, k - i) ? 1 : 0;
            i = k;
            return;
        }
        // When regex() finds no closing "/" it has consumed nothing, and the "/" is painted as an
        // operator at the end of this method.
        if (c == '/' && regexOk && regex(quote))
            return;
        if (c == '=' && i + 1 < n && s[i + 1] == '>') {
            paint(i, i + 2, JsKeyword);
            i += 2;
            regexOk = 1;
            return;
        }
        if (c == '{') {
            out[i++] = JsOperator;
            open();
            // Outside templates nest is not needed, since "}" then has nothing to end but a block;
            // the fold depth counts braces in both cases.
            if (substitutions > 0 && nest < kMaxNest)
                ++nest;
            regexOk = 1;
            return;
        }
        if (c == '}') {
            // With no inner brace open, this "}" belongs to the "${". In `${ {a:1} }` the first
            // "}" takes nest from 1 to 0 and the second one returns to the template's text. The
            // depth is untouched because "${" did not raise it.
            if (substitutions > 0 && nest == 0) {
                out[i++] = JsTemplate;
                closeSubstitution();
                sub = JsTemplateText;
                return;
            }
            out[i++] = JsOperator;
            close();
            // nest is above zero here, as the case of zero was dealt with above.
            if (substitutions > 0)
                --nest;
            regexOk = 1;
            return;
        }
        out[i++] = JsOperator;
        // A ")" or "]" usually ends an operand, so a "/" after it is taken as a division; after
        // other operators an operand is expected.
        regexOk = c == ')' || c == ']' ? 0 : 1;
    }

    // A regular expression from the "/" here to its closing "/" and flags on the same line;
    // false (nothing consumed) when the line has no closing "/".
    bool regex(char quote)
    {
        qsizetype k = i + 1;
        // Inside brackets a "/" is an ordinary character, so /[/]/ ends at its last "/" and not at
        // the second.
        bool inClass = false;
        while (k < n && !stopsHere(k, quote)) {
            const char c = s[k];
            if (c == '\\' && k + 1 < n && s[k + 1] != '\n') {
                k += 2;
                continue;
            }
            if (c == '[')
                inClass = true;
            else if (c == ']')
                inClass = false;
            else if (c == '/' && !inClass) {
                // Letters straight after the closing "/" are taken as flags without checking which
                // they are.
                ++k;
                while (k < n && isLetter(s[k]))
                    ++k;
                paint(i, k, JsRegex);
                i = k;
                regexOk = 0;
                return true;
            }
            ++k;
        }
        return false;
    }

    // ---- CSS ----

    void css(char quote)
    {
        if (codeEnds(quote))
            return;
        switch (sub) {
        case CssBlockComment: blockComment(quote, CssComment); return;
        case CssDq: quoted('"', quote, CssString); return;
        case CssSq: quoted('\'', quote, CssString); return;
        default: cssCode(quote); return;
        }
    }

    // Whether the statement starting here is a declaration ("color: red") rather than a
    // selector ("a:hover {"): it reaches ";", "}" or the line's end before any "{".
    bool declarationAhead(char quote) const
    {
        // A style attribute holds declarations and no selectors.
        if (quote)
            return true;
        // Outside any block a statement is read as a selector, so "a:hover" at the top of a sheet
        // gets no property colours.
        if (nest == 0)
            return false;
        // Inside a block, "a:hover {" meets "{" first and is a selector, while "color: red;" meets
        // ";" and is a declaration. Only the current line is examined.
        for (qsizetype k = i; k < n && !stopsHere(k, quote); ++k) {
            if (s[k] == '{')
                return false;
            if (s[k] == ';' || s[k] == '}')
                return true;
        }
        return true;
    }

    // May return from unchanged when no word byte stands there; callers pass a position past a
    // byte they have already accepted.
    qsizetype cssWordEnd(qsizetype from) const
    {
        qsizetype k = from;
        while (k < n && (isWordByte(s[k]) || s[k] == '-'))
            ++k;
        return k;
    }

    void cssCode(char quote)
    {
        const char c = s[i];
        if (isSpace(c)) {
            qsizetype k = i;
            while (k < n && isSpace(s[k]))
                ++k;
            paint(i, k, CssDefault);
            i = k;
            return;
        }
        // Blanks were consumed above, so the look-ahead starts at the statement's first visible
        // byte. The answer then holds until "{", "}", ";" or the line's end.
        if (cssStatementStart) {
            cssDeclaration = declarationAhead(quote);
            cssStatementStart = false;
        }
        if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            paint(i, i + 2, CssComment);
            i += 2;
            sub = CssBlockComment;
            return;
        }
        if (c == '"' || c == '\'') {
            out[i++] = CssString;
            sub = c == '"' ? CssDq : CssSq;
            return;
        }
        if (c == '{' || c == '}' || c == ';') {
            out[i++] = CssDefault;
            if (c == '{') {
                open();
                if (nest < kMaxNest)
                    ++nest;
            } else if (c == '}') {
                close();
                if (nest > 0)
                    --nest;
            }
            // Each of these three ends a value, and what follows may be a selector or a property
            // again.
            cssValue = 0;
            cssStatementStart = true;
            return;
        }
        if (c == '@') {
            const qsizetype k = cssWordEnd(i + 1);
            paint(i, k, CssAtRule);
            i = k;
            return;
        }
        // The flag is part of the packed state, so a value that runs over several lines is still
        // read as a value on the next.
        if (cssValue) {
            cssValueToken();
            return;
        }
        if (cssDeclaration) {
            // In a declaration the first ":" separates name and value, whereas in a selector it
            // begins a pseudo-class.
            if (c == ':') {
                out[i++] = CssDefault;
                cssValue = 1;
                return;
            }
            if (isWordByte(c) || c == '-') {
                const qsizetype k = cssWordEnd(i + 1);
                const char *name = s + i;
                const qsizetype len = k - i;
                // Custom properties and the browsers' own prefixed ones are the author's to name.
                const bool isKnown = (len > 2 && name[0] == '-' && name[1] == '-') || (len > 1 && name[0] == '-')
                    || known(cssSet(), name, len);
                // The check ignores letter case, as known() lowers the name.
                paint(i, k, isKnown ? CssProperty : CssUnknownProperty);
                i = k;
                return;
            }
            out[i++] = CssDefault;
            return;
        }
        // A selector.
        if ((c == '.' || c == '#') && i + 1 < n && (isWordByte(s[i + 1]) || s[i + 1] == '-')) {
            // Classes and ids share one style. In a value "#" is handled by cssValueToken()
            // instead, where it begins a colour.
            const qsizetype k = cssWordEnd(i + 1);
            paint(i, k, CssClass);
            i = k;
            return;
        }
        if (c == ':') {
            // Takes one or two colons, so ":hover" and "::before" are each painted whole.
            qsizetype k = i + 1;
            if (k < n && s[k] == ':')
                ++k;
            k = cssWordEnd(k);
            paint(i, k, CssPseudo);
            i = k;
            return;
        }
        if (isWordByte(c) || c == '*') {
            // "*" stands by itself; element names run to the end of the word and are not checked
            // against HTML's list.
            const qsizetype k = c == '*' ? i + 1 : cssWordEnd(i + 1);
            paint(i, k, CssSelector);
            i = k;
            return;
        }
        out[i++] = CssDefault;
    }

    void cssValueToken()
    {
        const char c = s[i];
        // A sign or point starts a number only when a digit follows, so "-1px" and ".5em" are
        // numbers while a word like "-webkit-box" is not.
        if (isDigit(c) || ((c == '.' || c == '-' || c == '+') && i + 1 < n && isDigit(s[i + 1]))) {
            qsizetype k = i + 1;
            while (k < n && (isDigit(s[k]) || s[k] == '.'))
                ++k;
            // The unit is painted with its number, as in "1.5rem" or "50%".
            while (k < n && (isLetter(s[k]) || s[k] == '%'))
                ++k;
            paint(i, k, CssNumber);
            i = k;
            return;
        }
        if (c == '#') {
            const qsizetype k = cssWordEnd(i + 1);
            paint(i, k, CssNumber);
            i = k;
            return;
        }
        if (c == '!') {
            // Blanks between "!" and the word are allowed and painted along with it; the word
            // itself is not checked.
            qsizetype k = i + 1;
            while (k < n && isSpace(s[k]))
                ++k;
            const qsizetype end = cssWordEnd(k);
            paint(i, end, CssImportant);
            i = qMax(end, i + 1);
            return;
        }
        if (isWordByte(c) || c == '-') {
            // Covers keywords, function names and custom properties, such as both var and --gap in
            // "var(--gap)".
            const qsizetype k = cssWordEnd(i + 1);
            paint(i, k, CssValue);
            i = k;
            return;
        }
        out[i++] = CssDefault;
    }
};

} // namespace

// The state for a text's first line. Bit 18 marks a file of its own, and bit 17 lets a script
// begin with a regular expression. A page needs neither: all its fields start at zero, and tag()
// sets regexOk when a script opens.
int startState(Kind kind)
{
    switch (kind) {
    case Kind::Css: return StyleMode | 1 << 18;
    case Kind::JavaScript: return ScriptMode | 1 << 17 | 1 << 18;
    default: return TextMode;
    }
}

// Gives the depth at which the line starting from this state begins. The mask undoes the sign
// extension: a depth of 300 makes the int negative, the shift gives -212, and masking restores
// 300.
int foldDepth(int state)
{
    return (state >> 23) & kMaxDepth;
}

// styles must have room for text.size() bytes. The text should begin at a line's start, with state
// taken from startState() or from the line before it, because a state describes a position between
// lines.
QList<Line> style(QByteArrayView text, int state, char *styles)
{
    return Lexer(text, state, styles).run();
}

} // namespace PageLexer
