#pragma once

#include <QObject>

class frmNotePad;

// The Edit, Window and Current menus: editing commands on the active page, the
// window states of the main window and the active page, and the list of open pages.
class EditCommands : public QObject
{
    Q_OBJECT

public:
    explicit EditCommands(frmNotePad &main);

    enum WindowState { Normal = 0, Minimized = 1, Maximized = 2 };

    void selectAll();
    void clearAll();
    // Enables the Edit items for the active page; run each time the menu opens.
    void refreshEditMenu();
    void setWindowState(int index);
    // One checkable entry per open page, labelled with its caption; the active one is checked.
    void fillCurrentMenu();

private:
    frmNotePad &m_main;
};
