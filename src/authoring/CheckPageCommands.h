#pragma once

#include "core/services/PageCheck.h"

#include <QObject>
#include <QPointer>

class PageWindow;
class QAction;
class QDockWidget;
class QTreeWidget;
class QTreeWidgetItem;
class Workspace;

// Check Page (Tags menu, Ctrl+Shift+K): the active page's HTML checked by HTML Tidy, its
// errors and warnings listed with line and column in a panel under the pages and marked
// in the page's margin. A click on a row puts the caret there. The page is only read.
class CheckPageCommands : public QObject
{
    Q_OBJECT

public:
    CheckPageCommands(Workspace &workspace, QObject *parent);

    QAction *checkAction() const { return m_check; }
    // The panel, placed by the main window (hidden until the first check).
    QDockWidget *panel() const { return m_dock; }
    QTreeWidget *problemList() const { return m_list; }

    void checkActivePage();
    // Moves the caret of the checked page to the row's line and column.
    void showProblem(QTreeWidgetItem *row);

private:
    Workspace &m_workspace;
    QAction *m_check = nullptr;
    QDockWidget *m_dock = nullptr;
    QTreeWidget *m_list = nullptr;
    QPointer<PageWindow> m_checked;
};
