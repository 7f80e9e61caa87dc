#pragma once

#include <QObject>

class QAction;
class QMenu;
class QDockWidget;
class QPushButton;
class QTreeView;
class TransferListModel;
class Workspace;

// The transfers panel under the pages: every job of the window's queue with its state,
// bytes, speed, time left and, for a failure, its reason; Retry Failed, Cancel All and
// Clear Finished, and Cancel and Retry for the chosen jobs. A batch ends with one line in
// the status strip rather than a box per file.
class TransfersPanel : public QObject
{
    Q_OBJECT

public:
    TransfersPanel(Workspace &workspace, QObject *parent);

    QDockWidget *dock() const { return m_dock; }
    // "Transfers Panel" in the Window menu: shows the panel and gives the list the keyboard, or
    // hides it when it has the keyboard already.
    QAction *toggleAction() const;
    void toggle();
    // As the program closes: true when nothing is queued or running, or the user agreed
    // to cancel it.
    bool mayClose();

private:
    void refreshButtons();
    void showMenu(const QPoint &pos);
    void cancelChosen();
    void retryChosen();

    Workspace &m_workspace;
    QDockWidget *m_dock = nullptr;
    QTreeView *m_list = nullptr;
    TransferListModel *m_model = nullptr;
    QPushButton *m_retryFailed = nullptr;
    QPushButton *m_cancelAll = nullptr;
    QPushButton *m_clearFinished = nullptr;
    QAction *m_cancel = nullptr;
    QAction *m_retry = nullptr;
    QMenu *m_menu = nullptr;
    QAction *m_toggle = nullptr;
};
