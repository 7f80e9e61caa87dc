#pragma once

#include <QObject>
#include <QPointer>

class frmNotePad;
class frmChild;
class frmFind;
class frmReplace;

// The Find and Replace dialogs: each exists at most once and is tied to the page that was
// active when it opened. Closing any page closes both.
class FindReplaceCommands : public QObject
{
    Q_OBJECT

public:
    explicit FindReplaceCommands(frmNotePad &main);

    void showFind();
    void showReplace();
    void closeDialogs();

    // The open dialogs, or null.
    frmFind *findDialog() const;
    frmReplace *replaceDialog() const;

private:
    void watchPage(frmChild *page);
    void onPageClosed();

    frmNotePad &m_main;
    QPointer<frmFind> m_find;
    QPointer<frmReplace> m_replace;
};
