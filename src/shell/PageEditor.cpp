#include "shell/PageEditor.h"

#include "core/files/DocumentFile.h"
#include "shell/EngineTuning.h"
#include "shell/PageAccessible.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>

PageEditor::PageEditor(QWidget *parent)
    : QsciScintilla(parent)
{
    setUtf8(true);
    setEolMode(QsciScintilla::EolUnix);
    setWrapMode(QsciScintilla::WrapNone);
    setMarginWidth(1, 0);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    tuneEngine(*this);
    SendScintilla(SCI_SETPASTECONVERTENDINGS, 1);
    connect(this, &QsciScintilla::textChanged, this, [this] {
        m_dataChanged = true;
        emit changed();
    });
}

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
    const long length = SendScintilla(SCI_GETLENGTH);
    const auto *data = reinterpret_cast<const char *>(SendScintilla(SCI_GETCHARACTERPOINTER));
    return data ? QByteArray(data, length) : QByteArray();
}

void PageEditor::setUtf8Text(const QByteArray &utf8)
{
    const bool readOnly = isReadOnly();
    setReadOnly(false);
    // Neither an undo record nor a change notification carrying the whole text: each
    // would be one more copy of a large page (the notification even a UTF-16 one).
    const long mask = SendScintilla(SCI_GETMODEVENTMASK);
    SendScintilla(SCI_SETMODEVENTMASK, 0UL);
    SendScintilla(SCI_SETUNDOCOLLECTION, 0UL);
    SendScintilla(SCI_CLEARALL);
    SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(utf8.size()), utf8.constData());
    SendScintilla(SCI_SETUNDOCOLLECTION, 1UL);
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    SendScintilla(SCI_SETMODEVENTMASK, static_cast<unsigned long>(mask));
    SendScintilla(SCI_GOTOPOS, 0UL);
    setReadOnly(readOnly);
    // Setting the text counts as a change, also an empty one.
    emit textChanged();
}

int PageEditor::textLength() const
{
    return PageAccessible::characterCount(this);
}

QString PageEditor::textRange(int start, int length) const
{
    const int total = textLength();
    start = qBound(0, start, total);
    const int end = qBound(start, start + qMax(0, length), total);
    // From the engine's bytes by length: its own copy stops at a NUL.
    const int from = toBytePos(start);
    const int to = toBytePos(end);
    if (to <= from)
        return QString();
    const auto *data = reinterpret_cast<const char *>(SendScintilla(SCI_GETRANGEPOINTER, from, to - from));
    return DocumentFile::textOf(QByteArray(data, to - from));
}

int PageEditor::toCharPos(int bytePos) const
{
    const long line = SendScintilla(SCI_LINEFROMPOSITION, bytePos);
    const long lineStart = SendScintilla(SCI_POSITIONFROMLINE, line);
    const long lineStart16 = SendScintilla(SCI_INDEXPOSITIONFROMLINE, line, SC_LINECHARACTERINDEX_UTF16);
    return int(lineStart16 + SendScintilla(SCI_COUNTCODEUNITS, lineStart, bytePos));
}

int PageEditor::toBytePos(int charPos) const
{
    return int(PageAccessible::positionOf(this, charPos));
}

int PageEditor::selStart() const
{
    return toCharPos(int(SendScintilla(SCI_GETSELECTIONSTART)));
}

int PageEditor::selLength() const
{
    const long start = SendScintilla(SCI_GETSELECTIONSTART);
    const long end = SendScintilla(SCI_GETSELECTIONEND);
    return toCharPos(int(end)) - toCharPos(int(start));
}

void PageEditor::setSelStart(int pos)
{
    const int b = toBytePos(qBound(0, pos, textLength()));
    SendScintilla(SCI_SETSEL, b, b);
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
    SendScintilla(SCI_SETSEL, toBytePos(start), toBytePos(end));
}

QString PageEditor::selText() const
{
    if (SendScintilla(SCI_SELECTIONISRECTANGLE))
        return selectedText();
    // Straight from the engine's bytes: its own copy shows a NUL as a blank.
    const long start = SendScintilla(SCI_GETSELECTIONSTART);
    const long length = SendScintilla(SCI_GETSELECTIONEND) - start;
    if (length <= 0)
        return QString();
    const auto *data = reinterpret_cast<const char *>(SendScintilla(SCI_GETRANGEPOINTER, start, length));
    return DocumentFile::textOf(QByteArray(data, length));
}

void PageEditor::setSelText(const QString &text)
{
    const QString normal = normalizeLineBreaks(text);
    if (!normal.contains(QChar(0))) {
        replaceSelectedText(normal);
        return;
    }
    // The engine's replace stops at a NUL; text with one goes in by its length.
    const QByteArray bytes = normal.toUtf8();
    beginUndoAction();
    SendScintilla(SCI_REPLACESEL, "");
    SendScintilla(SCI_ADDTEXT, static_cast<unsigned long>(bytes.size()), bytes.constData());
    endUndoAction();
}

void PageEditor::setRightMargin(int margin)
{
    m_rightMargin = margin;
    setWrapMode(margin == 1 ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
}

bool PageEditor::removeRunBeforeSelection(const QString &run)
{
    const QByteArray bytes = run.toUtf8();
    const long start = SendScintilla(SCI_GETSELECTIONSTART);
    const long from = start - bytes.size();
    if (bytes.isEmpty() || from < 0)
        return false;
    const auto *data = reinterpret_cast<const char *>(SendScintilla(SCI_GETRANGEPOINTER, from, bytes.size()));
    if (!data || QByteArray::fromRawData(data, bytes.size()) != bytes)
        return false;
    SendScintilla(SCI_SETSEL, from, start);
    SendScintilla(SCI_REPLACESEL, "");
    return true;
}

int PageEditor::selStartLine() const
{
    return int(SendScintilla(SCI_LINEFROMPOSITION, SendScintilla(SCI_GETSELECTIONSTART)));
}

int PageEditor::getLineFromChar(int pos) const
{
    return int(SendScintilla(SCI_LINEFROMPOSITION, toBytePos(pos)));
}

int PageEditor::find(const QString &what, int start, int end, int options)
{
    if (what.isEmpty())
        return -1;
    const QString all = text();
    const Qt::CaseSensitivity cs = (options & FindMatchCase) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const int limit = end < 0 ? int(all.size()) : qMin(end, int(all.size()));
    int at = int(all.indexOf(what, qMax(0, start), cs));
    while (at >= 0 && (options & FindWholeWord)) {
        const bool leftOk = at == 0 || !all.at(at - 1).isLetterOrNumber();
        const int after = at + int(what.size());
        const bool rightOk = after >= all.size() || !all.at(after).isLetterOrNumber();
        if (leftOk && rightOk)
            break;
        at = int(all.indexOf(what, at + 1, cs));
    }
    if (at < 0 || at + what.size() > limit)
        return -1;
    if (!(options & FindNoHighlight))
        select(at, int(what.size()));
    return at;
}

void PageEditor::clearUndo()
{
    SendScintilla(SCI_EMPTYUNDOBUFFER);
}

int PageEditor::lineCount() const
{
    return int(SendScintilla(SCI_GETLINECOUNT));
}

int PageEditor::lineIndex(int line) const
{
    return toCharPos(int(SendScintilla(SCI_POSITIONFROMLINE, line)));
}

int PageEditor::lineLength(int offset) const
{
    const long line = SendScintilla(SCI_LINEFROMPOSITION, toBytePos(offset));
    const long start = SendScintilla(SCI_POSITIONFROMLINE, line);
    const long end = SendScintilla(SCI_GETLINEENDPOSITION, line);
    return toCharPos(int(end)) - toCharPos(int(start));
}

QString PageEditor::getLine(int line) const
{
    if (line < 0 || line >= lineCount())
        return QString();
    QString s = text(line);
    if (s.endsWith(QLatin1Char('\n')))
        s.chop(1);
    return s;
}

void PageEditor::keyPressEvent(QKeyEvent *event)
{
    bool consumed = false;
    emit keyDown(event, &consumed);
    if (consumed) {
        event->accept();
        return;
    }
    QsciScintilla::keyPressEvent(event);
}

void PageEditor::mouseReleaseEvent(QMouseEvent *event)
{
    QsciScintilla::mouseReleaseEvent(event);
    emit mouseUp(event->button(), event->modifiers(), event->globalPosition().toPoint());
}

void PageEditor::contextMenuEvent(QContextMenuEvent *event)
{
    // The page's pop-up is the Tags menu, shown on the button's release.
    event->accept();
}

void PageEditor::dragEnterEvent(QDragEnterEvent *event)
{
    event->acceptProposedAction();
}

void PageEditor::dragMoveEvent(QDragMoveEvent *event)
{
    event->acceptProposedAction();
}

void PageEditor::dropEvent(QDropEvent *event)
{
    event->acceptProposedAction();
    emit dropped(event->mimeData());
}

QMimeData *PageEditor::toMimeData(const QByteArray &text, bool rectangular) const
{
    // The engine's own copy (Ctrl+X, Ctrl+C, a drag) shows each NUL as a blank; when that
    // copy is the one selection, its own bytes go instead.
    if (!rectangular && SendScintilla(SCI_GETSELECTIONS) == 1) {
        const long start = SendScintilla(SCI_GETSELECTIONSTART);
        const long length = SendScintilla(SCI_GETSELECTIONEND) - start;
        if (length == text.size() && length > 0) {
            const auto *data = reinterpret_cast<const char *>(SendScintilla(SCI_GETRANGEPOINTER, start, length));
            const QByteArray exact(data, length);
            bool blanked = true;
            for (long i = 0; i < length && blanked; ++i)
                blanked = exact.at(i) == text.at(i) || (exact.at(i) == '\0' && text.at(i) == ' ');
            if (blanked)
                return QsciScintilla::toMimeData(exact, rectangular);
        }
    }
    return QsciScintilla::toMimeData(text, rectangular);
}
