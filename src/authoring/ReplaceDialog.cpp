/*
 * Replaces text in a page, one occurrence at a time or all at once. Both commands raise the page,
 * check the inputs and build a FindEngine::Search from the fields and option boxes. Replace Next
 * edits the first match in place. Replace All has buildReplacement compose a whole new text while
 * events keep running, then setPageText puts it in as one edit. Because the page or dialog can go
 * away during that run, m_busy, m_stop and a QPointer to the page carry the state between the
 * steps.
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
#include <QCheckBox>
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
    m_replaceLabel = new QLabel(tr("Replace..."), this);
    m_replaceLabel->setObjectName(QStringLiteral("Label1"));
    m_replaceLabel->setGeometry(8, 6, 200, 18);
    m_replaceField = new QLineEdit(this);
    m_replaceField->setObjectName(QStringLiteral("txtReplace"));
    m_replaceField->setAccessibleName(tr("Text to be replaced"));
    m_replaceField->setGeometry(8, 24, 200, 22);
    m_replaceWithLabel = new QLabel(tr("Replace with..."), this);
    m_replaceWithLabel->setObjectName(QStringLiteral("Label2"));
    m_replaceWithLabel->setGeometry(8, 50, 200, 18);
    m_replaceWithField = new QLineEdit(this);
    m_replaceWithField->setObjectName(QStringLiteral("txtReplaceWith"));
    m_replaceWithField->setAccessibleName(tr("Text to replace with"));
    m_replaceWithField->setGeometry(8, 68, 200, 22);

    m_replaceButton = makeButton(tr("Replace Next"), "cmdReplace");
    m_replaceButton->setGeometry(216, 10, 96, 24);
    m_replaceAllButton = makeButton(tr("Replace All"), "cmdReplaceAll");
    m_replaceAllButton->setGeometry(216, 38, 96, 24);
    m_cancelButton = makeButton(tr("Cancel"), "cmdCancel");
    m_cancelButton->setGeometry(216, 66, 96, 24);
    // Today's Replace compares letter case exactly: "Match case" starts ticked.
    FindEngine::SearchOptions defaults;
    defaults.matchCase = true;
    // Must come before setFixedSize, which reads the area these boxes take up.
    addSearchBoxes(QStringLiteral("Replace"), defaults, 8, 98);
    // At least 320 wide, otherwise 8 past the boxes: a right edge of 250 gives 320, and one of 330
    // gives 338.
    setFixedSize(qMax(320, searchBoxesArea().right() + 8), searchBoxesArea().bottom() + 8);

    connect(m_replaceButton, &QPushButton::clicked, this, &ReplaceDialog::runReplaceNext);
    connect(m_replaceAllButton, &QPushButton::clicked, this, &ReplaceDialog::runReplaceAll);
    connect(m_cancelButton, &QPushButton::clicked, this, &QWidget::close);
}

void ReplaceDialog::place()
{
    // Its right edge on the main window's right edge, its top on the main window's top.
    const QRect m = m_workspace.window().frameGeometry();
    // x plus width is used because QRect::right() is one pixel less. A main window at 100 with
    // width 1000 and a dialog 330 wide put the dialog at 770.
    move(m.x() + m.width() - frameGeometry().width(), m.y());
}

QString ReplaceDialog::replaceEverywhere(const QString &text, const QString &find, const QString &with)
{
    // Takes no account of the option boxes, which a static method cannot reach.
    return FindEngine::replaceEverywhere(text, find, with);
}

bool ReplaceDialog::inputsOk(bool forAll)
{
    // Checked first and returns at once, so two empty fields bring up one message, not two.
    if (m_replaceField->text().isEmpty()) {
        m_workspace.prompter().message(noteTitle(), tr("Enter text to be replaced."), MsgButtons::Ok, MsgIcon::None, true);
        return false;
    }
    // An empty replacement is refused, so leaving the field blank does not delete matches.
    if (m_replaceWithField->text().isEmpty()) {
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
    // The search text is selected so that typing replaces it right away.
    m_replaceField->setFocus();
    m_replaceField->selectAll();
}

void ReplaceDialog::runReplaceNext()
{
    PageWindow *page = raisePage();
    if (!page || !inputsOk(false))
        return;
    const QString find = m_replaceField->text();
    const QString with = PageEditor::normalizeLineBreaks(m_replaceWithField->text());
    PageEditor *pad = page->editor();
    const FindEngine::Search search(find, searchOptions());
    if (!validSearch(search, noteTitle()))
        return;
    // Always the first occurrence of the page, whatever the caret.
    const QString all = pad->text();
    const FindEngine::Match match = search.next(all, 0);
    if (!match.found()) {
        noMatch();
        return;
    }
    const qsizetype p = match.pos;
    // Worked out from the same text the match was found in, before the page is edited. Its size
    // can differ from that of the typed text, so the caret position below is based on this string:
    // a match at 10 replaced by 5 characters puts the caret at 15.
    const QString replacement = search.replacement(all, match, with);
    m_workspace.showStatus(tr("Last Replace changed 1 occurrence."));
    pad->select(int(p), int(match.length));
    pad->setSelText(replacement);
    focusPage(page);
    pad->setSelStart(int(p + replacement.size()));

    // Once no further occurrence follows, both buttons stay off for the dialog's life.
    if (!search.next(pad->text(), p + 1).found()) {
        m_exhausted = true;
        m_replaceButton->setEnabled(false);
        m_replaceAllButton->setEnabled(false);
    }
}

bool ReplaceDialog::setPageText(PageWindow *page, const QString &text)
{
    PageEditor *pad = page->editor();
    bool touched = false;
    // The lambda writes to a local variable, so the connection has to be cut before this method
    // returns.
    const QMetaObject::Connection watch = connect(pad, &PageEditor::changed, pad, [&touched] { touched = true; });
    pad->replaceWholeText(text);
    disconnect(watch);
    // The engine reports a failure (memory, a locked text) by leaving the edit undone or
    // half done; only a half-done edit is taken back, never an earlier one.
    if (!touched || pad->textLength() != text.size()) {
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
    // The earlier read-only state is stored before it is overwritten, so a page that was read-only
    // before stays so afterwards.
    PageLock(PageEditor *pad, bool &busy)
        : pad(pad), busy(busy), wasReadOnly(pad->isReadOnly())
    {
        busy = true;
        pad->setReadOnly(true);
    }
    // Runs on an exception too, so neither the busy flag nor the read-only state can be left
    // behind.
    ~PageLock()
    {
        busy = false;
        // The page may have been destroyed while events ran; the QPointer is null then and there
        // is nothing to restore.
        if (pad)
            pad->setReadOnly(wasReadOnly);
    }
    QPointer<PageEditor> pad;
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
    const FindEngine::Search search(find, searchOptions());
    if (!validSearch(search, noteTitle())) {
        // An invalid search and a missing match both end as Cancelled, which makes runReplaceAll
        // stop without adding its own failure message.
        result.status = FindEngine::ReplaceResult::Cancelled;
        return result;
    }
    if (!search.next(old, 0).found()) {
        result.status = FindEngine::ReplaceResult::Cancelled;
        noMatch();
        return result;
    }
    // The new text is built from the old one and replaces it whole, so the page stays
    // read-only while pending messages run; a change that still gets through (a reset
    // from code) makes the pass run again on the new text.
    m_stop = false;
    m_replaceButton->setEnabled(false);
    m_replaceAllButton->setEnabled(false);
    {
        PageLock lock(pad, m_busy);
        bool changedMeanwhile = false;
        const QMetaObject::Connection watch =
            connect(pad, &PageEditor::changed, this, [&changedMeanwhile] { changedMeanwhile = true; });
        // Handles pending events first and tests afterwards, so a stop or a page lost during those
        // events ends the pass at once.
        const FindEngine::KeepGoing keepGoing = [this, &guard] {
            QCoreApplication::processEvents();
            return !m_stop && !guard.isNull();
        };
        try {
            result = search.replaceAll(old, with, keepGoing, m_pumpIntervalMs);
            // Once more on the changed text, without pauses, so nothing can come between.
            if (result.status == FindEngine::ReplaceResult::Done && changedMeanwhile && guard)
                result = search.replaceAll(pad->text(), with);
        } catch (const std::bad_alloc &) {
            result = FindEngine::ReplaceResult{FindEngine::ReplaceResult::Failed, QString(), 0};
        }
        disconnect(watch);
    }
    // Replace Next may have switched the buttons off for good, so they are restored from
    // m_exhausted instead of simply being enabled.
    m_replaceButton->setEnabled(!m_exhausted);
    m_replaceAllButton->setEnabled(!m_exhausted);
    // Overrides even a finished pass, so a text built for a lost page or a stopped run is not
    // written.
    if (!guard || m_stop)
        result.status = FindEngine::ReplaceResult::Cancelled;
    return result;
}

void ReplaceDialog::runReplaceAll()
{
    PageWindow *page = raisePage();
    if (!page || !inputsOk(true))
        return;
    const QString find = m_replaceField->text();
    const QString with = PageEditor::normalizeLineBreaks(m_replaceWithField->text());
    QPointer<PageWindow> guard(page);

    FindEngine::ReplaceResult result;
    bool done = false;
    {
        // The inner block ends the busy cursor before the failure message further down.
        BusyCursor busy;
        try {
            result = buildReplacement(page, find, with);
            if (result.status == FindEngine::ReplaceResult::Done) {
                // The whole new text goes to the clipboard before the page is changed, so it is
                // there even if setPageText fails.
                QApplication::clipboard()->setText(result.text);
                // Done comes back only while the page still exists, so the plain pointer can be
                // used here.
                done = setPageText(page, result.text);
            }
        } catch (const std::bad_alloc &) {
            result.status = FindEngine::ReplaceResult::Failed;
        }
    }
    // The early exits after the run go through finishPendingClose; a successful run calls close
    // itself.
    if (result.status == FindEngine::ReplaceResult::Cancelled || !guard) {
        finishPendingClose();
        return;
    }
    // Covers both a pass that ran out of memory and an editor that did not take the text.
    if (!done) {
        m_workspace.prompter().message(noteTitle(), tr("Too much to handle at this time!"), MsgButtons::Ok, MsgIcon::None,
                           true);
        finishPendingClose();
        return;
    }
    m_workspace.showStatus(tr("Last Replace changed  ") + QString::number(result.count)
                               + tr(" occurrences."));
    PageEditor *pad = page->editor();
    // Line numbers from the editor count from 0 and the display counts from 1. setPageText has
    // just put the caret at the start.
    m_workspace.showLineNumber(pad->getLineFromChar(pad->selStart()) + 1);
    focusPage(page);
    close();
}
