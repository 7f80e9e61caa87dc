#pragma once

#include "authoring/DocumentDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

// The Find dialog: finds the search text from the caret (without regard to letter case
// unless "Match case" is ticked), counts the matches from there to the end, and steps
// through them.
class FindDialog : public DocumentDialog
{
    Q_OBJECT

public:
    explicit FindDialog(Workspace &workspace);

    // Where Find Next searches from: the end of the match last selected.
    int nextStart() const { return m_nextStart; }

protected:
    void place() override;
    QLineEdit *firstField() const override { return m_findField; }
    // Find, or Find Next once a search has found its first match.
    QPushButton *defaultButton() const override;

private:
    QLineEdit *m_findField = nullptr;
    QLabel *m_promptLabel = nullptr;
    QLabel *m_resultLabel = nullptr;
    QPushButton *m_findButton = nullptr;
    QPushButton *m_findNextButton = nullptr;
    QPushButton *m_cancelButton = nullptr;

    void onTextEdited();
    void onFindReleased();
    void runFind();
    void runFindNext();
    // The "search from the top" question; Yes searches again from the top.
    void askFromTop();
    void selectMatch(PageWindow *page, int pos, int length);

    int m_nextStart = 0;
};
