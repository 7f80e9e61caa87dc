/*
 * Adapts the QScintilla widget to the program: the constructor sets the engine up, and the event
 * handlers turn Qt events into signals. Keys are offered to listeners before the engine sees them,
 * mouse releases after it has handled them, and drops go to listeners alone. Text leaving by copy
 * or drag gets back the NUL bytes that were blanked.
 */
#include "shell/PageEditorView.h"

#include "shell/EngineTuning.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>

PageEditorView::PageEditorView(QWidget *parent)
    : QsciScintilla(parent)
{
    setUtf8(true);
    setEolMode(QsciScintilla::EolUnix);
    setWrapMode(QsciScintilla::WrapNone);
    setMarginWidth(1, 0);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    tuneEngine(*this);
    // With EolUnix set above, a pasted CR LF arrives as one "\n".
    SendScintilla(SCI_SETPASTECONVERTENDINGS, 1);
    connect(this, &QsciScintilla::textChanged, this, [this] { m_dataChanged = true; });
}

void PageEditorView::keyPressEvent(QKeyEvent *event)
{
    // Lives only for this call, so a handler must be connected directly and set it before emit
    // returns.
    bool consumed = false;
    emit keyDown(event, &consumed);
    if (consumed) {
        event->accept();
        return;
    }
    QsciScintilla::keyPressEvent(event);
}

void PageEditorView::mouseReleaseEvent(QMouseEvent *event)
{
    QsciScintilla::mouseReleaseEvent(event);
    emit mouseUp(event->button(), event->modifiers(), event->globalPosition().toPoint());
}

void PageEditorView::contextMenuEvent(QContextMenuEvent *event)
{
    // The page's pop-up is the Tags menu, shown on the button's release.
    event->accept();
}

void PageEditorView::dragEnterEvent(QDragEnterEvent *event)
{
    event->acceptProposedAction();
}

void PageEditorView::dragMoveEvent(QDragMoveEvent *event)
{
    event->acceptProposedAction();
}

void PageEditorView::dropEvent(QDropEvent *event)
{
    event->acceptProposedAction();
    // The data belongs to the drag: a handler must read it before returning.
    emit dropped(event->mimeData());
}

QMimeData *PageEditorView::toMimeData(const QByteArray &text, bool rectangular) const
{
    // The engine's own copy (Ctrl+X, Ctrl+C, a drag) shows each NUL as a blank; when that
    // copy is the one selection, its own bytes go instead.
    if (!rectangular && SendScintilla(SCI_GETSELECTIONS) == 1) {
        const long start = SendScintilla(SCI_GETSELECTIONSTART);
        const long length = SendScintilla(SCI_GETSELECTIONEND) - start;
        if (length == text.size() && length > 0) {
            const auto *data = reinterpret_cast<const char *>(SendScintilla(SCI_GETRANGEPOINTER, start, length));
            // Copies the bytes, since the engine's pointer holds only until its next call.
            const QByteArray exact(data, length);
            // Selected "a\0b" passes for "a b" but not for "a-b", which goes out as given.
            bool blanked = true;
            for (long i = 0; i < length && blanked; ++i)
                blanked = exact.at(i) == text.at(i) || (exact.at(i) == '\0' && text.at(i) == ' ');
            if (blanked)
                return QsciScintilla::toMimeData(exact, rectangular);
        }
    }
    return QsciScintilla::toMimeData(text, rectangular);
}
