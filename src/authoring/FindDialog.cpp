#include "authoring/FindDialog.h"

#include "core/common/Prompter.h"
#include "shell/PageEditor.h"
#include "shell/PageWindow.h"
#include "shell/MainWindow.h"
#include "core/authoring/FindEngine.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <exception>
#include <optional>

namespace {
const QString kEnterPrompt = QStringLiteral("Enter search string above...");
const QString kNotFound = QStringLiteral("The highlighted text was not found");
}

FindDialog::FindDialog(MainWindow &main)
    : DocumentDialog(main, QStringLiteral("Find"))
{
    setObjectName(QStringLiteral("frmFind"));
    // The text column is as wide as the longest text it shows, in the dialog's own font,
    // so no result is cut off.
    const QFontMetrics fm(font());
    const int column = qMax(200, qMax(fm.horizontalAdvance(kNotFound), fm.horizontalAdvance(kEnterPrompt)) + 8);
    const int line = fm.height();
    const int buttons = column + 16;

    txtFind = new QLineEdit(this);
    txtFind->setObjectName(QStringLiteral("txtFind"));
    txtFind->setAccessibleName(QStringLiteral("Text to find"));
    txtFind->setGeometry(8, 8, column, 22);
    lblEnter = new QLabel(kEnterPrompt, this);
    lblEnter->setObjectName(QStringLiteral("lblEnter"));
    lblEnter->setGeometry(8, 32, column, qMax(18, line));
    lblResult = new QLabel(this);
    lblResult->setObjectName(QStringLiteral("lblResult"));
    lblResult->setGeometry(8, 32 + qMax(18, line) + 2, column, qMax(34, 2 * line));
    lblResult->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    cmdFind = makeButton(QStringLiteral("Find"), "cmdFind");
    cmdFind->setGeometry(buttons, 8, 80, 24);
    cmdFindNext = makeButton(QStringLiteral("Find Next"), "cmdFindNext");
    cmdFindNext->setGeometry(buttons, 36, 80, 24);
    cmdFindNext->setEnabled(false);
    cmdCancel = makeButton(QStringLiteral("Close"), "cmdCancel");
    cmdCancel->setGeometry(buttons, 64, 80, 24);
    setFixedSize(buttons + 88, qMax(96, lblResult->geometry().bottom() + 9));

    connect(txtFind, &QLineEdit::textChanged, this, &FindDialog::onTextEdited);
    // An unexpected failure (memory for a huge page) ends the search silently.
    connect(cmdFind, &QPushButton::clicked, this, [this] {
        try {
            onFindReleased();
        } catch (const std::exception &) {
        }
    });
    connect(cmdFindNext, &QPushButton::clicked, this, [this] {
        try {
            runFindNext();
        } catch (const std::exception &) {
        }
    });
    connect(cmdCancel, &QPushButton::clicked, this, &QWidget::close);
}

void FindDialog::place()
{
    // Its left edge 4600 twips left of the main window's right edge, 1300 twips below its top;
    // a dialog made wider by a large font still ends at that edge, so it stays on a
    // maximised window's screen.
    const QRect m = m_main.frameGeometry();
    const int right = m.x() + m.width();
    move(qMin(right - 4600 / 15, right - frameGeometry().width()), m.y() + 1300 / 15);
}

void FindDialog::onTextEdited()
{
    lblEnter->setText(txtFind->text().isEmpty() ? kEnterPrompt : QString());
    cmdFindNext->setEnabled(false);
    cmdFind->setEnabled(true);
    lblResult->clear();
}

void FindDialog::onFindReleased()
{
    if (txtFind->text().isEmpty()) {
        prompter().message(QStringLiteral("Ferrith Note:"), QStringLiteral("You must enter text to find..."),
                           MsgButtons::Ok, MsgIcon::None, true);
        txtFind->setFocus();
        return;
    }
    runFind();
}

void FindDialog::selectMatch(PageWindow *page, int pos)
{
    page->editor()->select(pos, int(txtFind->text().size()));
    focusPage(page);
}

void FindDialog::runFind()
{
    PageWindow *page = raisePage();
    if (!page)
        return;
    lblResult->setText(QStringLiteral("\nSearching..."));
    lblResult->repaint();
    std::optional<BusyCursor> busy(std::in_place);

    PageEditor *pad = page->editor();
    const QString what = txtFind->text();
    const QString all = pad->text();
    const int start = pad->selStart();
    const qsizetype pos = FindEngine::indexOf(all, what, start, Qt::CaseInsensitive);
    if (pos >= 0) {
        selectMatch(page, int(pos));
        m_nextStart = int(pos + what.size());
        const qsizetype n = FindEngine::countOccurrences(all, what, pos, Qt::CaseInsensitive);
        cmdFind->setEnabled(false);
        cmdFindNext->setEnabled(n > 1);
        lblResult->setText(QString::number(n) + QStringLiteral("\noccurrences"));
        return;
    }
    if (start != 0) {
        busy.reset();
        askFromTop();
        return;
    }
    lblResult->setText(QLatin1Char('\n') + kNotFound);
    txtFind->setFocus();
    txtFind->selectAll();
}

void FindDialog::runFindNext()
{
    PageWindow *page = raisePage();
    if (!page)
        return;
    std::optional<BusyCursor> busy(std::in_place);
    lblResult->repaint();
    const QString what = txtFind->text();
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
    const MsgAnswer a = prompter().message(
        QStringLiteral("Larkspan"),
        QStringLiteral("String not found.\nCare to search from the top of the page?"), MsgButtons::YesNo,
        MsgIcon::None, true);
    if (a == MsgAnswer::Yes) {
        // The page may have gone while the question was up.
        if (PageWindow *p = page()) {
            p->editor()->setSelStart(0);
            runFind();
        }
        return;
    }
    lblResult->clear();
    txtFind->clear();
    txtFind->setFocus();
}
