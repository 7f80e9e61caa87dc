/*
 * Shows the differences of a compare as rows and collects what the user wants done with them. fill
 * adds a row and an entry in m_items together, so a row's index is also its item's index; sorting
 * or removing rows alone would break that. choose changes directions and ticks, and chosen reads
 * both back. The totals, the enabled buttons and the list sent out are all built on chosen, so
 * they agree with each other.
 */
#include "ftp/SyncPreviewDialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The order is that of the header labels, and fill's resizing loop runs from StateColumn to
// ServerColumn, so a new column has to fit both.
enum Column { FileColumn, StateColumn, ActionColumn, HereColumn, ServerColumn };

// A deletion belongs to the side it changes, so "Upload Changes" also covers files to be deleted
// on the server. None belongs to neither side.
bool goesToServer(SyncDirection d)
{
    return d == SyncDirection::Upload || d == SyncDirection::DeleteRemote;
}

bool comesHere(SyncDirection d)
{
    return d == SyncDirection::Download || d == SyncDirection::DeleteLocal;
}

// Rows the user must look at before ticking: they may lose someone's work.
bool needsCare(SyncState s)
{
    // This decides the warning icon only; the tick a row starts with comes from the item's
    // checkedByDefault.
    return s == SyncState::Conflict || s == SyncState::DeletedHere || s == SyncState::DeletedOnServer
        || s == SyncState::Differ;
}

// A negative size gives an empty text, while an empty file shows 0. Digits are grouped by the
// user's locale, 1234567 as 1,234,567 in US English.
QString sizeText(qint64 size)
{
    return size < 0 ? QString() : QLocale().toString(size);
}

} // namespace

SyncPreviewDialog::SyncPreviewDialog(const QString &siteCaption, const SyncComparison &comparison, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("syncPreview"));
    setWindowTitle(tr("Compare With Server - %1").arg(siteCaption));

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("syncList"));
    m_list->setAccessibleName(tr("Differences"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    // Several rows can be selected at once, and the three choice buttons act on the whole
    // selection, not on the ticks.
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setHeaderLabels({tr("File"), tr("State"), tr("Action"), tr("Here"), tr("On the Server")});
    m_list->header()->setSectionResizeMode(FileColumn, QHeaderView::Stretch);

    m_totals = new QLabel(this);
    m_totals->setObjectName(QStringLiteral("syncTotals"));

    auto *useLocal = new QPushButton(tr("Use &Local Copy"), this);
    useLocal->setObjectName(QStringLiteral("syncUseLocal"));
    useLocal->setToolTip(tr("Send the selected files to the server"));
    auto *useServer = new QPushButton(tr("Use &Server's Copy"), this);
    useServer->setObjectName(QStringLiteral("syncUseServer"));
    useServer->setToolTip(tr("Bring the selected files here from the server"));
    auto *skip = new QPushButton(tr("S&kip"), this);
    skip->setObjectName(QStringLiteral("syncSkip"));
    connect(useLocal, &QPushButton::clicked, this, [this] { choose(SyncDirection::Upload); });
    connect(useServer, &QPushButton::clicked, this, [this] { choose(SyncDirection::Download); });
    connect(skip, &QPushButton::clicked, this, [this] { choose(SyncDirection::None); });
    auto *choices = new QHBoxLayout;
    choices->addWidget(useLocal);
    choices->addWidget(useServer);
    choices->addWidget(skip);
    choices->addStretch();

    auto *buttons = new QDialogButtonBox(this);
    m_upload = buttons->addButton(tr("&Upload Changes"), QDialogButtonBox::ActionRole);
    m_upload->setObjectName(QStringLiteral("syncUploadChanges"));
    m_download = buttons->addButton(tr("&Download Changes"), QDialogButtonBox::ActionRole);
    m_download->setObjectName(QStringLiteral("syncDownloadChanges"));
    // The accept role does not close the dialog, since the box's accepted signal is not connected.
    // It stays open until SyncCommands closes it, so a declined deletion leaves the choices
    // intact.
    m_apply = buttons->addButton(tr("&Apply Selected"), QDialogButtonBox::AcceptRole);
    m_apply->setObjectName(QStringLiteral("syncApplySelected"));
    QPushButton *close = buttons->addButton(QDialogButtonBox::Close);
    close->setObjectName(QStringLiteral("syncClose"));
    connect(m_upload, &QPushButton::clicked, this, [this] { request(true, false); });
    connect(m_download, &QPushButton::clicked, this, [this] { request(false, true); });
    connect(m_apply, &QPushButton::clicked, this, [this] { request(true, true); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(choices);
    layout->addWidget(m_totals);
    layout->addWidget(buttons);

    // The rows are filled before itemChanged is connected: setting texts and ticks emits it too,
    // and the totals would be worked out anew for each row.
    fill(comparison);
    connect(m_list, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *, int column) {
        // The ticks are in the file column; changes of text in the other columns do not touch the
        // totals.
        if (column == FileColumn)
            updateTotals();
    });
    resize(720, 460);
}

void SyncPreviewDialog::fill(const SyncComparison &comparison)
{
    const QIcon warning = style()->standardIcon(QStyle::SP_MessageBoxWarning);
    for (const SyncItem &item : comparison.items) {
        // Skipped for both the list and m_items, which keeps them in step: from Same, Conflict,
        // Differ come rows 0 and 1, matching entries 0 and 1.
        if (item.state == SyncState::Same)
            continue;
        auto *row = new QTreeWidgetItem(m_list);
        row->setText(FileColumn, item.path);
        row->setCheckState(FileColumn, item.checkedByDefault ? Qt::Checked : Qt::Unchecked);
        row->setText(StateColumn, SyncCompare::stateText(item.state));
        if (needsCare(item.state))
            row->setIcon(StateColumn, warning);
        row->setText(ActionColumn, directionText(item.direction));
        // A side that does not have the file stays blank, which sets it apart from an empty file's
        // 0.
        row->setText(HereColumn, item.local ? sizeText(item.local->size) : QString());
        row->setText(ServerColumn, item.remote ? sizeText(item.remote->size) : QString());
        row->setTextAlignment(HereColumn, Qt::AlignRight | Qt::AlignVCenter);
        row->setTextAlignment(ServerColumn, Qt::AlignRight | Qt::AlignVCenter);
        m_items.append(item);
    }
    // Gives the keyboard a row to start from without selecting it, so the choice buttons change
    // nothing until the user selects something.
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0), FileColumn, QItemSelectionModel::NoUpdate);
    for (int c = StateColumn; c <= ServerColumn; ++c)
        m_list->resizeColumnToContents(c);
    // Needed here because the signal that otherwise brings the totals up to date is not connected
    // yet.
    updateTotals();
}

QString SyncPreviewDialog::directionText(SyncDirection direction)
{
    switch (direction) {
    case SyncDirection::Upload: return tr("Upload");
    case SyncDirection::Download: return tr("Download");
    case SyncDirection::DeleteRemote: return tr("Delete on the server");
    case SyncDirection::DeleteLocal: return tr("Delete here");
    case SyncDirection::None: break;
    }
    // Reached for None: the row waits for a decision, and chosen leaves it out even when it is
    // ticked.
    return tr("Choose");
}

// Gives the selected rows a new direction and ticks them, or unticks them for None. The buttons
// pass only Upload, Download or None, so a deletion that was proposed for a row cannot be chosen
// again once it has been replaced.
void SyncPreviewDialog::choose(SyncDirection direction)
{
    const QList<QTreeWidgetItem *> rows = m_list->selectedItems();
    for (QTreeWidgetItem *row : rows) {
        // A reference, so that the new direction is kept in m_items, where chosen reads it. A file
        // held only here and marked for deletion here becomes an upload with "Use Local Copy", but
        // "Use Server's Copy" passes it over and leaves its direction and tick alone.
        SyncItem &item = m_items[m_list->indexOfTopLevelItem(row)];
        // Only the side that holds the file can be sent from.
        if ((direction == SyncDirection::Upload && !item.local) || (direction == SyncDirection::Download && !item.remote))
            continue;
        item.direction = direction;
        row->setText(ActionColumn, directionText(direction));
        row->setCheckState(FileColumn, direction == SyncDirection::None ? Qt::Unchecked : Qt::Checked);
    }
    // Turning a ticked upload into a download leaves the tick as it was, so no change in the file
    // column is signalled; the totals have to be renewed here.
    updateTotals();
}

// With an upload, a deletion on the server and a download all ticked, (true, false) returns the
// first two, (false, true) the download and (true, true) all three, in row order.
QList<SyncItem> SyncPreviewDialog::chosen(bool toServer, bool toHere) const
{
    QList<SyncItem> result;
    for (int i = 0; i < m_items.size(); ++i) {
        const SyncItem &item = m_items.at(i);
        if (m_list->topLevelItem(i)->checkState(FileColumn) != Qt::Checked || item.direction == SyncDirection::None)
            continue;
        if ((toServer && goesToServer(item.direction)) || (toHere && comesHere(item.direction)))
            result.append(item);
    }
    return result;
}

QString SyncPreviewDialog::totalsText() const
{
    return m_totals->text();
}

// Two uploads of 1000 and 24 bytes and one deletion read "To upload: 2 files (1,024 bytes). To
// download: 0 files (0 bytes). To delete: 1 file." in US English. Deletions on both sides are
// counted together.
void SyncPreviewDialog::updateTotals()
{
    int up = 0, down = 0, deletions = 0;
    qint64 upBytes = 0, downBytes = 0;
    for (const SyncItem &item : chosen(true, true)) {
        if (item.direction == SyncDirection::Upload) {
            ++up;
            upBytes += item.bytes();
        } else if (item.direction == SyncDirection::Download) {
            ++down;
            downBytes += item.bytes();
        } else {
            ++deletions;
        }
    }
    const QLocale locale;
    const auto files = [](int n) { return n == 1 ? tr("1 file") : tr("%1 files").arg(n); };
    m_totals->setText(tr("To upload: %1 (%2 bytes). To download: %3 (%4 bytes). To delete: %5.")
                          .arg(files(up), locale.toString(upBytes), files(down), locale.toString(downBytes),
                               files(deletions)));
    // Asked of chosen and not of the upload count, so the button is also enabled when deletions on
    // the server are all there is to send.
    m_upload->setEnabled(!chosen(true, false).isEmpty());
    m_download->setEnabled(!chosen(false, true).isEmpty());
    m_apply->setEnabled(up + down + deletions > 0);
}

// Sends a list of its own, so what the receiver works on does not change with the rows.
void SyncPreviewDialog::request(bool toServer, bool toHere)
{
    const QList<SyncItem> items = chosen(toServer, toHere);
    if (!items.isEmpty())
        emit applyRequested(items);
}
