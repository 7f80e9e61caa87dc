#pragma once

#include <QObject>
#include <QPointer>

class MainWindow;
class PageWindow;
class FindDialog;
class ReplaceDialog;

// The Find and Replace dialogs: each exists at most once and is tied to the page that was
// active when it opened. Closing any page closes both.
class FindReplaceCommands : public QObject
{
    Q_OBJECT

public:
    explicit FindReplaceCommands(MainWindow &main);

    void showFind();
    void showReplace();
    void closeDialogs();

    // The open dialogs, or null.
    FindDialog *findDialog() const;
    ReplaceDialog *replaceDialog() const;

private:
    void watchPage(PageWindow *page);
    void onPageClosed();

    MainWindow &m_main;
    QPointer<FindDialog> m_find;
    QPointer<ReplaceDialog> m_replace;
};
