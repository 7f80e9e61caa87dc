/*
 * Builds a dock around a vertical splitter that holds a message list and, once setView() has been
 * called, a preview widget above it. Each row carries its source and line as item data, and
 * choosing the row sends them out again through messageChosen(), so no separate list of messages
 * is kept.
 */
#include "editing/LivePreviewPane.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QSplitter>
#include <QStyle>
#include <QTreeWidget>

namespace {
enum Role { SourceRole = Qt::UserRole, LineRole };
enum Column { MessageColumn, LineColumn };
} // namespace

LivePreviewPane::LivePreviewPane(QWidget *parent)
    : QDockWidget(tr("Live Preview"), parent)
{
    setObjectName(QStringLiteral("dockLivePreview"));
    m_split = new QSplitter(Qt::Vertical, this);
    m_messages = new QTreeWidget(m_split);
    m_messages->setObjectName(QStringLiteral("lstPreviewConsole"));
    m_messages->setAccessibleName(tr("Page messages"));
    m_messages->setHeaderLabels({tr("Message"), tr("Line")});
    m_messages->setRootIsDecorated(false);
    m_messages->setUniformRowHeights(true);
    m_messages->header()->setStretchLastSection(false);
    m_messages->header()->setSectionResizeMode(MessageColumn, QHeaderView::Stretch);
    m_messages->header()->setSectionResizeMode(LineColumn, QHeaderView::ResizeToContents);
    m_split->addWidget(m_messages);
    // The list is at index 0 only until setView() puts the view there; both factors are set anew
    // then.
    m_split->setStretchFactor(0, 1);
    setWidget(m_split);
    // itemActivated covers Enter and, on most desktops, a double click; a single click
    // is what the pane promises.
    connect(m_messages, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { choose(item); });
    connect(m_messages, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item) { choose(item); });
}

void LivePreviewPane::setView(QWidget *view)
{
    m_view = view;
    // The splitter becomes the view's parent, and the message list moves from index 0 to index 1.
    m_split->insertWidget(0, view);
    m_split->setStretchFactor(0, 4);
    m_split->setStretchFactor(1, 1);
    // The sizes act as weights: 400 to 100 gives the view about four fifths of the height, however
    // tall the pane is.
    m_split->setSizes({400, 100});
}

void LivePreviewPane::addMessage(Level level, const QString &message, int line, const QUrl &source)
{
    auto *item = new QTreeWidgetItem(m_messages);
    item->setText(MessageColumn, message);
    item->setToolTip(MessageColumn, source.isEmpty() ? message : message + QLatin1Char('\n') + source.toDisplayString());
    if (line > 0)
        item->setText(LineColumn, QString::number(line));
    item->setData(MessageColumn, SourceRole, source);
    // Stored for an unknown line too, where the Line column stays blank, so choose() passes that
    // on as 0.
    item->setData(MessageColumn, LineRole, line);
    const QStyle::StandardPixmap icon = level == Level::Error     ? QStyle::SP_MessageBoxCritical
                                        : level == Level::Warning ? QStyle::SP_MessageBoxWarning
                                                                  : QStyle::SP_MessageBoxInformation;
    item->setIcon(MessageColumn, style()->standardIcon(icon));
}

void LivePreviewPane::clearMessages()
{
    m_messages->clear();
}

void LivePreviewPane::choose(QTreeWidgetItem *item)
{
    if (item)
        emit messageChosen(item->data(MessageColumn, SourceRole).toUrl(), item->data(MessageColumn, LineRole).toInt());
}

void LivePreviewPane::closeEvent(QCloseEvent *event)
{
    // The base class settles the event first, as a close that was refused must not be reported.
    QDockWidget::closeEvent(event);
    if (event->isAccepted())
        emit closedByUser();
}
