/*
 * Presents an editing engine to assistive tools as editable text and tells them what changes in
 * it. Attaching an engine marks it for the accessibility factory and gives it a reporter, which
 * queues edits as they are announced and sends them before the caret and selection that follow
 * from them. The engine counts in UTF-8 bytes and the tools in UTF-16 units, so offsets pass
 * through offsetOf and positionOf, which look up the line in the engine's index and count only
 * inside that line. The first conversion builds that index, and it stays until dropIndex releases
 * it.
 */
#include "shell/engine/PageAccessible.h"

#include "shell/BusyCursor.h"

#include <Qsci/qsciscintillabase.h>

#include <QAccessible>
#include <QFontInfo>
#include <QPointer>
#include <QTextBoundaryFinder>
#include <QTimer>

#include <optional>
#include <vector>

namespace {

using Sci = QsciScintillaBase;

// Name of the dynamic property that marks an engine as attached: attach sets it, and factory
// answers only for widgets that carry it.
constexpr const char *kAttached = "pelmoraPageAccessible";

// Takes a const engine and numeric arguments only; calls that pass a text pointer use
// SendScintilla directly.
long send(const Sci *e, unsigned int msg, unsigned long w = 0, long l = 0)
{
    return e->SendScintilla(msg, w, l);
}

// The range is in bytes, end excluded; an empty or reversed range gives a null string.
QString bytesText(const Sci *e, long start, long end)
{
    if (end <= start)
        return QString();
    // The pointer leads into the engine's own buffer and holds only until the text changes, so the
    // bytes are copied into a QString at once.
    const auto *data = reinterpret_cast<const char *>(send(e, Sci::SCI_GETRANGEPOINTER, start, end - start));
    // By length: a NUL inside the text stays a NUL.
    return data ? QString::fromUtf8(data, end - start) : QString();
}

QAccessibleInterface *factory(const QString &, QObject *object)
{
    // Asked first with the most derived class name, so this answer wins over the engine's own.
    if (object && object->isWidgetType() && object->property(kAttached).toBool())
        if (auto *engine = qobject_cast<Sci *>(object))
            return new PageAccessible(engine);
    // Null leaves the object to the other factories and to Qt's own lookup.
    return nullptr;
}

// Reports edits, caret moves and selections of one engine while an assistive tool listens.
// The engine announces each edit just before making it; the report goes out once control is
// back in the event loop (or at the next interface update), after the edit, in order.
class ChangeReporter : public QObject
{
public:
    // The engine is also the parent, so the reporter is destroyed with it and a queued flush
    // cannot outlive either.
    explicit ChangeReporter(Sci *engine)
        : QObject(engine)
        , m_engine(engine)
    {
        connect(engine, &Sci::SCN_MODIFIED, this,
                [this](int position, int type, const char *text, int length, int, int, int, int, int, int) {
                    onModified(position, type, text, length);
                });
        connect(engine, &Sci::SCN_UPDATEUI, this, [this](int) { onUpdated(); });
    }

private:
    // One queued edit. The offset is in UTF-16 units and counts in the text as it stood just
    // before this edit, so a list of edits only makes sense when replayed in order.
    struct Edit
    {
        bool insert;
        int offset;
        QString text;
    };

    // The notice before an insertion comes without its text: it is read once the insertion is
    // done, at the next notice or report, before anything else can change the page.
    void readInsertedText()
    {
        // The insertion still waiting for its text is the last entry, because onModified calls
        // this before it appends another. For 3 bytes announced at byte 10, bytes 10 to 13 are
        // read here once they are in the page.
        if (m_insertLength > 0 && !m_pending.empty())
            m_pending.back().text = bytesText(m_engine, m_insertAt, m_insertAt + m_insertLength);
        // Zero means that no insertion is waiting for its text.
        m_insertLength = 0;
    }

    // Runs before the text changes, so offsets and removed text are taken from the page as it was.
    void onModified(int position, int type, const char *text, int length)
    {
        if (!(type & (Sci::SC_MOD_BEFOREINSERT | Sci::SC_MOD_BEFOREDELETE)))
            return;
        // Comes before the early return and before anything is appended: the previous insertion is
        // done by now, but the edit being announced could move or remove its bytes.
        readInsertedText();
        // With no tool listening nothing is queued and offsetOf is not reached, so plain typing
        // never causes the index to be built.
        if (!QAccessible::isActive() || length <= 0)
            return;
        if (type & Sci::SC_MOD_BEFOREINSERT) {
            m_pending.push_back({true, PageAccessible::offsetOf(m_engine, position),
                                 text ? QString::fromUtf8(text, length) : QString()});
            // Without text from the engine the entry is queued empty, and its byte range is
            // remembered for readInsertedText.
            if (!text) {
                m_insertAt = position;
                m_insertLength = length;
            }
        } else {
            // Text about to be deleted has to be copied now; by the time of the report it is gone.
            m_pending.push_back({false, PageAccessible::offsetOf(m_engine, position),
                                 bytesText(m_engine, position, position + length)});
        }
        // One timer serves all edits of a batch. If onUpdated flushes first, the timer later finds
        // an empty list and sends nothing.
        if (!m_flushQueued) {
            m_flushQueued = true;
            QTimer::singleShot(0, this, [this] { flush(); });
        }
    }

    void flush()
    {
        // Must come before the swap, since it fills in the last entry of m_pending.
        readInsertedText();
        m_flushQueued = false;
        std::vector<Edit> edits;
        // The list is taken out before any event is sent, so an edit announced during the sending
        // goes into a fresh list and not into the one being walked.
        edits.swap(m_pending);
        for (const Edit &edit : edits) {
            if (edit.insert) {
                QAccessibleTextInsertEvent ev(m_engine, edit.offset, edit.text);
                QAccessible::updateAccessibility(&ev);
            } else {
                QAccessibleTextRemoveEvent ev(m_engine, edit.offset, edit.text);
                QAccessible::updateAccessibility(&ev);
            }
        }
    }

    // Sends the queued edits first, then selection and caret, because the new offsets refer to the
    // text after those edits.
    void onUpdated()
    {
        if (!QAccessible::isActive())
            return;
        flush();
        const int caret = PageAccessible::offsetOf(m_engine, send(m_engine, Sci::SCI_GETCURRENTPOS));
        const long s = send(m_engine, Sci::SCI_GETSELECTIONSTART);
        const long e = send(m_engine, Sci::SCI_GETSELECTIONEND);
        // An empty selection counts as standing at the caret, which saves two conversions and lets
        // a plain caret move be told from a selection.
        const int selStart = s == e ? caret : PageAccessible::offsetOf(m_engine, s);
        const int selEnd = s == e ? caret : PageAccessible::offsetOf(m_engine, e);
        if (selStart != m_selStart || selEnd != m_selEnd) {
            // A selection event is sent only if there was a selection or there is one now. At the
            // first update with the caret at 5, -1/-1 becomes 5/5 and only the caret event goes
            // out; when 3 to 7 collapses to 9, the event 9/9 tells the tool that the selection is
            // gone.
            const bool wasOrIsSelection = m_selStart != m_selEnd || selStart != selEnd;
            m_selStart = selStart;
            m_selEnd = selEnd;
            if (wasOrIsSelection) {
                QAccessibleTextSelectionEvent ev(m_engine, selStart, selEnd);
                ev.setCursorPosition(caret);
                QAccessible::updateAccessibility(&ev);
            }
        }
        if (caret != m_caret) {
            m_caret = caret;
            QAccessibleTextCursorEvent ev(m_engine, caret);
            QAccessible::updateAccessibility(&ev);
        }
    }

    Sci *m_engine;
    std::vector<Edit> m_pending;
    // Byte position and byte length of the announced insertion whose text is still to be read.
    long m_insertAt = 0;
    long m_insertLength = 0;
    bool m_flushQueued = false;
    // The last reported values, in UTF-16 units; -1 is no valid offset, so the first update always
    // reports the caret.
    int m_caret = -1;
    int m_selStart = -1;
    int m_selEnd = -1;
};

} // namespace

void PageAccessible::attach(QsciScintillaBase *engine)
{
    // A static initialiser runs once per process, so the factory is installed once however many
    // engines are attached.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
    // A second call for the same engine stops here; another reporter would send each event twice.
    if (engine->property(kAttached).toBool())
        return;
    engine->setProperty(kAttached, true);
    // Not kept anywhere: the engine owns it as its QObject parent.
    new ChangeReporter(engine);
}

bool PageAccessible::hasIndex(const QsciScintillaBase *e)
{
    return send(e, Sci::SCI_GETLINECHARACTERINDEX) & Sci::SC_LINECHARACTERINDEX_UTF16;
}

void PageAccessible::ensureIndex(const QsciScintillaBase *e)
{
    // Also keeps the engine's reference count at one. Without this check each call would add a
    // reference, and the single release in dropIndex would leave the index in place.
    if (hasIndex(e))
        return;
    // A count of every character: some 60 ms for 32 MiB.
    std::optional<BusyCursor> busy;
    // busy is declared outside this condition so that it lasts until the function returns, past
    // the allocation below.
    if (send(e, Sci::SCI_GETLENGTH) > 32L * 1024 * 1024)
        busy.emplace();
    // Reference counted by the engine: one reference, held until it is dropped.
    send(e, Sci::SCI_ALLOCATELINECHARACTERINDEX, Sci::SC_LINECHARACTERINDEX_UTF16);
}

// Does nothing when there is no index; the next conversion builds it again.
void PageAccessible::dropIndex(QsciScintillaBase *e)
{
    if (hasIndex(e))
        send(e, Sci::SCI_RELEASELINECHARACTERINDEX, Sci::SC_LINECHARACTERINDEX_UTF16);
}

// Adds the line's start from the index to the units counted within the line. In "é\nab" byte 4 is
// the "b": its line starts at byte 3 and offset 2, one more unit lies between, so the result is 3.
int PageAccessible::offsetOf(const QsciScintillaBase *e, long bytePos)
{
    ensureIndex(e);
    bytePos = qBound(0L, bytePos, send(e, Sci::SCI_GETLENGTH));
    const long line = send(e, Sci::SCI_LINEFROMPOSITION, bytePos);
    const long lineStart = send(e, Sci::SCI_POSITIONFROMLINE, line);
    const long lineStart16 = send(e, Sci::SCI_INDEXPOSITIONFROMLINE, line, Sci::SC_LINECHARACTERINDEX_UTF16);
    return int(lineStart16 + send(e, Sci::SCI_COUNTCODEUNITS, lineStart, bytePos));
}

// The reverse of offsetOf: finds the line through the index, then walks from its start. Offsets at
// or below zero give 0, and those at or past the end give the length in bytes.
long PageAccessible::positionOf(const QsciScintillaBase *e, int offset)
{
    if (offset <= 0)
        return 0;
    ensureIndex(e);
    const long total = send(e, Sci::SCI_GETLENGTH);
    if (offset >= characterCount(e))
        return total;
    const long line = send(e, Sci::SCI_LINEFROMINDEXPOSITION, offset, Sci::SC_LINECHARACTERINDEX_UTF16);
    const long lineStart = send(e, Sci::SCI_POSITIONFROMLINE, line);
    const long lineStart16 = send(e, Sci::SCI_INDEXPOSITIONFROMLINE, line, Sci::SC_LINECHARACTERINDEX_UTF16);
    // Settled here because below a result equal to lineStart is taken as a failed walk.
    if (offset == lineStart16)
        return lineStart;
    // The engine answers a position at or before the line's start when there is none: past the
    // end, or between the two halves of a character pair, which names the pair's start.
    long pos = send(e, Sci::SCI_POSITIONRELATIVECODEUNITS, lineStart, offset - lineStart16);
    // Take "a", a four-byte emoji and "b": offset 2 falls between the emoji's two halves and the
    // walk fails, so it is repeated for offset 1 and gives byte 1, where the emoji starts. One
    // unit into the line there is nothing shorter to try, and the line's start is the answer.
    if (pos <= lineStart)
        pos = offset - lineStart16 > 1
            ? send(e, Sci::SCI_POSITIONRELATIVECODEUNITS, lineStart, offset - lineStart16 - 1)
            : lineStart;
    return pos < lineStart ? total : pos;
}

int PageAccessible::characterCount(const QsciScintillaBase *e)
{
    ensureIndex(e);
    // The index's last entry is the length of the whole text.
    const long lines = send(e, Sci::SCI_GETLINECOUNT);
    const long count = send(e, Sci::SCI_INDEXPOSITIONFROMLINE, lines, Sci::SC_LINECHARACTERINDEX_UTF16);
    // A negative answer means the index has no such entry; the length is then found by converting
    // the last byte position.
    return count >= 0 ? int(count) : offsetOf(e, send(e, Sci::SCI_GETLENGTH));
}

PageAccessible::PageAccessible(QsciScintillaBase *engine)
    : QAccessibleWidget(engine, QAccessible::EditableText)
{
}

QsciScintillaBase *PageAccessible::engine() const
{
    return static_cast<QsciScintillaBase *>(widget());
}

QAccessible::State PageAccessible::state() const
{
    QAccessible::State st = QAccessibleWidget::state();
    st.selectableText = true;
    st.multiLine = true;
    // Asked of the engine on each call, so the state follows a page that is switched to read-only
    // or back.
    if (send(engine(), Sci::SCI_GETREADONLY))
        st.readOnly = true;
    else
        st.editable = true;
    return st;
}

void *PageAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The cast to the exact base matters: the result travels as void*, and with several base
    // classes each interface lies at its own address inside the object.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

// The engine keeps a selection even where there is just a caret, while tools expect only those
// that hold text. With three selections of which the first is empty this gives 1 and 2, so a
// tool's index 0 means the engine's selection 1.
QList<int> PageAccessible::filledSelections() const
{
    QList<int> filled;
    const long n = send(engine(), Sci::SCI_GETSELECTIONS);
    for (long i = 0; i < n; ++i)
        if (send(engine(), Sci::SCI_GETSELECTIONNSTART, i) != send(engine(), Sci::SCI_GETSELECTIONNEND, i))
            filled.append(int(i));
    return filled;
}

void PageAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
    const QList<int> filled = filledSelections();
    if (selectionIndex < 0 || selectionIndex >= filled.size())
        return;
    const int i = filled.at(selectionIndex);
    *startOffset = offsetOf(engine(), send(engine(), Sci::SCI_GETSELECTIONNSTART, i));
    *endOffset = offsetOf(engine(), send(engine(), Sci::SCI_GETSELECTIONNEND, i));
}

int PageAccessible::selectionCount() const
{
    return int(filledSelections().size());
}

void PageAccessible::addSelection(int startOffset, int endOffset)
{
    // With nothing selected the bare caret is turned into the selection; adding one would leave an
    // empty selection beside it.
    if (filledSelections().isEmpty()) {
        setSelection(0, startOffset, endOffset);
        return;
    }
    // The engine takes the caret first and the anchor second, so the caret ends up at endOffset,
    // as in setSelection.
    send(engine(), Sci::SCI_ADDSELECTION, positionOf(engine(), endOffset), positionOf(engine(), startOffset));
}

void PageAccessible::removeSelection(int selectionIndex)
{
    const QList<int> filled = filledSelections();
    if (selectionIndex < 0 || selectionIndex >= filled.size())
        return;
    // The engine does not drop its last selection, so a single one is collapsed to the caret
    // instead.
    if (send(engine(), Sci::SCI_GETSELECTIONS) == 1)
        send(engine(), Sci::SCI_SETEMPTYSELECTION, send(engine(), Sci::SCI_GETCURRENTPOS));
    else
        send(engine(), Sci::SCI_DROPSELECTIONN, filled.at(selectionIndex));
}

void PageAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    const QList<int> filled = filledSelections();
    const long anchor = positionOf(engine(), startOffset);
    const long caret = positionOf(engine(), endOffset);
    // With a single engine selection index 0 is accepted even when it is empty, which is how a
    // plain caret becomes a selection. Other cases need an index that filledSelections knows;
    // anything else is ignored.
    if (selectionIndex == 0 && filled.size() <= 1 && send(engine(), Sci::SCI_GETSELECTIONS) == 1) {
        send(engine(), Sci::SCI_SETSEL, anchor, caret);
        return;
    }
    if (selectionIndex < 0 || selectionIndex >= filled.size())
        return;
    const int i = filled.at(selectionIndex);
    send(engine(), Sci::SCI_SETSELECTIONNANCHOR, i, anchor);
    send(engine(), Sci::SCI_SETSELECTIONNCARET, i, caret);
}

int PageAccessible::cursorPosition() const
{
    return offsetOf(engine(), send(engine(), Sci::SCI_GETCURRENTPOS));
}

void PageAccessible::setCursorPosition(int position)
{
    send(engine(), Sci::SCI_GOTOPOS, positionOf(engine(), position));
}

// A negative or too large end means the end of the text, and a start past the end is pulled back
// to it. With 10 units, 4 to -1 gives 4 to 10, and 8 to 5 gives an empty string.
QString PageAccessible::text(int startOffset, int endOffset) const
{
    const int count = characterCount();
    if (endOffset < 0 || endOffset > count)
        endOffset = count;
    startOffset = qBound(0, startOffset, endOffset);
    return bytesText(engine(), positionOf(engine(), startOffset), positionOf(engine(), endOffset));
}

int PageAccessible::characterCount() const
{
    return characterCount(engine());
}

// Returns false where there is no segment, and callers then must not use start and end. The
// textBefore, textAt and textAfter methods are all built on it.
bool PageAccessible::segmentAt(int offset, QAccessible::TextBoundaryType type, int *start, int *end) const
{
    const int count = characterCount();
    if (offset == -1 || offset == -2) // the end of the text, the caret
        offset = offset == -1 ? count : cursorPosition();
    if (offset < 0 || offset > count)
        return false;
    if (type == QAccessible::NoBoundary) {
        *start = 0;
        *end = count;
        return count > 0;
    }
    // Every other boundary lies within the offset's line (its line break included).
    const long line = send(engine(), Sci::SCI_LINEFROMPOSITION, positionOf(engine(), offset));
    const long lines = send(engine(), Sci::SCI_GETLINECOUNT);
    // The index can be read directly here because characterCount has already made sure that it
    // exists.
    const int lineStart = int(send(engine(), Sci::SCI_INDEXPOSITIONFROMLINE, line, Sci::SC_LINECHARACTERINDEX_UTF16));
    const int lineEnd = line + 1 < lines
        ? int(send(engine(), Sci::SCI_INDEXPOSITIONFROMLINE, line + 1, Sci::SC_LINECHARACTERINDEX_UTF16))
        : count;
    // A paragraph is the same as a line. After a final line break the last line is empty, so there
    // is no segment.
    if (type == QAccessible::LineBoundary || type == QAccessible::ParagraphBoundary) {
        *start = lineStart;
        *end = lineEnd;
        return lineEnd > lineStart;
    }
    // Reached at the very end of the text, where no character follows the offset.
    if (offset >= lineEnd)
        return false;
    // Only this line is copied and searched, and since a QString also counts UTF-16 units, indexes
    // in it are offsets less lineStart.
    const QString lineText = text(lineStart, lineEnd);
    QTextBoundaryFinder::BoundaryType finderType = QTextBoundaryFinder::Grapheme;
    if (type == QAccessible::WordBoundary)
        finderType = QTextBoundaryFinder::Word;
    else if (type == QAccessible::SentenceBoundary)
        finderType = QTextBoundaryFinder::Sentence;
    QTextBoundaryFinder finder(finderType, lineText);
    const int at = offset - lineStart;
    finder.setPosition(at);
    const int next = int(finder.toNextBoundary());
    // toNextBoundary has moved the finder, so it is put back before looking the other way. In "one
    // two" with words, offset 5 gives 7 ahead and 4 behind, hence "two"; offset 4 is itself a
    // boundary and stays the start.
    finder.setPosition(at);
    const int prev = finder.isAtBoundary() ? at : int(finder.toPreviousBoundary());
    *start = lineStart + qMax(0, prev);
    *end = lineStart + (next < 0 ? int(lineText.size()) : next);
    return *end > *start;
}

// Both offsets stay -1 when there is no segment, which sets that apart from an empty result at a
// real place.
QString PageAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType type, int *startOffset,
                                     int *endOffset) const
{
    *startOffset = *endOffset = -1;
    int s = 0, e = 0;
    if (!segmentAt(offset, type, &s, &e))
        return QString();
    *startOffset = s;
    *endOffset = e;
    return text(s, e);
}

QString PageAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int *startOffset,
                                         int *endOffset) const
{
    *startOffset = *endOffset = -1;
    int s = 0, e = 0;
    // Resolved here because the fallback below subtracts one, and -2 would be read as the caret.
    if (offset == -1)
        offset = characterCount();
    if (!segmentAt(offset, type, &s, &e)) {
        // Past the last segment (the very end): the one before is the last one.
        if (offset <= 0 || !segmentAt(offset - 1, type, &s, &e))
            return QString();
        *startOffset = s;
        *endOffset = e;
        return text(s, e);
    }
    // The segment before is the one holding the unit just ahead of this one. In "one two" with
    // words, offset 5 lies in 4 to 7, so unit 3 is looked up and the space is returned.
    if (s <= 0 || !segmentAt(s - 1, type, &s, &e))
        return QString();
    *startOffset = s;
    *endOffset = e;
    return text(s, e);
}

QString PageAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType type, int *startOffset,
                                        int *endOffset) const
{
    *startOffset = *endOffset = -1;
    int s = 0, e = 0;
    // The checks run in this order: the segment at offset, whether text follows it, then the
    // segment starting at its end, which overwrites s and e.
    if (!segmentAt(offset, type, &s, &e) || e >= characterCount() || !segmentAt(e, type, &s, &e))
        return QString();
    *startOffset = s;
    *endOffset = e;
    return text(s, e);
}

QRect PageAccessible::characterRect(int offset) const
{
    const long pos = positionOf(engine(), offset);
    const long next = send(engine(), Sci::SCI_POSITIONAFTER, pos);
    const int x = int(send(engine(), Sci::SCI_POINTXFROMPOSITION, 0, pos));
    const int y = int(send(engine(), Sci::SCI_POINTYFROMPOSITION, 0, pos));
    const long line = send(engine(), Sci::SCI_LINEFROMPOSITION, pos);
    int width = 0;
    // The width is the distance to the next character, measured only on the same line. At a line's
    // end it stays 0, and where the next character has wrapped to the row below it is negative;
    // the rectangle is then one pixel wide.
    if (next > pos && send(engine(), Sci::SCI_LINEFROMPOSITION, next) == line)
        width = int(send(engine(), Sci::SCI_POINTXFROMPOSITION, 0, next)) - x;
    const int height = int(send(engine(), Sci::SCI_TEXTHEIGHT, line));
    QRect rect(x, y, qMax(1, width), height);
    // The engine's points are relative to its viewport, while tools expect screen coordinates.
    rect.moveTo(engine()->viewport()->mapToGlobal(rect.topLeft()));
    return rect;
}

int PageAccessible::offsetAtPoint(const QPoint &point) const
{
    const QPoint p = engine()->viewport()->mapFromGlobal(point);
    // The "close" variant answers -1 when the point is not near any text, and that is passed on as
    // -1.
    const long pos = send(engine(), Sci::SCI_POSITIONFROMPOINTCLOSE, p.x(), p.y());
    return pos >= 0 ? offsetOf(engine(), pos) : -1;
}

void PageAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    // The second position has priority, so the start of the range is the part kept in view when
    // the whole does not fit.
    send(engine(), Sci::SCI_SCROLLRANGE, positionOf(engine(), endIndex), positionOf(engine(), startIndex));
}

QString PageAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    // One font for the whole page.
    Q_UNUSED(offset);
    *startOffset = 0;
    *endOffset = characterCount();
    const QFontInfo font(engine()->font());
    QString family = font.family();
    // The backslash has to come first: handled later, it would double the backslashes just put
    // before the other characters. "A;B" becomes "A\;B".
    for (const char c : {'\\', ':', ',', '=', ';', '"'})
        family.replace(QLatin1Char(c), QString(QLatin1Char('\\')) + QLatin1Char(c));
    return QStringLiteral("font-family:\"%1\";font-size:%2pt;").arg(family).arg(font.pointSize());
}

std::unique_ptr<PageEditorView::ChangeScope> PageAccessible::changeScope() const
{
    auto *view = qobject_cast<PageEditorView *>(engine());
    // An engine that is not a PageEditorView gets a null scope, and the edit is made without one.
    return view ? std::make_unique<PageEditorView::ChangeScope>(*view) : nullptr;
}

void PageAccessible::deleteText(int startOffset, int endOffset)
{
    // Declared first so that it lives until the edit below is done. The offsets may come in either
    // order.
    const auto announce = changeScope();
    const long start = positionOf(engine(), qMin(startOffset, endOffset));
    const long end = positionOf(engine(), qMax(startOffset, endOffset));
    if (end > start)
        send(engine(), Sci::SCI_DELETERANGE, start, end - start);
}

void PageAccessible::insertText(int offset, const QString &text)
{
    const auto announce = changeScope();
    const QByteArray bytes = text.toUtf8();
    const long pos = positionOf(engine(), offset);
    // Through the target, by length: a NUL in the text goes in too.
    send(engine(), Sci::SCI_SETTARGETRANGE, pos, pos);
    // The length is in UTF-8 bytes, not in UTF-16 units.
    engine()->SendScintilla(Sci::SCI_REPLACETARGET, static_cast<unsigned long>(bytes.size()), bytes.constData());
}

void PageAccessible::replaceText(int startOffset, int endOffset, const QString &text)
{
    const auto announce = changeScope();
    const QByteArray bytes = text.toUtf8();
    // Both offsets refer to the old text, so they are converted before anything is replaced.
    const long start = positionOf(engine(), qMin(startOffset, endOffset));
    const long end = positionOf(engine(), qMax(startOffset, endOffset));
    // The engine moves the target's end to the end of the new text: bytes 10 to 14 replaced by 6
    // bytes leave the target at 10 to 16, and the caret goes to 16.
    send(engine(), Sci::SCI_SETTARGETRANGE, start, end);
    engine()->SendScintilla(Sci::SCI_REPLACETARGET, static_cast<unsigned long>(bytes.size()), bytes.constData());
    // The caret ends after the new text, as after typing it.
    send(engine(), Sci::SCI_GOTOPOS, send(engine(), Sci::SCI_GETTARGETEND));
}
