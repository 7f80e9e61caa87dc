/*
 * Declares a help window that lives on its own once opened: it belongs to the workspace's main
 * window and is deleted on closing. It keeps a reference to the Workspace and uses it again while
 * closing, so the Workspace must outlive it.
 */
#pragma once

#include <QWidget>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class ToolStrip;
class Workspace;

// The help window: a strip of the toolbar's buttons, each explaining itself when
// clicked, and a Features menu with a topic for each notable feature.
class HelpWindow : public QWidget
{
    Q_OBJECT

public:
    explicit HelpWindow(Workspace &workspace);

    ToolStrip *buttonStrip = nullptr;
    QLabel *captionLabel = nullptr;
    QLabel *headingLabel = nullptr;
    QLabel *wordsLabel = nullptr;
    QFrame *topicFrame = nullptr;
    QPushButton *closeButton = nullptr;
    QMenuBar *menuBar = nullptr;
    QMenu *featuresMenu = nullptr;
    // Filled by position from the features list; a member stays null when the list is too short to
    // reach it.
    QAction *dragTopic = nullptr, *ftpTopic = nullptr, *lineTopic = nullptr, *updateTopic = nullptr;
    QAction *previewTopic = nullptr, *settingsTopic = nullptr, *spellTopic = nullptr, *spyTopic = nullptr;
    QAction *currentTopic = nullptr, *recentTopic = nullptr, *notepadTopic = nullptr, *wrapTopic = nullptr;
    QAction *colorsTopic = nullptr, *printTopic = nullptr, *featuresSeparator = nullptr, *closeHelpAction = nullptr;

    // index comes from the strip's buttonReleased signal and picks the text of that button.
    void showButtonTopic(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void showTopic(const QString &heading, const QString &words);
    // Has to run again whenever m_client changes size.
    void placeControls();

    Workspace &m_workspace;
    QWidget *m_client = nullptr;
};
