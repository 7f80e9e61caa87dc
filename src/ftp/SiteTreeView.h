#pragma once

#include <QTreeView>

class QMimeData;

// One tree of the site panel: takes drops of the one kind of data it can use (files for
// the server's tree, server entries for the local one), and answers the keyboard's
// Delete and Menu keys itself rather than leaving them to the window's commands.
class SiteTreeView : public QTreeView
{
    Q_OBJECT

public:
    SiteTreeView(const QString &acceptedFormat, QWidget *parent);

    // The folder a drop at pos lands in: the folder under it, the folder of a file under
    // it, or an invalid index for the tree's top.
    QModelIndex dropFolderAt(const QPoint &pos) const;

signals:
    void dropRequested(const QMimeData *data, const QModelIndex &folder);
    void deleteRequested();
    void menuRequested(const QPoint &globalPos);

protected:
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dropEvent(QDropEvent *e) override;

private:
    bool accepts(const QMimeData *data) const;

    QString m_format;
};
