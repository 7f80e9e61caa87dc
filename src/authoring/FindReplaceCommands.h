#pragma once

#include <QObject>
#include <QPointer>

class Workspace;
class PageWindow;
class FindDialog;
class ReplaceDialog;

// The Find and Replace dialogs: each exists at most once and is tied to the page that was
// active when it opened. Closing any page closes both.
class FindReplaceCommands : public QObject
{
    Q_OBJECT

public:
    FindReplaceCommands(Workspace &workspace, QObject *parent);

    void showFind();
    void showReplace();
    // The tool strip's Find and Replace: only on a page with text.
    void showFindForText();
    void showReplaceForText();
    void closeDialogs();

    // The open dialogs, or null.
    FindDialog *findDialog() const;
    ReplaceDialog *replaceDialog() const;

private:
    void watchPage(PageWindow *page);
    void onPageClosed();

    Workspace &m_workspace;
    QPointer<FindDialog> m_find;
    QPointer<ReplaceDialog> m_replace;
};
