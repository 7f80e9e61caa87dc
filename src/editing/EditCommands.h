#pragma once

#include <QList>
#include <QObject>

class QAction;
class QMenu;
class Workspace;

// The Edit, Window and Current menus: editing commands on the active page, the
// window states of the main window and the active page, and the list of open pages.
class EditCommands : public QObject
{
    Q_OBJECT

public:
    EditCommands(Workspace &workspace, QObject *parent);

    enum WindowState { Normal = 0, Minimized = 1, Maximized = 2 };

    void selectAll();
    void clearAll();
    // Enables the edit actions for the active page; run when the Edit menu opens and when
    // the pointer crosses the tool strip.
    void refreshEditActions();
    void setWindowState(int index);
    // One checkable entry per open page, labelled with its caption; the active one is checked.
    void fillCurrentMenu(QMenu &menu);
    // Normal, Minimize, Maximize.
    QList<QAction *> windowStateActions() const { return m_windowStates; }

private:
    Workspace &m_workspace;
    QAction *m_cut, *m_copy, *m_paste, *m_selectAll, *m_clear, *m_undo, *m_redo;
    QList<QAction *> m_windowStates;
};
