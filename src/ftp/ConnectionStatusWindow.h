#pragma once

#include <QWidget>

class QLabel;
class Workspace;

// The small status window shown while a connection to an FTP site is being made.
class ConnectionStatusWindow : public QWidget
{
    Q_OBJECT

public:
    explicit ConnectionStatusWindow(Workspace &workspace);

    // Shows it above the other windows at the main window's top-right corner and paints it.
    void open();
    // Hides it and stops keeping it on top.
    void shut();

private:
    Workspace &m_workspace;
    // The status picture (`Image1`).
    QLabel *m_picture = nullptr;
};
