#pragma once

#include "core/ftp/RemoteListOrder.h"

#include <QObject>
#include <QStyledItemDelegate>

class QHeaderView;
class QListWidget;
class QListWidgetItem;
class QStandardItemModel;

// Size and modification time beside each name of the remote list, under headings a click
// sorts by. The entries' texts stay the names alone; the other columns are drawn from
// the items' data.
class RemoteListColumns : public QObject
{
    Q_OBJECT

public:
    static constexpr int sizeRole = Qt::UserRole + 1;
    static constexpr int modifiedRole = Qt::UserRole + 2;

    RemoteListColumns(QListWidget &list, QWidget *parent);

    // The heading row, to be placed above the list.
    QHeaderView *header() const { return m_header; }

    // Sorts by column (a second click on the same heading turns the order round).
    void sortBy(int column);
    // Applies the chosen order to a freshly filled list; the server's order while none
    // was chosen.
    void apply();
    // -1 while the server's order stands.
    int sortColumn() const { return m_column; }

    // The texts shown in a column for an item ("" when not known).
    static QString sizeText(const QListWidgetItem &item);
    static QString modifiedText(const QListWidgetItem &item);

private:
    QListWidget &m_list;
    QStandardItemModel *m_model = nullptr;
    QHeaderView *m_header = nullptr;
    int m_column = -1;
    bool m_ascending = true;
};

// Draws the three columns of one entry at the heading's section positions.
class RemoteListDelegate : public QStyledItemDelegate
{
public:
    RemoteListDelegate(QHeaderView &header, QObject *parent);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QHeaderView &m_header;
};
