/*
 * Declares a window that shows one topic at a time, chosen from a button strip or a menu. The
 * child widgets belong to Qt's parent tree, so the pointers here are for access and are not to be
 * deleted.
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

    // Public, but owned by m_client: it lives no longer than this window.
    ToolStrip *buttonStrip = nullptr;

    // index is the button's place in the strip and is handed on to HelpTopics::buttonText.
    void showButtonTopic(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QLabel *m_captionLabel = nullptr;
    QLabel *m_headingLabel = nullptr;
    QLabel *m_wordsLabel = nullptr;
    QFrame *m_topicFrame = nullptr;
    QPushButton *m_closeButton = nullptr;
    QMenuBar *m_menuBar = nullptr;
    QMenu *m_featuresMenu = nullptr;
    // The topic actions are filled by position from a table in the constructor, not by name.
    QAction *m_dragTopic = nullptr, *m_ftpTopic = nullptr, *m_lineTopic = nullptr, *m_updateTopic = nullptr;
    QAction *m_previewTopic = nullptr, *m_settingsTopic = nullptr, *m_spellTopic = nullptr, *m_spyTopic = nullptr;
    QAction *m_currentTopic = nullptr, *m_recentTopic = nullptr, *m_notepadTopic = nullptr, *m_wrapTopic = nullptr;
    QAction *m_colorsTopic = nullptr, *m_printTopic = nullptr, *m_featuresSeparator = nullptr, *m_closeHelpAction = nullptr;

    void showTopic(const QString &heading, const QString &words);
    // Works from m_client's current size, so it runs again on each resize.
    void placeControls();

    // Used again in closeEvent, so the workspace must outlive the window.
    Workspace &m_workspace;
    QWidget *m_client = nullptr;
};
