/*
 * Builds the Find window and searches the page the dialog was opened on. A first search starts at
 * the caret, selects the match it finds, shows how many matches lie from there on, and hands over
 * from Find to Find Next, which goes on from the remembered end of the last match. Editing the
 * search text returns the dialog to its first-search state. When Find Next, or a first search
 * begun below the top, finds nothing more, the user is asked whether to start at the top, and Yes
 * runs the first search again.
 */
#include "authoring/FindDialog.h"

#include "core/common/Prompter.h"
#include "shell/PageEditor.h"
#include "shell/PageWindow.h"
#include "shell/Workspace.h"
#include "core/authoring/FindEngine.h"

#include <QCoreApplication>
#include <QLabel>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <exception>
#include <optional>

namespace {
QString enterPrompt()
{
    return QCoreApplication::translate("FindDialog", "Enter search string above...");
}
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
    // The 8 pixels are slack beside the text: a longest text of 230 pixels gives a column of 238,
    // while one of 180 stays at the minimum of 200.
    const int column = qMax(200, qMax(fm.horizontalAdvance(notFoundText()), fm.horizontalAdvance(enterPrompt())) + 8);
    const int line = fm.height();
    const int buttons = column + 16;

    m_findField = new QLineEdit(this);
    m_findField->setObjectName(QStringLiteral("txtFind"));
    m_findField->setAccessibleName(tr("Text to find"));
    m_findField->setGeometry(8, 8, column, 22);
    m_promptLabel = new QLabel(enterPrompt(), this);
    m_promptLabel->setObjectName(QStringLiteral("lblEnter"));
    m_promptLabel->setGeometry(8, 32, column, qMax(18, line));
    m_resultLabel = new QLabel(this);
    m_resultLabel->setObjectName(QStringLiteral("lblResult"));
    // At least two text lines high, because the results contain a line break: the count stands
    // above its word, and the other messages start with an empty line.
    m_resultLabel->setGeometry(8, 32 + qMax(18, line) + 2, column, qMax(34, 2 * line));
    m_resultLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_findButton = makeButton(tr("Find"), "cmdFind");
    m_findButton->setGeometry(buttons, 8, 80, 24);
    m_findNextButton = makeButton(tr("Find Next"), "cmdFindNext");
    m_findNextButton->setGeometry(buttons, 36, 80, 24);
    m_findNextButton->setEnabled(false);
    m_cancelButton = makeButton(tr("Close"), "cmdCancel");
    m_cancelButton->setGeometry(buttons, 64, 80, 24);
    // Today's Find ignores letter case: every box starts clear.
    const int boxesTop = qMax(96, m_resultLabel->geometry().bottom() + 9);
    addSearchBoxes(QStringLiteral("Find"), FindEngine::SearchOptions{}, 8, boxesTop);
    // Has to follow addSearchBoxes, since searchBoxesArea reads the three boxes it creates. The
    // wider of button column and box row sets the width: a text column of 200 puts the buttons at
    // 216 and asks for at least 304.
    setFixedSize(qMax(buttons + 88, searchBoxesArea().right() + 8), searchBoxesArea().bottom() + 8);

    connect(m_findField, &QLineEdit::textChanged, this, &FindDialog::onTextEdited);
    connect(m_findButton, &QPushButton::clicked, this, &FindDialog::onFindReleased);
    connect(m_findNextButton, &QPushButton::clicked, this, &FindDialog::runFindNext);
    connect(m_cancelButton, &QPushButton::clicked, this, &QWidget::close);
}

void FindDialog::place()
{
    // Its left edge 4600 twips left of the main window's right edge, 1300 twips below its top;
    // a dialog made wider by a large font still ends at that edge, so it stays on a
    // maximised window's screen.
    const QRect m = m_workspace.window().frameGeometry();
    const int right = m.x() + m.width();
    // At 15 twips to the pixel the whole-number divisions give 306 and 86 pixels. With the main
    // window's right edge at 1100, a dialog 320 wide goes to min(794, 780) = 780 and so ends
    // exactly at that edge.
    move(qMin(right - 4600 / 15, right - frameGeometry().width()), m.y() + 1300 / 15);
}

QPushButton *FindDialog::defaultButton() const
{
    // After a search with a single match both buttons are disabled; Enter then does nothing,
    // because the key handler checks that the button is enabled.
    return m_findButton->isEnabled() ? m_findButton : m_findNextButton;
}

// textChanged also fires when code changes the field, so the clear() in askFromTop comes through
// here as well.
void FindDialog::onTextEdited()
{
    m_promptLabel->setText(m_findField->text().isEmpty() ? enterPrompt() : QString());
    m_findNextButton->setEnabled(false);
    m_findButton->setEnabled(true);
    m_resultLabel->clear();
}

void FindDialog::onFindReleased()
{
    if (m_findField->text().isEmpty()) {
        m_workspace.prompter().message(tr("Ferrith Note:"), tr("You must enter text to find..."),
                           MsgButtons::Ok, MsgIcon::None, true);
        m_findField->setFocus();
        return;
    }
    runFind();
}

void FindDialog::selectMatch(PageWindow *page, int pos, int length)
{
    page->editor()->select(pos, length);
    focusPage(page);
}

void FindDialog::runFind()
{
    PageWindow *page = raisePage();
    if (!page)
        return;
    m_resultLabel->setText(tr("\nSearching..."));
    // The search runs on this thread, so without an immediate repaint the label would not show the
    // new text until it was over.
    m_resultLabel->repaint();
    // Held in an optional so that it can be ended early, before a question is put to the user.
    std::optional<BusyCursor> busy(std::in_place);

    PageEditor *pad = page->editor();
    const FindEngine::Search search(m_findField->text(), searchOptions());
    if (!validSearch(search, tr("Ferrith Note:"))) {
        m_resultLabel->clear();
        m_findField->setFocus();
        return;
    }
    const QString all = pad->text();
    const int start = pad->selStart();
    const FindEngine::Match match = search.next(all, start);
    if (match.found()) {
        const qsizetype pos = match.pos;
        selectMatch(page, int(pos), int(match.length));
        // A match at 40 of length 5 makes Find Next start at 45, wherever the caret has gone by
        // then.
        m_nextStart = int(pos + match.length);
        // Counting starts at the match itself, so it is included, and only a count above 1 leaves
        // something for Find Next.
        const qsizetype n = search.count(all, pos);
        m_findButton->setEnabled(false);
        m_findNextButton->setEnabled(n > 1);
        m_resultLabel->setText(QString::number(n) + tr("\noccurrences"));
        return;
    }
    // A search begun at 0 has covered the whole page, so asking again would be pointless. This
    // also ends the round trip through askFromTop, which puts the caret at 0 before it calls back.
    if (start != 0) {
        busy.reset();
        askFromTop();
        return;
    }
    m_resultLabel->setText(QLatin1Char('\n') + notFoundText());
    m_findField->setFocus();
    m_findField->selectAll();
}

void FindDialog::runFindNext()
{
    PageWindow *page = raisePage();
    if (!page)
        return;
    std::optional<BusyCursor> busy(std::in_place);
    m_resultLabel->repaint();
    const FindEngine::Search search(m_findField->text(), searchOptions());
    if (!validSearch(search, tr("Ferrith Note:")))
        return;
    const FindEngine::Match match = search.next(page->editor()->text(), m_nextStart);
    if (match.found()) {
        m_nextStart = int(match.pos + match.length);
        selectMatch(page, int(match.pos), int(match.length));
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
    // Anything but Yes drops the search: emptying the field brings back the prompt and the Find
    // button through onTextEdited.
    m_resultLabel->clear();
    m_findField->clear();
    m_findField->setFocus();
}
