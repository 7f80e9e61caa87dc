/*
 * Builds the dock that lists the engine's jobs and connects it to the engine in both directions.
 * Engine signals show the dock, enable the buttons and write the closing line of a batch to the
 * status strip. The three buttons call the engine directly for the whole queue, while Cancel and
 * Retry turn the selected rows into jobs through the model first. The panel holds no job data
 * itself: it asks the engine for counts and states each time it needs them.
 */
#include "ftp/TransfersPanel.h"

#include "core/common/Helpers.h"
#include "core/common/Prompter.h"
#include "core/transfer/TransferEngine.h"
#include "ftp/TransferListModel.h"
#include "ftp/TransferTexts.h"
#include "ftp/WindowPlacement.h"
#include "shell/Workspace.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

TransfersPanel::TransfersPanel(Workspace &workspace, QObject *parent)
    : QObject(parent)
    , m_workspace(workspace)
{
    TransferEngine &engine = workspace.transfers();
    // The main window is the dock's parent and so owns it together with the list, buttons and menu
    // inside. The model and the actions belong to this object instead.
    m_dock = new QDockWidget(tr("Transfers"), &workspace.window());
    m_dock->setObjectName(QStringLiteral("transfersPanelDock"));
    // Floating is left out, so the dock can move between the window's edges but cannot be torn
    // off.
    m_dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    // Not the dock's own toggle: that hides a panel shown by new work instead of taking the
    // keyboard there, so the list could not be reached without a mouse.
    m_toggle = new QAction(tr("Transfers Panel"), this);
    m_toggle->setObjectName(QStringLiteral("mnuWindowTransfers"));
    m_toggle->setCheckable(true);
    connect(m_toggle, &QAction::triggered, this, &TransfersPanel::toggle);
    // The signal's own argument is not used: it is also false when the dock merely lies behind
    // another tab. isHidden keeps the check mark on in that case.
    connect(m_dock, &QDockWidget::visibilityChanged, this, [this] { m_toggle->setChecked(!m_dock->isHidden()); });

    auto *body = new QWidget(m_dock);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(2, 2, 2, 2);
    m_model = new TransferListModel(engine, this);
    m_list = new QTreeView(body);
    m_list->setObjectName(QStringLiteral("lstTransfers"));
    m_list->setAccessibleName(tr("Transfers"));
    m_list->setModel(m_model);
    m_list->setRootIsDecorated(false);
    // All rows have one height, so the view can measure a single row instead of each one, which
    // matters for long queues.
    m_list->setUniformRowHeights(true);
    m_list->setAlternatingRowColors(true);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->header()->setObjectName(QStringLiteral("lstTransfersHeader"));
    m_list->header()->setAccessibleName(tr("Transfer columns"));
    m_list->header()->resizeSection(TransferListModel::Name, 180);
    m_list->header()->resizeSection(TransferListModel::Action, 110);
    m_list->header()->resizeSection(TransferListModel::State, 80);
    m_list->header()->resizeSection(TransferListModel::Progress, 150);
    m_list->header()->resizeSection(TransferListModel::Speed, 90);
    m_list->header()->resizeSection(TransferListModel::TimeLeft, 70);
    layout->addWidget(m_list);

    auto *buttons = new QHBoxLayout;
    const auto button = [body, buttons](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, body);
        b->setObjectName(QString::fromLatin1(name));
        b->setAccessibleName(QString(caption).remove(QLatin1Char('&')));
        buttons->addWidget(b);
        return b;
    };
    // Access keys the menu bar does not use: a shared one would take Alt+F from the File menu.
    m_retryFailed = button("cmdRetryFailed", tr("&Retry Failed"));
    m_cancelAll = button("cmdCancelAll", tr("C&ancel All"));
    m_clearFinished = button("cmdClearFinished", tr("C&lear Finished"));
    buttons->addStretch();
    layout->addLayout(buttons);
    m_dock->setWidget(body);

    m_cancel = new QAction(tr("&Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("mnuTransferCancel"));
    m_cancel->setShortcut(QKeySequence::Delete);
    // Delete works only while the list itself has the focus, so the key keeps its usual meaning in
    // a page's editor. For this the action must also be added to the list, not just to the menu.
    m_cancel->setShortcutContext(Qt::WidgetShortcut);
    m_list->addAction(m_cancel);
    m_retry = new QAction(tr("&Retry"), this);
    m_retry->setObjectName(QStringLiteral("mnuTransferRetry"));
    m_menu = new QMenu(tr("Transfer commands"), m_list);
    m_menu->setObjectName(QStringLiteral("mnuTransfers"));
    m_menu->setAccessibleName(tr("Transfer commands"));
    m_menu->addAction(m_cancel);
    m_menu->addAction(m_retry);
    // Delete cancels whatever the menu last offered.
    connect(m_menu, &QMenu::aboutToHide, this, [this] {
        // showMenu may have disabled these two, and a disabled action ignores its shortcut.
        // Without this, Delete would stay dead after a menu opened on jobs that could not be
        // cancelled.
        m_cancel->setEnabled(true);
        m_retry->setEnabled(true);
    });

    connect(m_retryFailed, &QPushButton::clicked, &engine, &TransferEngine::retryFailed);
    connect(m_cancelAll, &QPushButton::clicked, &engine, &TransferEngine::cancelAll);
    connect(m_clearFinished, &QPushButton::clicked, &engine, &TransferEngine::clearFinished);
    connect(m_cancel, &QAction::triggered, this, &TransfersPanel::cancelChosen);
    connect(m_retry, &QAction::triggered, this, &TransfersPanel::retryChosen);
    connect(m_list, &QWidget::customContextMenuRequested, this, &TransfersPanel::showMenu);

    // No failure text is passed, so the status line gives the counts alone.
    connect(&engine, &TransferEngine::batchFinished, this,
            [this](const TransferBatchSummary &summary) { m_workspace.showStatus(TransferTexts::batchLine(summary)); });
    connect(&engine, &TransferEngine::jobsAdded, this, [this] {
        // New work shows the panel (it stays where the user put it).
        if (m_dock->isHidden())
            m_dock->show();
    });
    connect(&engine, &TransferEngine::jobFinished, this, &TransfersPanel::refreshButtons);
    connect(&engine, &TransferEngine::unfinishedCountChanged, this, &TransfersPanel::refreshButtons);
    connect(&engine, &TransferEngine::jobsRemoved, this, &TransfersPanel::refreshButtons);
    // The engine may hold jobs already, and with an empty queue no signal would come to disable
    // the buttons.
    refreshButtons();
}

QAction *TransfersPanel::toggleAction() const
{
    return m_toggle;
}

// There are three cases: a hidden dock is shown and focused, a visible one without the focus is
// raised and focused, and one that has the focus is hidden. No focus widget at all counts as the
// focus being elsewhere.
void TransfersPanel::toggle()
{
    if (m_dock->isHidden() || !m_dock->isAncestorOf(QApplication::focusWidget())) {
        m_dock->show();
        m_dock->raise();
        m_list->setFocus(Qt::ShortcutFocusReason);
        // Gives the arrow keys a row to start from. A current row from an earlier visit is kept.
        if (!m_list->currentIndex().isValid() && m_model->rowCount() > 0)
            m_list->setCurrentIndex(m_model->index(0, 0));
    } else {
        m_dock->hide();
        focusActivePage(m_workspace);
    }
    // Triggering a checkable action flips its mark before this runs. When the dock was already
    // visible and only took the focus, the mark would now be off with the panel still open, so it
    // is set again from the dock.
    m_toggle->setChecked(!m_dock->isHidden());
}

void TransfersPanel::refreshButtons()
{
    const TransferEngine &engine = m_workspace.transfers();
    m_retryFailed->setEnabled(engine.count(TransferState::Failed) > 0);
    m_cancelAll->setEnabled(engine.unfinishedCount() > 0);
    // Cancelled jobs count here along with finished ones. Failed jobs do not, so a queue holding
    // nothing but failures leaves this button disabled.
    m_clearFinished->setEnabled(engine.count(TransferState::Finished) + engine.count(TransferState::Cancelled) > 0);
}

void TransfersPanel::showMenu(const QPoint &pos)
{
    // The menu works on the selection, not on the row under pos, which only places it.
    const QModelIndexList rows = m_list->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return;
    // Each command is offered where it can do something for one of the chosen jobs.
    bool running = false, over = false;
    for (const QModelIndex &row : rows) {
        const std::optional<TransferJob> job = m_workspace.transfers().job(m_model->jobAt(row.row()));
        // The engine may no longer know a job the list still shows; such a row has no say in what
        // is offered.
        if (!job)
            continue;
        // A finished job sets neither flag, so a selection of finished jobs alone opens the menu
        // with both commands disabled.
        running = running || job->state == TransferState::Queued || job->state == TransferState::Running;
        over = over || job->state == TransferState::Failed || job->state == TransferState::Cancelled;
    }
    m_cancel->setEnabled(running);
    m_retry->setEnabled(over);
    // popup returns at once, so the enabled states set above must last until the menu hides, when
    // the constructor's handler resets them.
    m_menu->popup(m_list->viewport()->mapToGlobal(pos));
}

void TransfersPanel::cancelChosen()
{
    // The Delete key arrives here without passing showMenu, so selected jobs in any state are
    // handed to the engine. The rows are collected once but looked up one by one, so a row number
    // must still mean the same job when its turn comes.
    for (const QModelIndex &row : m_list->selectionModel()->selectedRows())
        m_workspace.transfers().cancel(m_model->jobAt(row.row()));
}

void TransfersPanel::retryChosen()
{
    // The menu offers Retry when at least one selected job failed or was cancelled, yet the whole
    // selection is passed on.
    for (const QModelIndex &row : m_list->selectionModel()->selectedRows())
        m_workspace.transfers().retry(m_model->jobAt(row.row()));
}

// Only asks the question; a Yes cancels nothing here, and stopping the jobs is left to the caller.
bool TransfersPanel::mayClose()
{
    const int unfinished = m_workspace.transfers().unfinishedCount();
    if (unfinished == 0)
        return true;
    const MsgAnswer answer = m_workspace.prompter().message(
        programTitle(),
        (unfinished == 1 ? tr("1 transfer is still queued or running.")
                         : tr("%1 transfers are still queued or running.").arg(unfinished))
            + tr("\r\nCancel them and close the program?"),
        MsgButtons::YesNo, MsgIcon::Question);
    return answer == MsgAnswer::Yes;
}
