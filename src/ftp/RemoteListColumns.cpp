/*
 * Gives a plain QListWidget size and date columns with headings that sort. The header holds the
 * column geometry, and the delegate reads it on each paint to place the three texts of a row.
 * Sizes and dates come from the items' data roles. A click on a heading goes through sortBy to
 * apply, which reorders the items themselves, so items added later stay unsorted until apply runs
 * again.
 */
#include "ftp/RemoteListColumns.h"

#include <QApplication>
#include <QHeaderView>
#include <QListWidget>
#include <QLocale>
#include <QPainter>
#include <QStandardItemModel>

RemoteListColumns::RemoteListColumns(QListWidget &list, QWidget *parent)
    : QObject(parent)
    , m_list(list)
{
    // The model never gets rows; it only supplies the three headings. It must be set before the
    // sections are sized, as the header has no sections without it.
    m_model = new QStandardItemModel(0, 3, this);
    m_model->setHorizontalHeaderLabels({tr("Name"), tr("Size"), tr("Modified")});
    m_header = new QHeaderView(Qt::Horizontal, parent);
    m_header->setObjectName(QStringLiteral("hdrRemoteFiles"));
    m_header->setModel(m_model);
    m_header->setSectionsClickable(true);
    m_header->setFixedHeight(m_header->fontMetrics().height() + 10);
    m_header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_header->setSortIndicatorShown(false);
    m_header->setStretchLastSection(false);
    m_header->setSectionResizeMode(0, QHeaderView::Stretch);
    m_header->resizeSection(1, 80);
    m_header->resizeSection(2, 130);
    // A view does not take ownership of its delegate, so the list is made its parent.
    m_list.setItemDelegate(new RemoteListDelegate(*m_header, &m_list));
    connect(m_header, &QHeaderView::sectionClicked, this, &RemoteListColumns::sortBy);
    // The rows are painted from the header's section widths, so a changed width needs a repaint of
    // the list.
    connect(m_header, &QHeaderView::sectionResized, m_list.viewport(), [this] { m_list.viewport()->update(); });
}

void RemoteListColumns::sortBy(int column)
{
    if (column < 0 || column > 2)
        return;
    // Compared before m_column is overwritten: Size clicked twice sorts ascending, then
    // descending, and Name after that starts ascending again.
    m_ascending = column == m_column ? !m_ascending : true;
    m_column = column;
    m_header->setSortIndicatorShown(true);
    m_header->setSortIndicator(column, m_ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    apply();
}

// Before a column is chosen the list keeps the order it was filled in. The current entry is
// remembered by its text, because taking the items out loses it.
void RemoteListColumns::apply()
{
    if (m_column < 0 || m_list.count() < 2)
        return;
    const QString selected = m_list.currentItem() ? m_list.currentItem()->text() : QString();
    QList<QListWidgetItem *> items;
    QList<RemoteListOrder::Entry> entries;
    while (m_list.count() > 0) {
        // takeItem hands over ownership and addItem gives it back, so the sorted indices must name
        // each item exactly once. The result 1, 0, 2 would put the second item first.
        QListWidgetItem *item = m_list.takeItem(0);
        items.append(item);
        const QVariant size = item->data(sizeRole);
        // An item without a stored size sorts as -1, which keeps it apart from an empty file with
        // size 0.
        entries.append({item->text(), size.isValid() ? size.toLongLong() : -1, item->data(modifiedRole).toDateTime()});
    }
    for (const int i : RemoteListOrder::sorted(entries, RemoteListOrder::Column(m_column), m_ascending))
        m_list.addItem(items.at(i));
    if (!selected.isEmpty()) {
        const auto found = m_list.findItems(selected, Qt::MatchExactly);
        if (!found.isEmpty())
            m_list.setCurrentItem(found.first());
    }
}

// Empty for directories and unknown sizes. The units are steps of 1024 with one decimal, so 1536
// bytes shows as 1.5 of the first unit.
QString RemoteListColumns::sizeText(const QListWidgetItem &item)
{
    const QVariant size = item.data(sizeRole);
    if (!size.isValid() || size.toLongLong() < 0 || item.text().endsWith(QLatin1Char('/')))
        return QString();
    return QLocale().formattedDataSize(size.toLongLong(), 1, QLocale::DataSizeTraditionalFormat);
}

// Shown in local time, so the day can differ from the stored one: 23:30 UTC reads 01:30 the next
// day at UTC+2.
QString RemoteListColumns::modifiedText(const QListWidgetItem &item)
{
    const QDateTime t = item.data(modifiedRole).toDateTime();
    return t.isValid() ? t.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QString();
}

RemoteListDelegate::RemoteListDelegate(QHeaderView &header, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_header(header)
{
}

void RemoteListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    auto *list = qobject_cast<const QListWidget *>(option.widget);
    const QListWidgetItem *item = list ? list->item(index.row()) : nullptr;
    if (!item) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The row's background and selection across all columns, then each column's text.
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    // Without this the style would draw the name too, beneath the one drawn below.
    background.text.clear();
    QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, option.widget);

    painter->save();
    const bool selected = option.state & QStyle::State_Selected;
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    const int margin = 4;
    // The margin is taken off both sides: a section at 200 with width 80 gives text from 204, 72
    // wide.
    const auto column = [&](int section) {
        return QRect(m_header.sectionViewportPosition(section) + margin, option.rect.top(),
                     m_header.sectionSize(section) - 2 * margin, option.rect.height());
    };
    const auto draw = [&](int section, const QString &text, Qt::Alignment align) {
        const QRect r = column(section);
        painter->drawText(r, align | Qt::AlignVCenter, option.fontMetrics.elidedText(text, Qt::ElideRight, r.width()));
    };
    draw(0, item->text(), Qt::AlignLeft);
    draw(1, RemoteListColumns::sizeText(*item), Qt::AlignRight);
    draw(2, RemoteListColumns::modifiedText(*item), Qt::AlignLeft);
    painter->restore();
}
