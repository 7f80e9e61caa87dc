/*
 * Wraps a Scintilla view as a page editor that speaks in character offsets and QStrings, while the
 * engine counts UTF-8 bytes. Offsets cross that border in toBytePos() and toCharPos(). QString
 * input has its line breaks turned into "\n" first; the UTF-8 loaders take their bytes as they
 * are. Whole-page loads mute the engine's change events and emit textChanged themselves, while
 * smaller edits run inside a ChangeScope. Language, display options, fonts and line marks are
 * handed on to m_aids.
 */
#include "shell/PageEditor.h"

#include "core/files/DocumentFile.h"
#include "shell/engine/PageEditorAids.h"
#include "shell/engine/PageAccessible.h"
#include "shell/engine/PageEditorView.h"

#include <Qsci/qscilexer.h>

#include <new>

namespace {
using Sci = QsciScintillaBase;
}

// The view is a child of the same parent as this object, not of this object, which is why the
// destructor has to deal with it. Its signals are passed on as the editor's own, so users connect
// here and not to the view.
PageEditor::PageEditor(QWidget *parent)
    : QObject(parent)
    , m_view(new PageEditorView(parent))
{
    connect(m_view, &QsciScintilla::textChanged, this, &PageEditor::changed);
    connect(m_view, &PageEditorView::keyDown, this, &PageEditor::keyDown);
    connect(m_view, &PageEditorView::mouseUp, this, &PageEditor::mouseUp);
    connect(m_view, &PageEditorView::dropped, this, &PageEditor::dropped);
    connect(m_view, &PageEditorView::dataChangedChanged, this, &PageEditor::dataChangedChanged);
    connect(m_view, &QsciScintilla::cursorPositionChanged, this, [this](int line, int index) { emit caretMoved(line, index); });
    m_font = m_view->font();
    m_aids = new PageEditorAids(*m_view);
}

PageEditor::~PageEditor()
{
    // The widget goes with its editor (and may already have gone with the parent).
    if (m_view) {
        // Cut off first, so that nothing the view emits while it is being deleted reaches this
        // half-destroyed object.
        m_view->disconnect(this);
        delete m_view;
    }
}

QWidget *PageEditor::widget() const
{
    return m_view;
}

QWidget *PageEditor::viewport() const
{
    return m_view->viewport();
}

// Both "\r\n" and a lone "\r" become one "\n": "a\r\nb\rc" gives "a\nb\nc". Text without any "\r"
// comes back as it is, without a second copy being built.
QString PageEditor::normalizeLineBreaks(const QString &text)
{
    if (!text.contains(QLatin1Char('\r')))
        return text;
    QString out;
    out.reserve(text.size());
    const int n = int(text.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r')) {
            out += QLatin1Char('\n');
            if (i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else {
            out += c;
        }
    }
    return out;
}

void PageEditor::setText(const QString &text)
{
    setUtf8Text(normalizeLineBreaks(text).toUtf8());
}

QString PageEditor::text() const
{
    return DocumentFile::textOf(utf8Text());
}

QByteArray PageEditor::utf8Text() const
{
    // The pointer leads into the engine's own buffer and holds only until the next change, so the
    // bytes are copied at once. Copying by length keeps text behind a NUL.
    const long length = m_view->SendScintilla(Sci::SCI_GETLENGTH);
    const auto *data = reinterpret_cast<const char *>(m_view->SendScintilla(Sci::SCI_GETCHARACTERPOINTER));
    return data ? QByteArray(data, length) : QByteArray();
}

bool PageEditor::setUtf8Text(const QByteArray &utf8)
{
    return setUtf8TextFrom(utf8.size(), [&](const Append &append) {
        append(utf8);
        return true;
    });
}

// Replaces the page with whatever fill appends, in one piece or many. The page ends up with
// everything or, when fill returns false or memory runs out, empty with false as the result.
// Capacity is only a hint for reserving room. The old undo history is gone either way, and the
// caret goes to the start.
bool PageEditor::setUtf8TextFrom(qint64 capacity, const std::function<bool(const Append &append)> &fill)
{
    const bool readOnly = m_view->isReadOnly();
    // The engine refuses changes to a read-only page, loading included; the former state is put
    // back at the end.
    m_view->setReadOnly(false);
    // Neither an undo record nor a change notification carrying the whole text: each
    // would be one more copy of a large page (the notification even a UTF-16 one).
    const long mask = m_view->SendScintilla(Sci::SCI_GETMODEVENTMASK);
    m_view->SendScintilla(Sci::SCI_SETMODEVENTMASK, 0UL);
    m_view->SendScintilla(Sci::SCI_SETUNDOCOLLECTION, 0UL);
    bool filled = false;
    m_view->setTextWithoutIndex([&] {
        m_view->SendScintilla(Sci::SCI_CLEARALL);
        // The engine lets its own std::bad_alloc through when a page is larger than the room
        // it can get: that is a page not opened, never a part of its file in a page.
        try {
            // Room for it all at once, and a little for the first keys typed: growing in steps
            // would copy a large page each time.
            m_view->SendScintilla(Sci::SCI_ALLOCATE, static_cast<unsigned long>(qMax<qint64>(0, capacity) + 4096));
            // The bytes are appended raw, so a piece may end in the middle of a multi-byte
            // character as long as the next one continues it.
            filled = fill([this](QByteArrayView piece) {
                m_view->SendScintilla(Sci::SCI_APPENDTEXT, static_cast<unsigned long>(piece.size()), piece.data());
            });
        } catch (const std::bad_alloc &) {
            filled = false;
        }
        if (!filled)
            m_view->SendScintilla(Sci::SCI_CLEARALL);
    });
    // Recording is switched on again only after the fill, and the buffer is emptied with it: older
    // undo steps refer to positions in text that no longer exists.
    m_view->SendScintilla(Sci::SCI_SETUNDOCOLLECTION, 1UL);
    m_view->SendScintilla(Sci::SCI_EMPTYUNDOBUFFER);
    m_view->SendScintilla(Sci::SCI_SETMODEVENTMASK, static_cast<unsigned long>(mask));
    m_view->SendScintilla(Sci::SCI_GOTOPOS, 0UL);
    m_view->setReadOnly(readOnly);
    // With the change events muted, the aids have to be told directly.
    m_aids->textReplaced();
    // Setting the text counts as a change, also an empty one.
    emit m_view->textChanged();
    return filled;
}

// Goes through the selection like a normal edit. The outer undo action also takes in the one
// setSelText() opens for text with a NUL, so a single undo brings the old page back.
void PageEditor::replaceWholeText(const QString &text)
{
    PageEditorView::ChangeScope announce(*m_view);
    m_view->beginUndoAction();
    m_view->selectAll(true);
    setSelText(text);
    m_view->endUndoAction();
}

// Unlike setUtf8TextFrom(), this leaves undo recording on, so the former text can be brought back
// in one step. Line breaks are not normalised here; the caller passes the bytes as the page shall
// hold them.
void PageEditor::replaceAllUndoable(const QByteArray &utf8)
{
    const bool readOnly = m_view->isReadOnly();
    m_view->setReadOnly(false);
    const long mask = m_view->SendScintilla(Sci::SCI_GETMODEVENTMASK);
    m_view->SendScintilla(Sci::SCI_SETMODEVENTMASK, 0UL);
    m_view->SendScintilla(Sci::SCI_BEGINUNDOACTION);
    m_view->setTextWithoutIndex([&] {
        // The target range works without touching the selection, and the replacement goes in by
        // its length, so a NUL does not cut it short.
        m_view->SendScintilla(Sci::SCI_SETTARGETRANGE, 0UL, m_view->SendScintilla(Sci::SCI_GETLENGTH));
        m_view->SendScintilla(Sci::SCI_REPLACETARGET, static_cast<unsigned long>(utf8.size()), utf8.constData());
    });
    m_view->SendScintilla(Sci::SCI_ENDUNDOACTION);
    m_view->SendScintilla(Sci::SCI_SETMODEVENTMASK, static_cast<unsigned long>(mask));
    m_view->SendScintilla(Sci::SCI_GOTOPOS, 0UL);
    m_view->setReadOnly(readOnly);
    emit m_view->textChanged();
}

// In characters, not bytes. find() hands QString indexes to select(), so these offsets must count
// the way QString does.
int PageEditor::textLength() const
{
    return PageAccessible::characterCount(m_view);
}

QString PageEditor::textRange(int start, int length) const
{
    const int total = textLength();
    // Out-of-range input is clamped, not refused: in a page of 10 characters, start 8 with length
    // 5 gives 8 to 10. A negative start becomes 0 and the length then counts from there.
    start = qBound(0, start, total);
    const int end = qBound(start, start + qMax(0, length), total);
    // From the engine's bytes by length: its own copy stops at a NUL.
    const int from = toBytePos(start);
    const int to = toBytePos(end);
    if (to <= from)
        return QString();
    const auto *data =
        reinterpret_cast<const char *>(m_view->SendScintilla(Sci::SCI_GETRANGEPOINTER, from, to - from));
    return DocumentFile::textOf(QByteArray(data, to - from));
}

int PageEditor::toCharPos(int bytePos) const
{
    return PageAccessible::offsetOf(m_view, bytePos);
}

int PageEditor::toBytePos(int charPos) const
{
    return int(PageAccessible::positionOf(m_view, charPos));
}

int PageEditor::selStart() const
{
    return toCharPos(int(m_view->SendScintilla(Sci::SCI_GETSELECTIONSTART)));
}

int PageEditor::selLength() const
{
    const long start = m_view->SendScintilla(Sci::SCI_GETSELECTIONSTART);
    const long end = m_view->SendScintilla(Sci::SCI_GETSELECTIONEND);
    // The ends are converted before subtracting, since a byte count would be too large: a selected
    // "né" is 3 bytes but 2 characters.
    return toCharPos(int(end)) - toCharPos(int(start));
}

// Collapses the selection to a caret at pos. To select a range in two steps, set the start first
// and the length after it.
void PageEditor::setSelStart(int pos)
{
    const int b = toBytePos(qBound(0, pos, textLength()));
    m_view->SendScintilla(Sci::SCI_SETSEL, b, b);
}

void PageEditor::setSelLength(int length)
{
    select(selStart(), length);
}

void PageEditor::select(int start, int length)
{
    const int total = textLength();
    start = qBound(0, start, total);
    const int end = qBound(start, start + qMax(0, length), total);
    const long from = toBytePos(start), to = toBytePos(end);
    // A selection hidden in a folded part (a match of Find or Replace) opens that part.
    for (const long at : {from, to})
        m_view->SendScintilla(Sci::SCI_ENSUREVISIBLE, m_view->SendScintilla(Sci::SCI_LINEFROMPOSITION, at));
    // The anchor goes to the start and the caret to the end, and the engine scrolls the caret into
    // view.
    m_view->SendScintilla(Sci::SCI_SETSEL, from, to);
}

QString PageEditor::selText() const
{
    // A rectangular selection is a block out of several lines, not one run of bytes, so the range
    // read below would take in text beside it.
    if (m_view->SendScintilla(Sci::SCI_SELECTIONISRECTANGLE))
        return m_view->selectedText();
    // Straight from the engine's bytes: its own copy shows a NUL as a blank.
    const long start = m_view->SendScintilla(Sci::SCI_GETSELECTIONSTART);
    const long length = m_view->SendScintilla(Sci::SCI_GETSELECTIONEND) - start;
    if (length <= 0)
        return QString();
    const auto *data = reinterpret_cast<const char *>(m_view->SendScintilla(Sci::SCI_GETRANGEPOINTER, start, length));
    return DocumentFile::textOf(QByteArray(data, length));
}

void PageEditor::setSelText(const QString &text)
{
    PageEditorView::ChangeScope announce(*m_view);
    const QString normal = normalizeLineBreaks(text);
    if (!normal.contains(QChar(0))) {
        m_view->replaceSelectedText(normal);
        return;
    }
    // The engine's replace stops at a NUL; text with one goes in by its length.
    const QByteArray bytes = normal.toUtf8();
    m_view->beginUndoAction();
    // Emptying the selection first leaves the caret where it stood, and SCI_ADDTEXT inserts there.
    // The undo action joins both calls into one step.
    m_view->SendScintilla(Sci::SCI_REPLACESEL, "");
    m_view->SendScintilla(Sci::SCI_ADDTEXT, static_cast<unsigned long>(bytes.size()), bytes.constData());
    m_view->endUndoAction();
}

// Deletes run when it stands directly before the selection, and tells whether it did. With a run
// of 2 bytes and a selection starting at byte 10, bytes 8 and 9 are compared, exactly and with
// case. After a removal the selection is gone and the caret stands where run began.
bool PageEditor::removeRunBeforeSelection(const QString &run)
{
    PageEditorView::ChangeScope announce(*m_view);
    const QByteArray bytes = run.toUtf8();
    const long start = m_view->SendScintilla(Sci::SCI_GETSELECTIONSTART);
    const long from = start - bytes.size();
    // A run longer than the text before the selection cannot match: start 1 and 4 bytes would give
    // -3.
    if (bytes.isEmpty() || from < 0)
        return false;
    const auto *data =
        reinterpret_cast<const char *>(m_view->SendScintilla(Sci::SCI_GETRANGEPOINTER, from, bytes.size()));
    // fromRawData() compares in place without a copy; this is fine as the page changes only
    // afterwards.
    if (!data || QByteArray::fromRawData(data, bytes.size()) != bytes)
        return false;
    m_view->SendScintilla(Sci::SCI_SETSEL, from, start);
    m_view->SendScintilla(Sci::SCI_REPLACESEL, "");
    return true;
}

int PageEditor::selStartLine() const
{
    return int(m_view->SendScintilla(Sci::SCI_LINEFROMPOSITION, m_view->SendScintilla(Sci::SCI_GETSELECTIONSTART)));
}

// The caret can be at either end of a selection, so this may differ from selStartLine(). Both
// count document lines from 0, not the rows of a wrapped line.
int PageEditor::caretLine() const
{
    return int(m_view->SendScintilla(Sci::SCI_LINEFROMPOSITION, m_view->SendScintilla(Sci::SCI_GETCURRENTPOS)));
}

// Counts characters from the line's start, from 0; a tab is one character however wide it is
// drawn.
int PageEditor::caretColumn() const
{
    int line = 0, index = 0;
    m_view->getCursorPosition(&line, &index);
    return index;
}

void PageEditor::setTopBar(QWidget *bar)
{
    m_view->setTopBar(bar);
}

bool PageEditor::dataChanged() const
{
    return m_view->dataChanged();
}

void PageEditor::setDataChanged(bool changed)
{
    m_view->setDataChanged(changed);
}

bool PageEditor::isReadOnly() const
{
    return m_view->isReadOnly();
}

void PageEditor::setReadOnly(bool readOnly)
{
    m_view->setReadOnly(readOnly);
}

void PageEditor::setRightMargin(int margin)
{
    m_rightMargin = margin;
    // Only the value 1 turns word wrap on; 0 or 500 both switch it off, though m_rightMargin keeps
    // the number given.
    m_view->setWrapMode(margin == 1 ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
}

bool PageEditor::wordWrap() const
{
    return m_view->wrapMode() != QsciScintilla::WrapNone;
}

QFont PageEditor::font() const
{
    return m_font;
}

void PageEditor::setFont(const QFont &font)
{
    m_font = font;
    // Every style of the text takes the font, not only the widget.
    m_aids->setFont(font);
}

// Read from the engine's style 0, so it tells what the text is set to and not what m_font asks
// for.
int PageEditor::textPointSize() const
{
    return int(m_view->SendScintilla(Sci::SCI_STYLEGETSIZE, 0UL));
}

void PageEditor::setFocus()
{
    m_view->setFocus();
}

bool PageEditor::hasFocus() const
{
    return m_view->hasFocus();
}

int PageEditor::getLineFromChar(int pos) const
{
    return int(m_view->SendScintilla(Sci::SCI_LINEFROMPOSITION, toBytePos(pos)));
}

// The width is the distance to the next character: x 40 and 48 give 8. On a line break the next
// position lies on another line, where its x says nothing about this one, so x is used twice and
// qMax() makes the width 1.
QRect PageEditor::characterRect(int pos) const
{
    const long at = toBytePos(qBound(0, pos, textLength()));
    const long next = m_view->SendScintilla(Sci::SCI_POSITIONAFTER, at);
    const int x = int(m_view->SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL, at));
    const int y = int(m_view->SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0UL, at));
    const long line = m_view->SendScintilla(Sci::SCI_LINEFROMPOSITION, at);
    const int height = int(m_view->SendScintilla(Sci::SCI_TEXTHEIGHT, line));
    // A line break and the end of the text count as one pixel wide.
    const int nextX = next > at && m_view->SendScintilla(Sci::SCI_LINEFROMPOSITION, next) == line
        ? int(m_view->SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL, next))
        : x;
    return QRect(x, y, qMax(1, nextX - x), height);
}

// Returns the offset of the first match from start on, or -1, and selects it unless
// FindNoHighlight is set. A negative end means the end of the text. Each call builds the whole
// text as a QString, which costs on a large page.
int PageEditor::find(const QString &what, int start, int end, int options)
{
    if (what.isEmpty())
        return -1;
    const QString all = text();
    const Qt::CaseSensitivity cs = (options & FindMatchCase) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const int limit = end < 0 ? int(all.size()) : qMin(end, int(all.size()));
    int at = int(all.indexOf(what, qMax(0, start), cs));
    while (at >= 0 && (options & FindWholeWord)) {
        // A word ends at anything but a letter or digit, so "_" counts as a border. In "cat concat
        // cat" a search for the whole word "cat" from 1 rejects 7, where "n" stands before it, and
        // finds 11.
        const bool leftOk = at == 0 || !all.at(at - 1).isLetterOrNumber();
        const int after = at + int(what.size());
        const bool rightOk = after >= all.size() || !all.at(after).isLetterOrNumber();
        if (leftOk && rightOk)
            break;
        at = int(all.indexOf(what, at + 1, cs));
    }
    // The match must lie wholly before the limit: one of 3 characters at 11 ends at 14 and does
    // not count with an end of 12.
    if (at < 0 || at + what.size() > limit)
        return -1;
    if (!(options & FindNoHighlight))
        select(at, int(what.size()));
    return at;
}

bool PageEditor::canUndo() const
{
    return m_view->isUndoAvailable();
}

void PageEditor::undo()
{
    PageEditorView::ChangeScope announce(*m_view);
    m_view->undo();
}

bool PageEditor::canRedo() const
{
    return m_view->isRedoAvailable();
}

void PageEditor::redo()
{
    PageEditorView::ChangeScope announce(*m_view);
    m_view->redo();
}

void PageEditor::clearUndo()
{
    m_view->SendScintilla(Sci::SCI_EMPTYUNDOBUFFER);
}

int PageEditor::lineCount() const
{
    return int(m_view->SendScintilla(Sci::SCI_GETLINECOUNT));
}

int PageEditor::lineIndex(int line) const
{
    return toCharPos(int(m_view->SendScintilla(Sci::SCI_POSITIONFROMLINE, line)));
}

// Takes a character offset anywhere in the line, not a line number. The line break is not counted.
int PageEditor::lineLength(int offset) const
{
    const long line = m_view->SendScintilla(Sci::SCI_LINEFROMPOSITION, toBytePos(offset));
    const long start = m_view->SendScintilla(Sci::SCI_POSITIONFROMLINE, line);
    const long end = m_view->SendScintilla(Sci::SCI_GETLINEENDPOSITION, line);
    return toCharPos(int(end)) - toCharPos(int(start));
}

QString PageEditor::getLine(int line) const
{
    if (line < 0 || line >= lineCount())
        return QString();
    QString s = m_view->text(line);
    // The view gives the line with its break; the last line has none, hence the test.
    if (s.endsWith(QLatin1Char('\n')))
        s.chop(1);
    return s;
}

PageLanguage PageEditor::language() const
{
    return m_aids->language();
}

void PageEditor::setLanguage(PageLanguage language)
{
    m_aids->setLanguage(language);
}

DisplayOptions PageEditor::displayOptions() const
{
    return m_aids->options();
}

void PageEditor::setDisplayOptions(const DisplayOptions &options)
{
    m_aids->setOptions(options);
}

// Puts open and close around the selection as one undo step. With "<b>" and "</b>" at 10 and
// nothing selected, the caret lands at 13, between the tags; with "word" selected it lands at 21,
// behind the closing tag.
void PageEditor::wrapSelection(const QString &open, const QString &close)
{
    PageEditorView::ChangeScope announce(*m_view);
    // Normalised before their sizes are used, or a "\r\n" would put the caret one character too
    // far.
    const QString before = normalizeLineBreaks(open);
    const QString after = normalizeLineBreaks(close);
    const int start = selStart();
    const QString selected = selText();
    m_view->beginUndoAction();
    setSelText(before + selected + after);
    setSelStart(selected.isEmpty() ? start + int(before.size()) : start + int((before + selected + after).size()));
    m_view->endUndoAction();
}

// Line and column count from 0 and are clamped: column 99 in a line of 5 characters goes to its
// end. The line is unfolded before scrolling, so the caret is not left in a hidden part.
void PageEditor::goTo(int line, int column)
{
    line = qBound(0, line, lineCount() - 1);
    const int start = lineIndex(line);
    setSelStart(start + qBound(0, column, lineLength(start)));
    m_view->ensureLineVisible(line);
    m_view->SendScintilla(Sci::SCI_SCROLLCARET);
}

void PageEditor::setMarkedLines(const QList<int> &lines)
{
    m_aids->setMarkedLines(lines);
}

QList<int> PageEditor::markedLines() const
{
    QList<int> lines;
    // SCI_MARKERNEXT takes a set of markers as bits, not a marker number. It returns -1 when no
    // marked line is left, and each search starts one line further on so as not to find the same
    // line again.
    const unsigned long mask = 1UL << PageEditorAids::problemMarker;
    for (long line = m_view->SendScintilla(Sci::SCI_MARKERNEXT, 0L, mask); line >= 0;
         line = m_view->SendScintilla(Sci::SCI_MARKERNEXT, line + 1, mask))
        lines.append(int(line));
    return lines;
}

QPair<int, int> PageEditor::highlightedTagPair() const
{
    // Equal starts mean that no pair is highlighted.
    if (m_aids->tagPairOpenStart() == m_aids->tagPairCloseStart())
        return {-1, -1};
    return {toCharPos(int(m_aids->tagPairOpenStart())), toCharPos(int(m_aids->tagPairCloseStart()))};
}

bool PageEditor::completionListShown() const
{
    return m_view->SendScintilla(Sci::SCI_AUTOCACTIVE) != 0;
}

bool PageEditor::isFoldPoint(int line) const
{
    // The fold level holds the depth and flags in one number; this bit marks a line that can be
    // folded.
    return m_view->SendScintilla(Sci::SCI_GETFOLDLEVEL, line) & Sci::SC_FOLDLEVELHEADERFLAG;
}

// The engine keeps red in the lowest byte, so 0xc08040 is red 64, green 128 and blue 192. The
// style is only up to date where the text has been styled; styleAll() sees to that.
QColor PageEditor::colorAt(int pos) const
{
    const long style = m_view->SendScintilla(Sci::SCI_GETSTYLEAT, toBytePos(pos));
    const long rgb = m_view->SendScintilla(Sci::SCI_STYLEGETFORE, style);
    return QColor(int(rgb & 0xff), int((rgb >> 8) & 0xff), int((rgb >> 16) & 0xff));
}

QString PageEditor::styleNameAt(int pos) const
{
    const QsciLexer *lexer = m_view->lexer();
    return lexer ? lexer->description(int(m_view->SendScintilla(Sci::SCI_GETSTYLEAT, toBytePos(pos)))) : QString();
}

void PageEditor::foldAll()
{
    m_view->SendScintilla(Sci::SCI_FOLDALL, Sci::SC_FOLDACTION_CONTRACT);
}

// False for a line inside a closed fold; a line merely scrolled out of sight still counts as
// shown.
bool PageEditor::lineShown(int line) const
{
    return m_view->SendScintilla(Sci::SCI_GETLINEVISIBLE, line) != 0;
}

QColor PageEditor::paperColor() const
{
    const long rgb = m_view->SendScintilla(Sci::SCI_STYLEGETBACK, 0UL);
    return QColor(int(rgb & 0xff), int((rgb >> 8) & 0xff), int((rgb >> 16) & 0xff));
}

void PageEditor::styleAll()
{
    // The -1 stands for the end of the text. Otherwise the engine styles only as far as it needs
    // for painting.
    m_view->SendScintilla(Sci::SCI_COLOURISE, 0L, -1L);
}

bool PageEditor::fullyStyled() const
{
    return m_view->SendScintilla(Sci::SCI_GETENDSTYLED) >= m_view->SendScintilla(Sci::SCI_GETLENGTH);
}

int PageEditor::lineNumberMarginWidth() const
{
    return m_view->marginWidth(0);
}

bool PageEditor::currentLineShown() const
{
    return m_view->SendScintilla(Sci::SCI_GETCARETLINEVISIBLE) != 0;
}

// The family the engine holds for style 0, which can be checked against the one asked for in
// font().
QString PageEditor::drawnFamily() const
{
    char face[256] = {};
    m_view->SendScintilla(Sci::SCI_STYLEGETFONT, 0UL, face);
    return QString::fromUtf8(face);
}
