#pragma once

#include <QObject>

class MainWindow;

// The Edit, Window and Current menus: editing commands on the active page, the
// window states of the main window and the active page, and the list of open pages.
class EditCommands : public QObject
{
    Q_OBJECT

public:
    explicit EditCommands(MainWindow &main);

    enum WindowState { Normal = 0, Minimized = 1, Maximized = 2 };

    void selectAll();
    void clearAll();
    // Enables the Edit items for the active page; run each time the menu opens.
    void refreshEditMenu();
    void setWindowState(int index);
    // One checkable entry per open page, labelled with its caption; the active one is checked.
    void fillCurrentMenu();

private:
    MainWindow &m_main;
};
