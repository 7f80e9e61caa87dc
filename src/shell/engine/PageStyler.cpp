#include "shell/engine/PageStyler.h"

#include <Qsci/qsciscintilla.h>

#include <QColor>

namespace {
using Sci = QsciScintillaBase;
using namespace PageLexer;

struct StyleLook
{
    const char *name;
    QRgb color;
};

// The colours on a light page; the page editor moves each to where it reads on the page's own
// background. Near-black means "the text's colour".
const StyleLook kLooks[StyleCount] = {
    {"Text", 0x000000},
    {"Tag", 0x000080},
    {"Unknown tag", 0xcc0000},
    {"Attribute", 0x008080},
    {"Unknown attribute", 0xc03070},
    {"Attribute value", 0x7f007f},
    {"Entity", 0x800080},
    {"Comment", 0x3f7f3f},
    {"Declaration", 0x0050a0},
    {"Server code", 0x7f3f00},
    {"CSS", 0x000000},
    {"CSS selector", 0x800000},
    {"CSS class or id", 0xa05000},
    {"CSS pseudo-class", 0x007030},
    {"CSS at-rule", 0x7f007f},
    {"CSS property", 0x0040b0},
    {"CSS unknown property", 0xcc0000},
    {"CSS value", 0x000000},
    {"CSS number", 0x007f7f},
    {"CSS string", 0x7f007f},
    {"CSS comment", 0x3f7f3f},
    {"CSS important", 0xcc0000},
    {"JavaScript", 0x000000},
    {"JavaScript keyword", 0x0000c8},
    {"JavaScript number", 0x007f7f},
    {"JavaScript string", 0x7f007f},
    {"JavaScript template", 0x8a5a00},
    {"JavaScript regular expression", 0x3f6f00},
    {"JavaScript comment", 0x3f7f3f},
    {"JavaScript operator", 0x000000},
};

} // namespace

PageStyler::PageStyler(PageLexer::Kind kind, QObject *parent)
    : QsciLexerCustom(parent)
    , m_kind(kind)
{
}

const char *PageStyler::language() const
{
    return m_kind == Kind::Css ? "CSS" : m_kind == Kind::JavaScript ? "JavaScript" : "HTML";
}

QString PageStyler::description(int style) const
{
    return style >= 0 && style < StyleCount ? QString::fromLatin1(kLooks[style].name) : QString();
}

QColor PageStyler::defaultColor(int style) const
{
    return style >= 0 && style < StyleCount ? QColor(kLooks[style].color) : QsciLexerCustom::defaultColor(style);
}

void PageStyler::styleText(int start, int end)
{
    QsciScintilla *view = editor();
    if (!view || end <= start)
        return;
    const long length = view->SendScintilla(Sci::SCI_GETLENGTH);
    // From the last line that keeps its state (see stylePiece) before the one asked for.
    long line = view->SendScintilla(Sci::SCI_LINEFROMPOSITION, start);
    line -= line % kStateEvery;
    long from = view->SendScintilla(Sci::SCI_POSITIONFROMLINE, line);
    int state = line > 0 ? int(view->SendScintilla(Sci::SCI_GETLINESTATE, line - 1)) : startState(m_kind);
    // Whole lines only, a line's state being the one at its end; in pieces of about a
    // quarter MiB, so the styles of a large page are never held twice.
    const long lastLine = view->SendScintilla(Sci::SCI_LINEFROMPOSITION, qMax(long(end) - 1, from));
    const long goal = qMin(length, long(view->SendScintilla(Sci::SCI_POSITIONFROMLINE, lastLine + 1)));
    constexpr long piece = 256 * 1024;
    // The line states and fold levels would each raise a change notification per line.
    const long mask = view->SendScintilla(Sci::SCI_GETMODEVENTMASK);
    view->SendScintilla(Sci::SCI_SETMODEVENTMASK, 0UL);
    // Outside a paint (styling while idle) the engine asks for a repaint at every line's
    // state and fold level; over many lines one repaint when the run is done does (a few
    // lines, as after a key, keep the engine's repaint of only what changed).
    QWidget *viewport = view->viewport();
    const bool holdRepaints = goal - from > 64 * 1024 && !viewport->paintingActive() && viewport->updatesEnabled();
    if (holdRepaints)
        viewport->setUpdatesEnabled(false);
    while (from < goal) {
        const long pieceLine = view->SendScintilla(Sci::SCI_LINEFROMPOSITION, qMin(goal, from + piece) - 1);
        const long to = qMin(goal, long(view->SendScintilla(Sci::SCI_POSITIONFROMLINE, pieceLine + 1)));
        state = stylePiece(line, from, to, state);
        line = pieceLine + 1;
        from = to;
    }
    if (holdRepaints)
        viewport->setUpdatesEnabled(true);
    view->SendScintilla(Sci::SCI_SETMODEVENTMASK, static_cast<unsigned long>(mask));
}

int PageStyler::stylePiece(long firstLine, long from, long to, int state)
{
    QsciScintilla *view = editor();
    const auto *text = reinterpret_cast<const char *>(view->SendScintilla(Sci::SCI_GETRANGEPOINTER, from, to - from));
    if (!text)
        return state;
    m_styles.resize(to - from);
    const QList<Line> lines = PageLexer::style(QByteArrayView(text, to - from), state, m_styles.data());
    view->SendScintilla(Sci::SCI_STARTSTYLING, from);
    view->SendScintilla(Sci::SCI_SETSTYLINGEX, static_cast<unsigned long>(to - from), m_styles.constData());
    int depthBefore = foldDepth(state);
    for (qsizetype k = 0; k < lines.size(); ++k) {
        const Line &line = lines.at(k);
        const long number = firstLine + long(k);
        // Every line's state would cost the engine as much as its styles: one line in
        // kStateEvery keeps it, and styling starts again from there.
        if (number % kStateEvery == kStateEvery - 1)
            view->SendScintilla(Sci::SCI_SETLINESTATE, number, long(line.endState));
        // A line that closes and opens again ("} else {") heads a part of its own.
        const int use = line.depthMin < depthBefore && line.depthEnd > line.depthMin ? line.depthMin : depthBefore;
        int level = Sci::SC_FOLDLEVELBASE + use;
        if (line.depthEnd > use)
            level |= Sci::SC_FOLDLEVELHEADERFLAG;
        view->SendScintilla(Sci::SCI_SETFOLDLEVEL, number, long(level));
        depthBefore = line.depthEnd;
    }
    if (m_styles.size() > 1024 * 1024)
        m_styles = QByteArray();
    return lines.isEmpty() ? state : lines.last().endState;
}
