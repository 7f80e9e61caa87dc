#include "shell/engine/PageEditorView.h"

#include "shell/engine/EngineTuning.h"
#include "shell/engine/PageAccessible.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QShortcut>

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
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int, int type, const char *, int length, int, int, int, int, int, int) {
                if ((type & (SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE)) && length > 0)
                    changeComing();
            });
    SendScintilla(SCI_SETPASTECONVERTENDINGS, 1);
    connect(this, &QsciScintilla::textChanged, this, [this] {
        ++m_changes;
        setDataChanged(true);
    });
}

PageEditorView::ChangeScope::ChangeScope(PageEditorView &view)
    : m_view(&view)
{
    ++view.m_changeScopes;
}

PageEditorView::ChangeScope::~ChangeScope()
{
    if (!m_view)
        return;
    --m_view->m_changeScopes;
    // Each scope announces its own edits, so whoever opened it sees them on return.
    m_view->announceChange();
}

void PageEditorView::changeComing()
{
    // The page counts as changed at once; only the announcement waits for the new text.
    ++m_changes;
    setDataChanged(true);
    m_changePending = true;
    if (m_changeScopes > 0 || m_announceQueued)
        return;
    m_announceQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_announceQueued = false;
            announceChange();
        },
        Qt::QueuedConnection);
}

void PageEditorView::announceChange()
{
    if (!m_changePending)
        return;
    m_changePending = false;
    emit textChanged();
}

void PageEditorView::setDataChanged(bool changed)
{
    if (m_dataChanged == changed)
        return;
    m_dataChanged = changed;
    emit dataChangedChanged(changed);
}

void PageEditorView::setTopBar(QWidget *bar)
{
    if (m_topBar && m_topBar != bar)
        m_topBar->hide();
    m_topBar = bar;
    if (bar) {
        bar->setParent(this);
        bar->show();
        bar->raise();
    }
    placeTopBar();
}

void PageEditorView::placeTopBar()
{
    const int height = m_topBar ? m_topBar->sizeHint().height() : 0;
    setViewportMargins(0, height, 0, 0);
    if (m_topBar)
        m_topBar->setGeometry(0, 0, width(), height);
}

void PageEditorView::resizeEvent(QResizeEvent *event)
{
    QsciScintilla::resizeEvent(event);
    placeTopBar();
}

namespace {

// The keys a command may take from the text: with Ctrl, Alt or Meta, or a function key.
// Letters, Return, the arrows and the like stay the text's, whatever a command says.
bool mayBeCommandKey(const QKeyEvent &key)
{
    const int k = key.key();
    if (k == 0 || (k >= Qt::Key_Shift && k <= Qt::Key_ScrollLock))
        return false;
    if (k >= Qt::Key_F1 && k <= Qt::Key_F35)
        return true;
    return key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

bool answers(const QList<QKeySequence> &keys, const QKeySequence &pressed)
{
    for (const QKeySequence &k : keys)
        if (k.matches(pressed) == QKeySequence::ExactMatch)
            return true;
    return false;
}

} // namespace

bool PageEditorView::isCommandKey(const QKeyEvent &key) const
{
    if (!mayBeCommandKey(key))
        return false;
    const QKeySequence pressed(key.keyCombination());
    const QWidget *top = window();
    for (const QAction *a : top->findChildren<QAction *>()) {
        const Qt::ShortcutContext c = a->shortcutContext();
        if ((c == Qt::WindowShortcut || c == Qt::ApplicationShortcut) && answers(a->shortcuts(), pressed))
            return true;
    }
    for (const QShortcut *s : top->findChildren<QShortcut *>())
        if (answers(s->keys(), pressed))
            return true;
    return false;
}

bool PageEditorView::event(QEvent *event)
{
    ChangeScope scope(*this);
    // The engine claims every key it has a binding for before the window's commands see
    // it (Ctrl+Shift+U turned the selection to upper case instead of publishing). A
    // command's key goes to the command.
    if (event->type() == QEvent::ShortcutOverride && isCommandKey(*static_cast<QKeyEvent *>(event))) {
        event->ignore();
        return QAbstractScrollArea::event(event);
    }
    return QsciScintilla::event(event);
}

bool PageEditorView::viewportEvent(QEvent *event)
{
    ChangeScope scope(*this);
    return QsciScintilla::viewportEvent(event);
}

void PageEditorView::setTextWithoutIndex(const std::function<void()> &setText)
{
    PageAccessible::dropIndex(this);
    setText();
}

void PageEditorView::keyPressEvent(QKeyEvent *event)
{
    bool consumed = false;
    emit keyDown(event, &consumed);
    if (consumed) {
        event->accept();
        return;
    }
    // A command's key that arrives here found its command switched off: it does nothing,
    // rather than the engine's own meaning of the key.
    if (isCommandKey(*event)) {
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

// A drop only ever copies: a source told Move deletes its own text (another page's
// selection) or its file (a picture, a Shift-drag from a file manager).
void PageEditorView::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->possibleActions() & Qt::CopyAction) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void PageEditorView::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->possibleActions() & Qt::CopyAction) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void PageEditorView::dropEvent(QDropEvent *event)
{
    QPointer<PageEditorView> self(this);
    const quint64 before = m_changes;
    emit dropped(event->mimeData());
    // A drop that put nothing in is ignored, so the source keeps what it has.
    if (self && m_changes != before) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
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
