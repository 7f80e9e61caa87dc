/*
 * Searches the page the dialog was opened for, ignoring letter case, and shows a match by
 * selecting it there. Find starts at the page's selection start, Find Next at m_nextStart, which a
 * hit in either command moves to the end of its match. Editing the search text turns Find on and
 * Find Next off; a hit by Find turns Find off and leaves Find Next on only when further matches
 * follow. A search that fails short of the whole page goes to askFromTop, which can put the caret
 * at 0 and run Find again.
 */
#include "authoring/FindDialog.h"

#include "core/common/Prompter.h"
#include "shell/PageEditor.h"
#include "shell/PageWindow.h"
#include "shell/Workspace.h"
#include "core/authoring/FindEngine.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <exception>
#include <optional>

namespace {
QString enterPrompt()
{
    return QCoreApplication::translate("FindDialog", "Enter search string above...");
}
// The constructor measures this text for the column width and runFind shows it, so both must take
// it from here or the result could be cut off.
QString notFoundText()
{
    return QCoreApplication::translate("FindDialog", "The highlighted text was not found");
}
}

FindDialog::FindDialog(Workspace &workspace)
    : DocumentDialog(workspace, tr("Find"))
{
    setObjectName(QStringLiteral("frmFind"));
    // The text column is as wide as the longest text it shows, in the dialog's own font,
    // so no result is cut off.
    const QFontMetrics fm(font());
    // The wider text gets 8 pixels to spare, and 200 is the least width: a widest text of 150
    // pixels gives 200, one of 230 gives 238 and puts the buttons at 254.
    const int column = qMax(200, qMax(fm.horizontalAdvance(notFoundText()), fm.horizontalAdvance(enterPrompt())) + 8);
    const int line = fm.height();
    const int buttons = column + 16;

    findField = new QLineEdit(this);
    findField->setObjectName(QStringLiteral("txtFind"));
    findField->setAccessibleName(tr("Text to find"));
    findField->setGeometry(8, 8, column, 22);
    promptLabel = new QLabel(enterPrompt(), this);
    promptLabel->setObjectName(QStringLiteral("lblEnter"));
    promptLabel->setGeometry(8, 32, column, qMax(18, line));
    resultLabel = new QLabel(this);
    resultLabel->setObjectName(QStringLiteral("lblResult"));
    // Two lines high, because the result texts contain a line break, such as the count above the
    // word for it.
    resultLabel->setGeometry(8, 32 + qMax(18, line) + 2, column, qMax(34, 2 * line));
    resultLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    findButton = makeButton(tr("Find"), "cmdFind");
    findButton->setGeometry(buttons, 8, 80, 24);
    findNextButton = makeButton(tr("Find Next"), "cmdFindNext");
    findNextButton->setGeometry(buttons, 36, 80, 24);
    findNextButton->setEnabled(false);
    cancelButton = makeButton(tr("Close"), "cmdCancel");
    cancelButton->setGeometry(buttons, 64, 80, 24);
    // With a line height of 15 the result label ends at row 85, and 85 + 9 = 94 gives way to the
    // minimum of 96; with 20 it ends at row 93 and the height becomes 102.
    setFixedSize(buttons + 88, qMax(96, resultLabel->geometry().bottom() + 9));

    connect(findField, &QLineEdit::textChanged, this, &FindDialog::onTextEdited);
    connect(findButton, &QPushButton::clicked, this, &FindDialog::onFindReleased);
    connect(findNextButton, &QPushButton::clicked, this, &FindDialog::runFindNext);
    connect(cancelButton, &QPushButton::clicked, this, &QWidget::close);
}

void FindDialog::place()
{
    // Its left edge 4600 twips left of the main window's right edge, 1300 twips below its top;
    // a dialog made wider by a large font still ends at that edge, so it stays on a
    // maximised window's screen.
    const QRect m = m_workspace.window().frameGeometry();
    // The integer divisions give 306 and 86 pixels. With the right edge at 1000, a frame 300 wide
    // starts at 694, while one 350 wide starts at 650 and ends exactly on the edge.
    const int right = m.x() + m.width();
    move(qMin(right - 4600 / 15, right - frameGeometry().width()), m.y() + 1300 / 15);
}

QPushButton *FindDialog::defaultButton() const
{
    // After a single match both buttons are off; Enter then does nothing, because keyPressEvent
    // tests isEnabled on the button it gets from here.
    return findButton->isEnabled() ? findButton : findNextButton;
}

void FindDialog::onTextEdited()
{
    // An edit makes the count and m_nextStart stale. Turning Find Next off keeps the old position
    // from being used until a new Find has set it.
    promptLabel->setText(findField->text().isEmpty() ? enterPrompt() : QString());
    findNextButton->setEnabled(false);
    findButton->setEnabled(true);
    resultLabel->clear();
}

void FindDialog::onFindReleased()
{
    if (findField->text().isEmpty()) {
        m_workspace.prompter().message(tr("Ferrith Note:"), tr("You must enter text to find..."),
                           MsgButtons::Ok, MsgIcon::None, true);
        findField->setFocus();
        return;
    }
    runFind();
}

void FindDialog::selectMatch(PageWindow *page, int pos)
{
    // The selection takes its length from the search field, so the field must still hold the text
    // that was searched for.
    page->editor()->select(pos, int(findField->text().size()));
    focusPage(page);
}

void FindDialog::runFind()
{
    PageWindow *page = raisePage();
    if (!page)
        return;
    resultLabel->setText(tr("\nSearching..."));
    // Painted at once, because the search below blocks the event loop and the text would otherwise
    // appear too late.
    resultLabel->repaint();
    // Held in an optional so that it can be ended early, before askFromTop puts its question.
    std::optional<BusyCursor> busy(std::in_place);

    PageEditor *pad = page->editor();
    const QString what = findField->text();
    const QString all = pad->text();
    const int start = pad->selStart();
    const qsizetype pos = FindEngine::indexOf(all, what, start, Qt::CaseInsensitive);
    if (pos >= 0) {
        selectMatch(page, int(pos));
        m_nextStart = int(pos + what.size());
        // The count starts at the match just selected and includes it, so n > 1 means that at
        // least one more follows. With three matches on the page and the caret past the first, the
        // result shows 2.
        const qsizetype n = FindEngine::countOccurrences(all, what, pos, Qt::CaseInsensitive);
        findButton->setEnabled(false);
        findNextButton->setEnabled(n > 1);
        resultLabel->setText(QString::number(n) + tr("\noccurrences"));
        return;
    }
    // A search from 0 has covered the whole page, so asking to start at the top makes sense only
    // for a later start. This also ends the round trip through askFromTop, which sets the start to
    // 0 before it calls back.
    if (start != 0) {
        busy.reset();
        askFromTop();
        return;
    }
    resultLabel->setText(QLatin1Char('\n') + notFoundText());
    findField->setFocus();
    findField->selectAll();
}

void FindDialog::runFindNext()
{
    PageWindow *page = raisePage();
    if (!page)
        return;
    std::optional<BusyCursor> busy(std::in_place);
    resultLabel->repaint();
    const QString what = findField->text();
    // The text is read afresh, but the search goes on from m_nextStart and not from the caret, so
    // moving the caret between two clicks does not change where it continues. A two-letter match
    // at 10 sets the next start to 12.
    const qsizetype pos = FindEngine::indexOf(page->editor()->text(), what, m_nextStart, Qt::CaseInsensitive);
    if (pos >= 0) {
        m_nextStart = int(pos + what.size());
        selectMatch(page, int(pos));
        return;
    }
    busy.reset();
    askFromTop();
}

void FindDialog::askFromTop()
{
    const MsgAnswer a = m_workspace.prompter().message(
        tr("Larkspan"),
        tr("String not found.\nCare to search from the top of the page?"), MsgButtons::YesNo,
        MsgIcon::None, true);
    if (a == MsgAnswer::Yes) {
        // The page may have gone while the question was up.
        if (PageWindow *p = page()) {
            p->editor()->setSelStart(0);
            runFind();
        }
        return;
    }
    resultLabel->clear();
    // Clearing a filled field runs onTextEdited, which brings the prompt back, turns Find on and
    // Find Next off.
    findField->clear();
    findField->setFocus();
}
