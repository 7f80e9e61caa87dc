#pragma once

#include <QWidget>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class ToolStrip;
class MainWindow;

// The help window: a strip of the toolbar's buttons, each explaining itself when
// clicked, and a Features menu with a topic for each notable feature.
class HelpWindow : public QWidget
{
    Q_OBJECT

public:
    explicit HelpWindow(MainWindow &main);

    ToolStrip *Picture2 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *lblHead = nullptr;
    QLabel *lblWords = nullptr;
    QFrame *Frame1 = nullptr;
    QPushButton *cmdClose = nullptr;
    QMenuBar *menuBar = nullptr;
    QMenu *mnuFeatures = nullptr;
    QAction *mnuFeatDrag = nullptr, *mnuFeatFTP = nullptr, *mnuFeatLine = nullptr, *mnuFeatUpdate = nullptr;
    QAction *mnuFeatPre = nullptr, *mnuFeatSet = nullptr, *mnuFeatSpell = nullptr, *mnuFeatSpy = nullptr;
    QAction *mnuFeatCur = nullptr, *mnuFeatMRU = nullptr, *mnuFeatNotepad = nullptr, *mnuFeatWrap = nullptr;
    QAction *mnuFeatColors = nullptr, *mnuFeatPrint = nullptr, *mnuHelpSep1 = nullptr, *mnuFeatClose = nullptr;

    void showButtonTopic(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void showTopic(const QString &heading, const QString &words);
    void placeControls();

    MainWindow &m_main;
    QWidget *m_client = nullptr;
};
