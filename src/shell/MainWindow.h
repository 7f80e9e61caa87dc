#pragma once

#include <QList>
#include <QMainWindow>
#include <QString>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class ToolStrip;
class Workspace;
struct Services;

// The main window: a frame of menus, the tool strip, the page area and the status
// strip. It edits nothing itself: the command families own their actions, and the
// program places them in this frame's menus and tool strip.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(const Services &services);
    ~MainWindow() override;

    Workspace &workspace() const { return *m_workspace; }
    QMdiArea *mdiArea() const { return m_mdiArea; }
    ToolStrip *toolStrip() const { return m_toolStrip; }
    QLabel *lineLabel() const { return m_lineLabel; }
    QLabel *statusLabel() const { return m_statusLabel; }
    QLabel *columnLabel() const { return m_columnLabel; }

    // A top-level menu by its objectName ("mnuFile", "mnuEdit", ...).
    QMenu *menu(const QString &objectName) const;
    // Any command of the program by its objectName. A name no command has is a slip in the
    // code: it is logged with the name, and a disabled stand-in that does nothing comes back
    // so the caller goes on.
    QAction *action(const QString &objectName) const;

    // The tool strip button index runs action and is enabled exactly when it is.
    void setToolAction(int index, QAction *action);
    // Runs the command of tool strip button index (0 to 16).
    void runToolButton(int index);

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildStatusStrip(QWidget *strip);

    QMdiArea *m_mdiArea = nullptr;
    ToolStrip *m_toolStrip = nullptr;
    QLabel *m_lineLabel = nullptr;
    QLabel *m_statusLabel = nullptr;
    QLabel *m_columnLabel = nullptr;
    Workspace *m_workspace = nullptr;
    QList<QAction *> m_toolActions;
};
