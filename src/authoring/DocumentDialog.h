#pragma once

#include "core/authoring/FindEngine.h"
#include "shell/BusyCursor.h"
#include "shell/PageWindow.h"

#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QCheckBox;
class QPushButton;
class PageWindow;
class Workspace;

// What the Find and Replace dialogs share: a small modeless, fixed-size, topmost window
// tied to the page that was active when it opened. A 200 ms watch closes it once that
// page is gone. Closing by any means hides it, drops the topmost flag, gives the focus
// back to the active page, stops the watch and releases the dialog.
class DocumentDialog : public QWidget
{
    Q_OBJECT

public:
    DocumentDialog(Workspace &workspace, const QString &caption);

    PageWindow *page() const { return m_page; }

    FindEngine::SearchOptions searchOptions() const;
    // True from the moment the dialog starts closing; it is released soon after.
    bool isClosing() const { return m_closing; }
    // Puts the focus in the field that takes it whenever the dialog is activated.
    void focusFirstField() { firstField()->setFocus(); }

protected:
    // The field that takes the focus whenever the dialog is activated.
    virtual QLineEdit *firstField() const = 0;
    // True while a long command runs; closing then waits for it to stop.
    virtual bool isBusy() const { return false; }
    // Asks a running command to stop; the dialog closes when it returns.
    virtual void stopBusy() {}

    // Moves the dialog to its place beside the main window; run when it is first shown.
    virtual void place() = 0;
    // The button Enter presses when the focus is not on a button; none when null.
    virtual QPushButton *defaultButton() const { return nullptr; }
    // A button that acts on the release of a click; Tab reaches it and Space presses it.
    QPushButton *makeButton(const QString &caption, const char *name);
    // The three search boxes in a row at (x, y), as stored in section (defaults when never
    // stored); each change is stored at once.
    void addSearchBoxes(const QString &section, const FindEngine::SearchOptions &defaults, int x, int y);
    // Where the row of search boxes lies in the dialog.
    QRect searchBoxesArea() const;
    // The search under the boxes; an invalid regular expression is reported (false).
    bool validSearch(const FindEngine::Search &search, const QString &title);
    // Brings the remembered page to the top and makes it the active page; null when it is gone.
    PageWindow *raisePage();
    void focusPage(PageWindow *page);
    // After a command that was busy: completes a close asked for meanwhile.
    void finishPendingClose();

    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

    Workspace &m_workspace;

private:
    // "Match case", "Whole word" and "Regular expression", kept per dialog in the option store.
    QCheckBox *m_matchCaseBox = nullptr;
    QCheckBox *m_wholeWordBox = nullptr;
    QCheckBox *m_regexBox = nullptr;

    QPointer<PageWindow> m_page;
    QTimer m_watch;
    bool m_closing = false;
    bool m_closePending = false;
    bool m_placed = false;
    // The last command came from the keyboard (Enter, Space), not from a click.
    bool m_byKeyboard = false;
    // The field clicked while the dialog was inactive: the activation that follows leaves
    // the focus there.
    QPointer<QLineEdit> m_clickedField;
};
