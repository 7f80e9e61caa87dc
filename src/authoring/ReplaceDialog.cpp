/*
 * Replaces text in the page with exact letter case, either the first occurrence or all of them in
 * one edit. Both commands raise the page, check the two fields and normalise the line breaks of
 * the replacement before they search. Replace All builds the complete new text in
 * buildReplacement, copies it to the clipboard, hands it to setPageText and closes the dialog.
 * Pending events run during the build, so m_busy marks the pass, m_stop asks it to end, and a
 * close requested meanwhile is completed by finishPendingClose.
 */
#include "core/common/Helpers.h"
#include "authoring/ReplaceDialog.h"

#include "core/common/Prompter.h"
#include "shell/PageEditor.h"
#include "shell/PageWindow.h"
#include "shell/Workspace.h"
#include "core/authoring/FindEngine.h"

#include <QCoreApplication>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <new>

namespace {
QString noteTitle()
{
    return QCoreApplication::translate("ReplaceDialog", "Ferrith Note:");
}
}

ReplaceDialog::ReplaceDialog(Workspace &workspace)
    : DocumentDialog(workspace, tr("Replace"))
{
    setObjectName(QStringLiteral("frmReplace"));
    replaceLabel = new QLabel(tr("Replace..."), this);
    replaceLabel->setObjectName(QStringLiteral("Label1"));
    replaceLabel->setGeometry(8, 6, 200, 18);
    replaceField = new QLineEdit(this);
    replaceField->setObjectName(QStringLiteral("txtReplace"));
    replaceField->setAccessibleName(tr("Text to be replaced"));
    replaceField->setGeometry(8, 24, 200, 22);
    replaceWithLabel = new QLabel(tr("Replace with..."), this);
    replaceWithLabel->setObjectName(QStringLiteral("Label2"));
    replaceWithLabel->setGeometry(8, 50, 200, 18);
    replaceWithField = new QLineEdit(this);
    replaceWithField->setObjectName(QStringLiteral("txtReplaceWith"));
    replaceWithField->setAccessibleName(tr("Text to replace with"));
    replaceWithField->setGeometry(8, 68, 200, 22);

    replaceButton = makeButton(tr("Replace Next"), "cmdReplace");
    replaceButton->setGeometry(216, 10, 96, 24);
    replaceAllButton = makeButton(tr("Replace All"), "cmdReplaceAll");
    replaceAllButton->setGeometry(216, 38, 96, 24);
    cancelButton = makeButton(tr("Cancel"), "cmdCancel");
    cancelButton->setGeometry(216, 66, 96, 24);
    setFixedSize(320, 98);

    connect(replaceButton, &QPushButton::clicked, this, &ReplaceDialog::runReplaceNext);
    connect(replaceAllButton, &QPushButton::clicked, this, &ReplaceDialog::runReplaceAll);
    connect(cancelButton, &QPushButton::clicked, this, &QWidget::close);
}

void ReplaceDialog::place()
{
    // Its right edge on the main window's right edge, its top on the main window's top.
    const QRect m = m_workspace.window().frameGeometry();
    move(m.x() + m.width() - frameGeometry().width(), m.y());
}

QString ReplaceDialog::replaceEverywhere(const QString &text, const QString &find, const QString &with)
{
    return FindEngine::replaceEverywhere(text, find, with);
}

bool ReplaceDialog::inputsOk(bool forAll)
{
    // The fields are checked in order and only the first empty one is reported. An empty
    // replacement is refused as well, so neither command can be used to delete the text it finds.
    if (replaceField->text().isEmpty()) {
        m_workspace.prompter().message(noteTitle(), tr("Enter text to be replaced."), MsgButtons::Ok, MsgIcon::None, true);
        return false;
    }
    if (replaceWithField->text().isEmpty()) {
        // The two commands word this one differently: Replace All brings it to the front.
        m_workspace.prompter().message(forAll ? noteTitle() : programTitle(), tr("Enter text to replace with..."),
                           MsgButtons::Ok, MsgIcon::None, forAll);
        return false;
    }
    return true;
}

void ReplaceDialog::noMatch()
{
    m_workspace.prompter().message(noteTitle(), tr("No match found"), MsgButtons::Ok, MsgIcon::None, true);
    // The search text is left selected, so that typing replaces it.
    replaceField->setFocus();
    replaceField->selectAll();
}

void ReplaceDialog::runReplaceNext()
{
    PageWindow *page = raisePage();
    if (!page || !inputsOk(false))
        return;
    const QString find = replaceField->text();
    // Normalised before use, because the caret position further down is counted from its length.
    const QString with = PageEditor::normalizeLineBreaks(replaceWithField->text());
    PageEditor *pad = page->editor();
    // Always the first occurrence of the page, whatever the caret.
    const qsizetype p = FindEngine::indexOf(pad->text(), find, 0, Qt::CaseSensitive);
    if (p < 0) {
        noMatch();
        return;
    }
    m_workspace.showStatus(tr("Last Replace changed 1 occurrence."));
    pad->select(int(p), int(find.size()));
    pad->setSelText(with);
    focusPage(page);
    // The caret goes behind the inserted text: a match at 10 replaced by five characters leaves it
    // at 15.
    pad->setSelStart(int(p + with.size()));

    // Once no further occurrence follows, both buttons stay off for the dialog's life.
    if (FindEngine::indexOf(pad->text(), find, p + 1, Qt::CaseSensitive) < 0) {
        // The search from p + 1 also sees the search text inside the replacement: "cat" at 10
        // replaced by "a cat" is found again at 12, so the buttons stay on.
        m_exhausted = true;
        replaceButton->setEnabled(false);
        replaceAllButton->setEnabled(false);
    }
}

bool ReplaceDialog::setPageText(PageWindow *page, const QString &text)
{
    PageEditor *pad = page->editor();
    bool touched = false;
    // The lambda writes to a local variable, so the connection must be cut before this method
    // returns.
    const QMetaObject::Connection watch = connect(pad, &PageEditor::changed, pad, [&touched] { touched = true; });
    pad->replaceWholeText(text);
    disconnect(watch);
    // The engine reports a failure (memory, a locked text) by leaving the edit undone or
    // half done; only a half-done edit is taken back, never an earlier one.
    if (!touched || pad->textLength() != text.size()) {
        // Without a change signal there is nothing of this edit to take back, and an undo would
        // remove the user's previous one. With a signal but, say, 800 characters in place of 1000,
        // the undo removes the partial edit.
        if (touched)
            pad->undo();
        return false;
    }
    pad->setSelStart(0);
    return true;
}

namespace {
// Keeps the page read-only and the dialog's buttons off while Replace All runs.
struct PageLock
{
    // The old state is read before the body locks the page, so a page that was read-only
    // beforehand stays read-only afterwards.
    PageLock(PageEditor *pad, bool &busy)
        : pad(pad), busy(busy), wasReadOnly(pad->isReadOnly())
    {
        busy = true;
        pad->setReadOnly(true);
    }
    ~PageLock()
    {
        // Runs on every way out of the scope, exceptions included. The page may have been
        // destroyed while events were processed, hence the test of pad.
        busy = false;
        if (pad)
            pad->setReadOnly(wasReadOnly);
    }
    QPointer<PageEditor> pad;
    // Refers to the dialog's m_busy, so the dialog must outlive the lock; closeEvent helps by
    // refusing to close while the flag is set.
    bool &busy;
    bool wasReadOnly;
};
} // namespace

FindEngine::ReplaceResult ReplaceDialog::buildReplacement(PageWindow *page, const QString &find, const QString &with)
{
    QPointer<PageWindow> guard(page);
    PageEditor *pad = page->editor();
    const QString old = pad->text();
    FindEngine::ReplaceResult result;
    if (FindEngine::indexOf(old, find, 0, Qt::CaseSensitive) < 0) {
        // Reported as Cancelled and not as Failed, so that runReplaceAll stays quiet after the
        // message noMatch has shown.
        result.status = FindEngine::ReplaceResult::Cancelled;
        noMatch();
        return result;
    }
    // The new text is built from the old one and replaces it whole, so the page stays
    // read-only while pending messages run; a change that still gets through (a reset
    // from code) makes the pass run again on the new text.
    m_stop = false;
    // Events run during the pass, and a click on either button would otherwise start a second one
    // inside it.
    replaceButton->setEnabled(false);
    replaceAllButton->setEnabled(false);
    {
        // The lock covers only the building of the text. It must be gone before runReplaceAll
        // calls setPageText, which edits the same page.
        PageLock lock(pad, m_busy);
        bool changedMeanwhile = false;
        const QMetaObject::Connection watch =
            connect(pad, &PageEditor::changed, this, [&changedMeanwhile] { changedMeanwhile = true; });
        // Processing events can close the page or ask this dialog to stop, so both are tested
        // after the events have run and not before.
        const FindEngine::KeepGoing keepGoing = [this, &guard] {
            QCoreApplication::processEvents();
            return !m_stop && !guard.isNull();
        };
        try {
            result = FindEngine::replaceAll(old, find, with, keepGoing, m_pumpIntervalMs);
            // Once more on the changed text, without pauses, so nothing can come between.
            if (result.status == FindEngine::ReplaceResult::Done && changedMeanwhile && guard)
                result = FindEngine::replaceAll(pad->text(), find, with);
        } catch (const std::bad_alloc &) {
            // Caught inside the block, so the disconnect below still runs while changedMeanwhile
            // exists.
            result = FindEngine::ReplaceResult{FindEngine::ReplaceResult::Failed, QString(), 0};
        }
        disconnect(watch);
    }
    replaceButton->setEnabled(!m_exhausted);
    replaceAllButton->setEnabled(!m_exhausted);
    // A stop or the loss of the page overrides whatever the engine reported, so a finished text is
    // not written after the user has cancelled.
    if (!guard || m_stop)
        result.status = FindEngine::ReplaceResult::Cancelled;
    return result;
}

void ReplaceDialog::runReplaceAll()
{
    PageWindow *page = raisePage();
    if (!page || !inputsOk(true))
        return;
    const QString find = replaceField->text();
    const QString with = PageEditor::normalizeLineBreaks(replaceWithField->text());
    QPointer<PageWindow> guard(page);

    FindEngine::ReplaceResult result;
    bool done = false;
    {
        // The block ends the busy cursor before any message is shown.
        BusyCursor busy;
        try {
            result = buildReplacement(page, find, with);
            if (result.status == FindEngine::ReplaceResult::Done) {
                // Copied before the page is touched, so the new text is on the clipboard even when
                // setPageText fails.
                QApplication::clipboard()->setText(result.text);
                done = setPageText(page, result.text);
            }
        } catch (const std::bad_alloc &) {
            result.status = FindEngine::ReplaceResult::Failed;
        }
    }
    // The guard is tested before page is used again, because the page may have been destroyed
    // during the build. No message is due here, only the close that may be waiting.
    if (result.status == FindEngine::ReplaceResult::Cancelled || !guard) {
        finishPendingClose();
        return;
    }
    if (!done) {
        m_workspace.prompter().message(noteTitle(), tr("Too much to handle at this time!"), MsgButtons::Ok, MsgIcon::None,
                           true);
        finishPendingClose();
        return;
    }
    m_workspace.showStatus(tr("Last Replace changed  ") + QString::number(result.count)
                               + tr(" occurrences."));
    PageEditor *pad = page->editor();
    // setPageText left the caret at 0, and the + 1 turns a line index into a line number.
    m_workspace.showLineNumber(pad->getLineFromChar(pad->selStart()) + 1);
    focusPage(page);
    // m_busy is false again by now, so closeEvent accepts this at once.
    close();
}
