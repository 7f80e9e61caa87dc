#pragma once

#include "authoring/DocumentDialog.h"
#include "core/authoring/FindEngine.h"

class QLabel;
class QLineEdit;
class QPushButton;

// The Replace dialog: replaces the first occurrence of the page (Replace Next) or every
// occurrence (Replace All), comparing letter case exactly unless "Match case" is cleared.
class ReplaceDialog : public DocumentDialog
{
    Q_OBJECT

public:
    explicit ReplaceDialog(Workspace &workspace);

    // Every non-overlapping occurrence of find, left to right, replaced by with.
    static QString replaceEverywhere(const QString &text, const QString &find, const QString &with);

    // How often a running Replace All lets pending window messages run.
    void setPumpInterval(int ms) { m_pumpIntervalMs = ms; }
    // True while Replace All runs (the page is read-only meanwhile).
    bool isBusy() const override { return m_busy; }

protected:
    void place() override;
    QLineEdit *firstField() const override { return m_replaceField; }
    QPushButton *defaultButton() const override { return m_replaceButton; }
    void stopBusy() override { m_stop = true; }

private:
    QLabel *m_replaceLabel = nullptr;
    QLineEdit *m_replaceField = nullptr;
    QLabel *m_replaceWithLabel = nullptr;
    QLineEdit *m_replaceWithField = nullptr;
    QPushButton *m_replaceButton = nullptr;
    QPushButton *m_replaceAllButton = nullptr;
    QPushButton *m_cancelButton = nullptr;

    // The two input checks; false (after its message) when one fails.
    bool inputsOk(bool forAll);
    void noMatch();
    void runReplaceNext();
    void runReplaceAll();
    // The new text, built while pending messages run; Cancelled when there is nothing
    // to replace (after its message), the page went away or the dialog was closed.
    FindEngine::ReplaceResult buildReplacement(PageWindow *page, const QString &find, const QString &with);
    // Replaces the page's whole text as one edit that Undo takes back; false, and the
    // page unchanged, when that fails.
    static bool setPageText(PageWindow *page, const QString &text);

    bool m_busy = false;
    bool m_stop = false;
    bool m_exhausted = false;
    int m_pumpIntervalMs = 30;
};
