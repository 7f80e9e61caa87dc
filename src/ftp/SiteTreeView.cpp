/*
 * A tree view that turns keys, clicks and drops into signals and leaves the work to whoever
 * listens. A format given at construction decides which drags it takes: dragEnterEvent() and
 * dragMoveEvent() test them with accepts(), and dropEvent() sends the data on with the folder
 * found by dropFolderAt(). Keyboard menu requests are turned into a context menu event, so both
 * ways of asking end in contextMenuEvent().
 */
#include "ftp/SiteTreeView.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>

SiteTreeView::SiteTreeView(const QString &acceptedFormat, QWidget *parent)
    : QTreeView(parent)
    , m_format(acceptedFormat)
{
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::CopyAction);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setUniformRowHeights(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

bool SiteTreeView::accepts(const QMimeData *data) const
{
    if (!data)
        return false;
    // For URLs the format alone is not enough: one local file among them must be present, so a
    // dragged web link is refused. A mixed drag passes, and the receiver sorts out the rest.
    if (m_format == QLatin1String("text/uri-list")) {
        if (data->hasUrls())
            for (const QUrl &url : data->urls())
                if (url.isLocalFile())
                    return true;
        return false;
    }
    return data->hasFormat(m_format);
}

// An invalid result stands for the tree's root, both for empty space and for a file directly under
// rootIndex(). Column 0 is used because a drop may land on any column of the row.
QModelIndex SiteTreeView::dropFolderAt(const QPoint &pos) const
{
    QModelIndex at = indexAt(pos);
    if (!at.isValid())
        return {};
    at = at.siblingAtColumn(0);
    // A file stands for the folder it lies in.
    if (model()->flags(at) & Qt::ItemNeverHasChildren)
        return at.parent() == rootIndex() ? QModelIndex() : at.parent();
    return at;
}

// Accepting a ShortcutOverride makes Qt deliver the key to keyPressEvent() instead of triggering a
// menu action with the same shortcut.
bool SiteTreeView::event(QEvent *e)
{
    // Delete and the Menu key belong to the tree while it has the keyboard.
    if (e->type() == QEvent::ShortcutOverride) {
        const auto *k = static_cast<QKeyEvent *>(e);
        if ((k->key() == Qt::Key_Delete && k->modifiers() == Qt::NoModifier)
            || (k->key() == Qt::Key_F10 && k->modifiers() == Qt::ShiftModifier)) {
            e->accept();
            return true;
        }
    }
    return QTreeView::event(e);
}

void SiteTreeView::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Delete && e->modifiers() == Qt::NoModifier) {
        emit deleteRequested();
        e->accept();
        return;
    }
    if ((e->key() == Qt::Key_F10 && e->modifiers() == Qt::ShiftModifier)
        || (e->key() == Qt::Key_Menu && e->modifiers() == Qt::NoModifier)) {
        // The points can stay empty: for the Keyboard reason contextMenuEvent() works out the
        // position from the current entry.
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(), QPoint(), e->modifiers());
        contextMenuEvent(&menu);
        return;
    }
    QTreeView::keyPressEvent(e);
}

// An entry that is already selected keeps the whole selection, so the menu can act on several; an
// unselected one replaces it, and a click on empty space clears it.
void SiteTreeView::contextMenuEvent(QContextMenuEvent *e)
{
    if (e->reason() == QContextMenuEvent::Keyboard) {
        // The menu is for the entry the keyboard is on.
        const QModelIndex current = currentIndex();
        if (current.isValid() && !selectionModel()->isSelected(current))
            selectionModel()->select(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        const QRect r = visualRect(current);
        emit menuRequested(viewport()->mapToGlobal(r.isValid() ? r.center() : QPoint(8, 8)));
    } else {
        const QModelIndex at = indexAt(e->pos());
        if (!at.isValid())
            clearSelection();
        else if (!selectionModel()->isSelected(at))
            setCurrentIndex(at);
        emit menuRequested(e->globalPos());
    }
    e->accept();
}

void SiteTreeView::dragEnterEvent(QDragEnterEvent *e)
{
    // A transfer copies: a source told Move would delete what was just sent.
    if (accepts(e->mimeData()) && e->source() != this && (e->possibleActions() & Qt::CopyAction)) {
        e->setDropAction(Qt::CopyAction);
        e->accept();
        return;
    }
    e->ignore();
}

void SiteTreeView::dragMoveEvent(QDragMoveEvent *e)
{
    if (accepts(e->mimeData()) && e->source() != this && (e->possibleActions() & Qt::CopyAction)) {
        e->setDropAction(Qt::CopyAction);
        e->accept();
        return;
    }
    e->ignore();
}

void SiteTreeView::dropEvent(QDropEvent *e)
{
    if (!accepts(e->mimeData()) || e->source() == this) {
        e->ignore();
        return;
    }
    e->setDropAction(Qt::CopyAction);
    e->accept();
    // The data belongs to the drag, so receivers must read it before their slot returns.
    emit dropRequested(e->mimeData(), dropFolderAt(e->position().toPoint()));
}
