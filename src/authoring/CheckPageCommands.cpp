/*
 * Runs the page check and shows its outcome in a docked list. checkActivePage turns each problem
 * into a row and the affected lines into margin marks, and remembers the page; showProblem leads
 * from a row back to the place in that page. Rows carry line and column counted from 1, with 0 or
 * less for none, while the editor is given both counted from 0.
 */
#include "authoring/CheckPageCommands.h"

#include "core/common/Helpers.h"
#include "core/common/Logging.h"
#include "core/common/Prompter.h"
#include "shell/Actions.h"
#include "shell/BusyCursor.h"
#include "shell/PageEditor.h"
#include "shell/PageWindow.h"
#include "shell/Workspace.h"

#include <QAction>
#include <QDockWidget>
#include <QHeaderView>
#include <QTreeWidget>

CheckPageCommands::CheckPageCommands(Workspace &workspace, QObject *parent)
    : QObject(parent)
    , m_workspace(workspace)
{
    m_check = Actions::create(this, QStringLiteral("mnuTagsCheck"), tr("Check Page"),
                              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K));
    connect(m_check, &QAction::triggered, this, &CheckPageCommands::checkActivePage);

    m_dock = new QDockWidget(tr("Check Page"), &m_workspace.window());
    m_dock->setObjectName(QStringLiteral("checkPanelDock"));
    m_dock->setFeatures(QDockWidget::DockWidgetClosable);
    m_list = new QTreeWidget(m_dock);
    m_list->setObjectName(QStringLiteral("checkPanel"));
    m_list->setAccessibleName(tr("Check Page results"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setHeaderLabels({tr("Line"), tr("Column"), tr("Kind"), tr("Message")});
    m_list->header()->setStretchLastSection(true);
    m_dock->setWidget(m_list);
    m_dock->hide();
    // Both signals are needed: itemClicked serves the mouse, itemActivated the keyboard. If one
    // action raises both, the caret just goes to the same place twice.
    connect(m_list, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *row) { showProblem(row); });
    connect(m_list, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *row) { showProblem(row); });
}

void CheckPageCommands::checkActivePage()
{
    PageWindow *page = m_workspace.hasPages() ? m_workspace.activePage() : nullptr;
    if (!page)
        return;
    PageCheck::Result result;
    {
        // The inner block ends the busy cursor before a failure message can appear.
        BusyCursor busy;
        result = PageCheck::check(page->editor()->utf8Text());
    }
    if (!result.ok) {
        qCWarning(lcAuthoring) << "checking the page failed:" << result.reason;
        m_workspace.prompter().failure(programTitle(), tr("The page could not be checked."), result.reason);
        return;
    }
    // Set only after a successful check, so that after a failed one the old rows still belong to
    // the page remembered here.
    m_checked = page;
    m_list->clear();
    QList<int> lines;
    QList<QTreeWidgetItem *> rows;
    for (const PageCheck::Problem &p : result.problems) {
        auto *row = new QTreeWidgetItem({p.line > 0 ? QString::number(p.line) : QString(),
                                         p.column > 0 ? QString::number(p.column) : QString(),
                                         p.error ? tr("Error") : tr("Warning"), p.message});
        row->setData(0, Qt::UserRole, p.line);
        row->setData(1, Qt::UserRole, p.column);
        rows.append(row);
        if (p.line > 0 && (lines.isEmpty() || lines.last() != p.line - 1))
            lines.append(p.line - 1);
    }
    // This row carries no line data, which reads back as 0, so showProblem ignores a click on it.
    if (rows.isEmpty())
        rows.append(new QTreeWidgetItem({QString(), QString(), QString(), tr("No errors or warnings.")}));
    m_list->addTopLevelItems(rows);
    // Widths from the widest possible entries: measuring every row of a long list would not be.
    const QFontMetrics fm(m_list->font());
    const int pad = 3 * fm.horizontalAdvance(QLatin1Char(' '));
    m_list->setColumnWidth(0, qMax(fm.horizontalAdvance(m_list->headerItem()->text(0)), fm.horizontalAdvance(QStringLiteral("9999999"))) + pad);
    m_list->setColumnWidth(1, qMax(fm.horizontalAdvance(m_list->headerItem()->text(1)), fm.horizontalAdvance(QStringLiteral("99999"))) + pad);
    m_list->setColumnWidth(2, qMax(fm.horizontalAdvance(tr("Warning")), fm.horizontalAdvance(tr("Error"))) + pad);
    page->editor()->setMarkedLines(lines);
    m_dock->show();
}

void CheckPageCommands::showProblem(QTreeWidgetItem *row)
{
    // The QPointer turns null when the checked page is destroyed, while its rows stay in the list.
    if (!row || !m_checked)
        return;
    const int line = row->data(0, Qt::UserRole).toInt();
    if (line <= 0)
        return;
    const int column = row->data(1, Qt::UserRole).toInt();
    m_workspace.activatePage(m_checked);
    m_checked->editor()->goTo(line - 1, qMax(0, column - 1));
    m_checked->editor()->setFocus();
}
