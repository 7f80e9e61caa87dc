/*
 * Turns three stored settings (language, display options, font) into the engine's state, then
 * reacts to its notifications. The setters store a value and run applyLook, which swaps the lexer
 * if the shown language changed and leaves fonts and colours to applyColors; a palette change goes
 * straight to applyColors. SCN_UPDATEUI refreshes the line-number width and the tag pair, and
 * SCN_CHARADDED starts the typing help. Positions exchanged with the engine are byte offsets, not
 * characters. m_digits and m_pair remember what was last set or drawn, so code that changes either
 * drawing must keep them in step.
 */
#include "shell/engine/PageEditorAids.h"

#include "core/authoring/TypingHelp.h"
#include "shell/engine/PageEditorView.h"

#include "shell/engine/PageStyler.h"

#include <QEvent>
#include <QFontDatabase>
#include <QFontInfo>

namespace {

using Sci = QsciScintillaBase;

// The page styler's styles all lie below the engine's own (32 and up).
constexpr int kLastStyle = 31;

// A lexer's colour moved to where it reads on the page's background: near-black becomes
// the palette's text colour; others keep their hue with a lightness that contrasts.
QColor readable(const QColor &wanted, const QColor &text, bool dark)
{
    const QColor hsl = wanted.toHsl();
    // Greys have no useful hue to keep: a dark one becomes the text colour, a light one stays as
    // it is on a dark page and becomes the text colour on a light page.
    if (hsl.lightnessF() < 0.12 || hsl.hslSaturationF() < 0.08)
        return hsl.lightnessF() < 0.5 ? text : (dark ? wanted : text);
    // Navy 0x000080 has a lightness of about 0.25: a dark page raises it to 0.68, a light page
    // leaves it, being under 0.42 already.
    const float l = dark ? qMax(hsl.lightnessF(), 0.68f) : qMin(hsl.lightnessF(), 0.42f);
    return QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), l);
}

// Mixes channel by channel: share 0 gives a, share 1 gives b. A channel of 1.0 in a and 0.0 in b
// gives 0.72 at share 0.28.
QColor blend(const QColor &a, const QColor &b, double share)
{
    return QColor::fromRgbF(float(a.redF() * (1 - share) + b.redF() * share),
                            float(a.greenF() * (1 - share) + b.greenF() * share),
                            float(a.blueF() * (1 - share) + b.blueF() * share));
}

QFont installedOrFixed(const QFont &font)
{
    if (QFontDatabase::hasFamily(font.family()))
        return font;
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // A font sized in pixels reports a point size of -1; the system font then keeps its own size.
    if (font.pointSizeF() > 0)
        fixed.setPointSizeF(font.pointSizeF());
    return fixed;
}

} // namespace

PageEditorAids::PageEditorAids(PageEditorView &view)
    : QObject(&view)
    , m_view(view)
{
    // The font has to be set before applyLook at the end, which hands it to the view.
    m_font = installedOrFixed(view.font());
    // Styling keeps pace with what is shown; the rest of a large page is styled while idle.
    m_view.SendScintilla(Sci::SCI_SETIDLESTYLING, Sci::SC_IDLESTYLING_ALL);
    m_view.SendScintilla(Sci::SCI_INDICSETSTYLE, tagIndicator, Sci::INDIC_ROUNDBOX);
    m_view.SendScintilla(Sci::SCI_INDICSETALPHA, tagIndicator, 90);
    // Drawn under the text, so the box does not tint the letters.
    m_view.SendScintilla(Sci::SCI_INDICSETUNDER, tagIndicator, 1);
    m_view.markerDefine(QsciScintilla::RightTriangle, problemMarker);
    m_view.setMarginType(1, QsciScintilla::SymbolMargin);
    m_view.setMarginMarkerMask(1, 1 << problemMarker);
    // The problem margin has no width until setMarkedLines gets a line to mark.
    m_view.setMarginWidth(1, 0);
    m_view.setMarginMarkerMask(2, int(QsciScintilla::SC_MASK_FOLDERS));
    connect(&m_view, &QsciScintilla::linesChanged, this, &PageEditorAids::updateLineNumberWidth);
    connect(&m_view, &QsciScintillaBase::SCN_UPDATEUI, this, &PageEditorAids::onUpdateUi);
    connect(&m_view, &QsciScintillaBase::SCN_CHARADDED, this, &PageEditorAids::onCharAdded);
    m_view.installEventFilter(this);
    applyLook();
}

// The view lets go of the lexer in its own destructor, before this child and its lexer go.
PageEditorAids::~PageEditorAids() = default;

void PageEditorAids::setLanguage(PageLanguage language)
{
    if (language == m_language)
        return;
    m_language = language;
    // Needed even with colours switched off: the lexer then stays as it is, but the tag-pair marks
    // depend on m_language itself.
    applyLook();
}

void PageEditorAids::setOptions(const DisplayOptions &options)
{
    if (options == m_options)
        return;
    m_options = options;
    applyLook();
}

void PageEditorAids::setFont(const QFont &font)
{
    m_font = installedOrFixed(font);
    applyLook();
}

void PageEditorAids::applyLook()
{
    // While this is set, eventFilter ignores palette events, so none raised by the calls below can
    // re-enter applyColors halfway through.
    m_applying = true;
    // Colours switched off count as Plain, which means no lexer at all.
    const PageLanguage shown = m_options[DisplayAid::Colors] ? m_language : PageLanguage::Plain;
    if (shown == m_shown) {
        // The same lexer takes a new font or colours in place: no styling of the whole text.
        applyColors();
    } else {
        m_shown = shown;
        QsciLexer *lexer = nullptr;
        switch (shown) {
        case PageLanguage::Plain: break;
        case PageLanguage::Html: lexer = new PageStyler(PageLexer::Kind::Html, this); break;
        case PageLanguage::Css: lexer = new PageStyler(PageLexer::Kind::Css, this); break;
        case PageLanguage::JavaScript: lexer = new PageStyler(PageLexer::Kind::JavaScript, this); break;
        }
        // The engine styles the whole text again when a lexer is attached: each lexer is
        // dressed before it goes in, and a page gets its lexer before its text wherever it can.
        QsciLexer *old = m_lexer;
        // applyColors works on m_lexer, so the new lexer has to be in place here before it is
        // dressed.
        m_lexer = lexer;
        applyColors();
        m_view.setLexer(lexer);
        // The old lexer goes once the view has let go of it; deleted earlier, the view would still
        // be attached to it.
        delete old;
        // Detaching a lexer resets the engine's styles, so the plain font and colours set above
        // have to be applied again.
        if (!lexer)
            applyColors();
    }

    const bool numbers = m_options[DisplayAid::LineNumbers];
    m_view.setMarginType(0, QsciScintilla::NumberMargin);
    // No line count has -1 digits, so this defeats the early return in updateLineNumberWidth and
    // the width is measured afresh.
    m_digits = -1;
    if (numbers)
        updateLineNumberWidth();
    else
        m_view.setMarginWidth(0, 0);
    m_view.setCaretLineVisible(m_options[DisplayAid::CurrentLine]);
    m_view.setBraceMatching(m_options[DisplayAid::Brackets] ? QsciScintilla::SloppyBraceMatch
                                                            : QsciScintilla::NoBraceMatch);
    // Switched off, the engine stops moving its bracket marks but leaves the last ones drawn.
    if (!m_options[DisplayAid::Brackets]) {
        // Position -1 stands for no bracket.
        m_view.SendScintilla(Sci::SCI_BRACEHIGHLIGHT, -1L, -1L);
        m_view.SendScintilla(Sci::SCI_BRACEBADLIGHT, -1L);
    }
    // Fold levels come from the lexer, so this asks for the shown language: an HTML page with
    // colours off cannot fold.
    const bool folding = m_options[DisplayAid::Folding] && shown != PageLanguage::Plain;
    m_view.setFolding(folding ? QsciScintilla::BoxedTreeFoldStyle : QsciScintilla::NoFoldStyle, 2);
    // Lines folded earlier would stay hidden with no fold margin left to open them.
    if (!folding)
        m_view.SendScintilla(Sci::SCI_FOLDALL, Sci::SC_FOLDACTION_EXPAND);
    if (!m_options[DisplayAid::TagPairs] || m_language != PageLanguage::Html)
        clearTagPair();
    m_applying = false;
}

void PageEditorAids::applyColors()
{
    const QPalette pal = m_view.palette();
    const QColor paper = pal.color(QPalette::Base);
    const QColor text = pal.color(QPalette::Text);
    const bool dark = paper.lightnessF() < 0.5;
    if (m_lexer) {
        m_lexer->setDefaultFont(m_font);
        m_lexer->setFont(m_font, -1);
        m_lexer->setDefaultPaper(paper);
        m_lexer->setDefaultColor(text);
        for (int style = 0; style <= kLastStyle; ++style) {
            // The styler gives an empty description for numbers it has no style for.
            if (m_lexer->description(style).isEmpty())
                continue;
            m_lexer->setPaper(paper, style);
            // Starts from the lexer's default colour, not its present one, so repeated calls do
            // not pile up and a page going from dark to light gets its own colours back.
            m_lexer->setColor(readable(m_lexer->defaultColor(style), text, dark), style);
        }
    } else {
        // Without a lexer the view's own font and colours apply.
        m_view.setFont(m_font);
        m_view.setColor(text);
        m_view.setPaper(paper);
    }
    m_view.setMarginsFont(m_font);
    m_view.setMarginsBackgroundColor(pal.color(QPalette::Window));
    m_view.setMarginsForegroundColor(pal.color(QPalette::WindowText));
    m_view.setFoldMarginColors(pal.color(QPalette::Window), pal.color(QPalette::Window));
    m_view.setCaretForegroundColor(text);
    m_view.setCaretLineBackgroundColor(blend(paper, pal.color(QPalette::Highlight), dark ? 0.28 : 0.18));
    m_view.setMatchedBraceBackgroundColor(blend(paper, pal.color(QPalette::Highlight), 0.35));
    m_view.setMatchedBraceForegroundColor(text);
    m_view.setUnmatchedBraceForegroundColor(dark ? QColor(255, 110, 110) : QColor(190, 0, 0));
    m_view.SendScintilla(Sci::SCI_INDICSETFORE, tagIndicator, pal.color(QPalette::Highlight));
    m_view.setMarkerBackgroundColor(dark ? QColor(255, 150, 90) : QColor(200, 60, 0), problemMarker);
    // The margin font may have changed, and the same number of digits can then need another width.
    m_digits = -1;
    if (m_options[DisplayAid::LineNumbers])
        updateLineNumberWidth();
}

bool PageEditorAids::eventFilter(QObject *watched, QEvent *event)
{
    // Just looks on: the event still reaches the view. Colours alone depend on the palette, so the
    // lexer, margins and folding are left as they are.
    if (watched == &m_view && !m_applying
        && (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange))
        applyColors();
    return QObject::eventFilter(watched, event);
}

void PageEditorAids::updateLineNumberWidth()
{
    if (!m_options[DisplayAid::LineNumbers])
        return;
    // 120 lines have 3 digits and get the width of "9999"; 5 lines are treated as 2 digits and get
    // "999".
    const int digits = int(QString::number(m_view.lines()).size());
    if (digits == m_digits)
        return;
    m_digits = digits;
    // One digit to spare, so the margin does not move at every tenfold.
    m_view.setMarginWidth(0, QString(qMax(2, digits) + 1, QLatin1Char('9')));
}

void PageEditorAids::setMarkedLines(const QList<int> &lines)
{
    // The new list replaces the old one, so earlier marks go first.
    m_view.markerDeleteAll(problemMarker);
    for (int line : lines)
        m_view.markerAdd(line, problemMarker);
    m_view.setMarginWidth(1, lines.isEmpty() ? 0 : 14);
}

void PageEditorAids::onUpdateUi(int updated)
{
    // The engine is tuned to announce changes before they are made, so the line count is
    // read here, once the change is in.
    if (updated & Sci::SC_UPDATE_CONTENT)
        updateLineNumberWidth();
    // A caret move counts as a selection update, so the pair follows the caret without any edit.
    if (updated & (Sci::SC_UPDATE_SELECTION | Sci::SC_UPDATE_CONTENT))
        highlightTagPair();
}

void PageEditorAids::clearTagPair()
{
    // The end of an opening tag lies beyond its "<", so 0 cannot belong to a real pair and serves
    // as "none". This spares a sweep of the page at each caret move.
    if (m_pair[1] == 0)
        return;
    m_view.SendScintilla(Sci::SCI_SETINDICATORCURRENT, tagIndicator);
    // Clears the whole text rather than the stored ranges: the marks move with edits, the offsets
    // in m_pair do not.
    m_view.SendScintilla(Sci::SCI_INDICATORCLEARRANGE, 0UL, m_view.SendScintilla(Sci::SCI_GETLENGTH));
    for (qsizetype &p : m_pair)
        p = 0;
}

void PageEditorAids::highlightTagPair()
{
    clearTagPair();
    if (!m_options[DisplayAid::TagPairs] || m_language != PageLanguage::Html)
        return;
    const long pos = m_view.SendScintilla(Sci::SCI_GETCURRENTPOS);
    if (m_view.SendScintilla(Sci::SCI_GETSELECTIONEMPTY) == 0)
        return;
    // A window around the caret, read in place: no copy of the page.
    constexpr long reach = 256 * 1024;
    const long length = m_view.SendScintilla(Sci::SCI_GETLENGTH);
    // With the caret at 300000, the window starts at 300000 - 262144 = 37856.
    const long from = qMax(0L, pos - reach);
    const long to = qMin(length, pos + reach);
    // The pointer leads into the engine's own buffer and holds only until the text changes, so it
    // is used at once and not kept.
    const auto *data = reinterpret_cast<const char *>(m_view.SendScintilla(Sci::SCI_GETRANGEPOINTER, from, to - from));
    if (!data)
        return;
    const auto match = TypingHelp::matchTagPair(QByteArrayView(data, to - from), pos - from, reach);
    if (!match)
        return;
    // Offsets in the match count from the window's start: 100 in a window from 37856 is 37956 in
    // the page.
    m_pair[0] = match->openStart + from;
    m_pair[1] = match->openEnd + from;
    m_pair[2] = match->closeStart + from;
    m_pair[3] = match->closeEnd + from;
    m_view.SendScintilla(Sci::SCI_SETINDICATORCURRENT, tagIndicator);
    // The engine takes a start and a length here, not an end.
    m_view.SendScintilla(Sci::SCI_INDICATORFILLRANGE, m_pair[0], m_pair[1] - m_pair[0]);
    m_view.SendScintilla(Sci::SCI_INDICATORFILLRANGE, m_pair[2], m_pair[3] - m_pair[2]);
}

// Copies up to maxLength bytes that end at pos, fewer near the start of the page and none at
// position 0. The cut is by bytes, so the result can begin inside a tag or a multi-byte character.
QByteArray PageEditorAids::bytesBefore(long pos, long maxLength) const
{
    const long from = qMax(0L, pos - maxLength);
    if (pos <= from)
        return QByteArray();
    const auto *data = reinterpret_cast<const char *>(m_view.SendScintilla(Sci::SCI_GETRANGEPOINTER, from, pos - from));
    return data ? QByteArray(data, pos - from) : QByteArray();
}

void PageEditorAids::onCharAdded(int ch)
{
    // Comes before the language test, so new lines are indented in plain text and scripts too.
    if (ch == '\n') {
        indentNewLine();
        return;
    }
    if (m_language == PageLanguage::Plain || m_language == PageLanguage::JavaScript)
        return;
    if (ch == '/' && m_language == PageLanguage::Html) {
        closeElement();
        return;
    }
    // Letters, digits and "-" typed in HTML or CSS get this far; characters beyond ASCII open no
    // list.
    if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '-')
        offerCompletion();
}

// The line break is already in the text, so the line to copy from is the one above the caret. A
// line starting with a tab and two spaces passes on just those three bytes.
void PageEditorAids::indentNewLine()
{
    const long pos = m_view.SendScintilla(Sci::SCI_GETCURRENTPOS);
    const long line = m_view.SendScintilla(Sci::SCI_LINEFROMPOSITION, pos);
    if (line == 0)
        return;
    const long start = m_view.SendScintilla(Sci::SCI_POSITIONFROMLINE, line - 1);
    const long end = m_view.SendScintilla(Sci::SCI_GETLINEENDPOSITION, line - 1);
    QByteArray indent;
    for (long p = start; p < end; ++p) {
        const char c = char(m_view.SendScintilla(Sci::SCI_GETCHARAT, p));
        if (c != ' ' && c != '\t')
            break;
        indent += c;
    }
    if (!indent.isEmpty())
        m_view.SendScintilla(Sci::SCI_ADDTEXT, static_cast<unsigned long>(indent.size()), indent.constData());
}

void PageEditorAids::closeElement()
{
    const long pos = m_view.SendScintilla(Sci::SCI_GETCURRENTPOS);
    // The "/" just typed is at pos - 1, so a "<" has to be at pos - 2; the test on pos keeps that
    // from falling before the page's start.
    if (pos < 2 || m_view.SendScintilla(Sci::SCI_GETCHARAT, pos - 2) != '<')
        return;
    // In "<ul><li>a</" the caret is at 11 and the search gets the 9 bytes before the "<". If it
    // names li, "li>" is added and the text ends in "</li>".
    const QByteArray name = TypingHelp::nearestOpenElement(bytesBefore(pos - 2, 64 * 1024));
    if (name.isEmpty())
        return;
    // The closing tag as the element was opened, in its own letter case.
    const QByteArray text = name + '>';
    m_view.SendScintilla(Sci::SCI_ADDTEXT, static_cast<unsigned long>(text.size()), text.constData());
}

void PageEditorAids::offerCompletion()
{
    // An open list follows the typing by itself; showing it again at each letter would start it
    // over.
    if (m_view.SendScintilla(Sci::SCI_AUTOCACTIVE))
        return;
    const long pos = m_view.SendScintilla(Sci::SCI_GETCURRENTPOS);
    const TypingHelp::Completion c = TypingHelp::completionAt(bytesBefore(pos, 16 * 1024), m_language);
    const QStringList names = TypingHelp::completionNames(c.kind, c.prefix);
    // A single name as long as the prefix is already typed in full, so a list would add nothing.
    if (names.isEmpty() || (names.size() == 1 && names.first().size() == c.prefix.size()))
        return;
    m_view.SendScintilla(Sci::SCI_AUTOCSETIGNORECASE, 1UL);
    // Has to be the character the names are joined with below, and no name may contain it.
    m_view.SendScintilla(Sci::SCI_AUTOCSETSEPARATOR, static_cast<unsigned long>(' '));
    // The engine takes the names in the order given and searches them as sorted, so
    // completionNames has to return them in order.
    m_view.SendScintilla(Sci::SCI_AUTOCSETORDER, Sci::SC_ORDER_PRESORTED);
    const QByteArray list = names.join(QLatin1Char(' ')).toLatin1();
    // The first number says how much of the name already stands before the caret, so choosing an
    // entry completes it instead of repeating the prefix.
    m_view.SendScintilla(Sci::SCI_AUTOCSHOW, static_cast<unsigned long>(c.prefix.size()), list.constData());
}
