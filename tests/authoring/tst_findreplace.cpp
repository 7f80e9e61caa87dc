/*
 * Drives the Find and Replace dialogs through a shown main window, with toolbar buttons, mouse
 * clicks and keys, and checks what they do to the page, the labels, the focus and the status bar.
 * A test builds a Fixture, opens a dialog from it, works the dialog's controls by object name and
 * then reads the page's editor back. Message boxes go to one scripted prompter shared by the
 * tests, which records each call, so an answer has to be queued before the click that raises the
 * question. Dialogs are hidden first and deleted later by the event loop, so tests watch them
 * through QPointer and wait with the QTRY macros.
 */
#include "shell/PageEditor.h"
#include "shell/PageWindow.h"
#include "app/ProgramWindow.h"
#include "shell/Workspace.h"
#include "authoring/FindReplaceCommands.h"
#include "authoring/FindDialog.h"
#include "authoring/ReplaceDialog.h"
#include "files/FileCommands.h"
#include "support/Controls.h"
#include "support/ScriptedPrompter.h"
#include "support/TestMain.h"

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

// Compared as a whole with the recorded message, so the line break between the two sentences is
// part of what is checked.
const QString kFromTop = QStringLiteral("String not found.\nCare to search from the top of the page?");

// A main window with one page holding text, the caret at caret, unmodified.
struct Fixture
{
    // Owns the window for the length of one test, so each data row starts with a new window, new
    // pages and no dialog left from the row before.
    std::unique_ptr<ProgramWindow> main = std::make_unique<ProgramWindow>(testServices());
    // Not owned. It stays on the page made by the constructor even when addPage opens more, and it
    // dangles once a test has closed that page.
    PageWindow *page = nullptr;

    // The order matters: the window has to be on screen before a page and its dialogs are used,
    // because the focus and position checks depend on a window that the system really shows.
    explicit Fixture(const QString &text, int caret = 0)
    {
        main->workspace().setTempPath(testRootFolder() + QStringLiteral("/"));
        // A known place and size leaves room to the left of the right edge, from which the Find
        // dialog's position is measured.
        main->setGeometry(100, 50, 900, 600);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        page = addPage(text, caret);
    }
    // Opens a further page and returns it without changing the page member. Undo history and the
    // modified flag are reset after the text goes in, so that what a test later sees in them comes
    // from the dialog at work. The caret is set last, once there is text for it to stand in.
    PageWindow *addPage(const QString &text, int caret = 0)
    {
        PageWindow *p = main->fileCommands()->newDocument();
        p->editor()->setText(text);
        p->editor()->clearUndo();
        p->setModified(false);
        p->editor()->setSelStart(caret);
        return p;
    }
    // The editor of the first page, whichever page is active at the moment.
    PageEditor *pad() const { return page->editor(); }
    // Goes through the toolbar, as a user would, and then asks the command object for the dialog.
    // The result is null when none opened, as on an empty page, so callers give the fixture some
    // text first.
    FindDialog *openFind()
    {
        main->runToolButton(9);
        return main->findReplace()->findDialog();
    }
    // Same path as openFind with the other button number. Both dialogs can be open at once, and
    // several tests rely on that.
    ReplaceDialog *openReplace()
    {
        main->runToolButton(10);
        return main->findReplace()->replaceDialog();
    }
};

// Sends press and release. A disabled button ignores them, which the row "turned off for good"
// uses to show that a further click changes nothing.
void click(QPushButton *b)
{
    QTest::mouseClick(b, Qt::LeftButton);
}

// One row for each dialog.
void addDialogRows()
{
    QTest::addColumn<bool>("replace");
    QTest::newRow("find") << false;
    QTest::newRow("replace") << true;
}

// Replaces the whole content of the field in one step instead of typing it, then starts the
// search. The search begins at the page's caret, so a test that needs another starting point must
// place the caret first.
void findText(FindDialog *d, const QString &what)
{
    control<QLineEdit>(d, "txtFind")->setText(what);
    click(control<QPushButton>(d, "cmdFind"));
}

} // namespace

// Qt Test runs the private slots without parameters as tests and feeds each one the rows of the
// slot with the same name plus _data. The tests share no members; the prompter and the clipboard
// are the state that outlives a single test.
class FindReplaceTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test and again before each data row, so a check such as calls.size() being
    // 1 counts the messages of that row alone.
    void init() { scriptedPrompter().clear(); }

    // ---- Find ----

    void dialogsOpenFromToolbarOnlyForNonEmptyPage_data()
    {
        // The button numbers are those used by openFind (9) and openReplace (10). The test presses
        // the button itself, because here a missing dialog is a valid outcome.
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("opens");
        QTest::newRow("find, empty page") << 9 << "" << false;
        QTest::newRow("find, page with text") << 9 << "x" << true;
        QTest::newRow("replace, empty page") << 10 << "" << false;
        QTest::newRow("replace, page with text") << 10 << "x" << true;
    }
    void dialogsOpenFromToolbarOnlyForNonEmptyPage()
    {
        QFETCH(int, button);
        QFETCH(QString, text);
        QFETCH(bool, opens);
        Fixture f(text);
        f.main->runToolButton(button);
        // The cast gives both branches of the conditional a common type; the two dialog pointers
        // do not convert to each other.
        QWidget *d = button == 9 ? static_cast<QWidget *>(f.main->findReplace()->findDialog())
                                 : f.main->findReplace()->replaceDialog();
        // A null pointer is how the command object reports that nothing opened. The rows with an
        // empty page end here, as the checks below need a dialog.
        QCOMPARE(d != nullptr, opens);
        if (!opens)
            return;
        QVERIFY(d->isVisible());
        // Each dialog exists at most once.
        f.main->runToolButton(button);
        QWidget *again = button == 9 ? static_cast<QWidget *>(f.main->findReplace()->findDialog())
                                     : f.main->findReplace()->replaceDialog();
        QCOMPARE(again, d);
        // The same pointer coming back would not rule out a second dialog created on the side, so
        // the children of the main window are counted too.
        QCOMPARE(f.main->findChildren<DocumentDialog *>().size(), 1);
    }

    // Opens both dialogs together and checks their window flags, their positions against the main
    // window's frame, and the texts and button states they start with.
    void dialogsAreFixedTopmostAndPlaced()
    {
        Fixture f(QStringLiteral("text"));
        FindDialog *find = f.openFind();
        ReplaceDialog *rep = f.openReplace();
        QVERIFY(find && rep);
        QCOMPARE(find->windowTitle(), QStringLiteral("Find"));
        QCOMPARE(rep->windowTitle(), QStringLiteral("Replace"));
        // The frame is measured, not the client area, so the title bar and borders count in the
        // positions below.
        const QRect m = f.main->frameGeometry();
        for (QWidget *d : {static_cast<QWidget *>(find), static_cast<QWidget *>(rep)}) {
            QVERIFY(d->windowFlags() & Qt::WindowStaysOnTopHint);
            QVERIFY(d->isWindow());
            // Equal minimum and maximum sizes are what makes a window impossible to resize.
            QCOMPARE(d->minimumSize(), d->maximumSize());
        }
        // Find: 4600 twips left of the main window's right edge, 1300 twips below its top;
        // a dialog wider than that (a large font) ends at the main window's right edge.
        const int findLeft = qMin(m.right() + 1 - 306, m.right() + 1 - find->frameGeometry().width());
        // At 15 twips to a pixel, 4600 twips become 306 pixels and 1300 become 86, fractions
        // dropped. QRect::right() is the last pixel inside, hence the + 1. If that edge is at
        // 1000, a dialog 250 wide starts at 694 and ends inside, while one 350 wide starts at 650
        // so that it does not stick out.
        QCOMPARE(find->frameGeometry().topLeft(), QPoint(findLeft, m.top() + 86));
        QVERIFY(find->frameGeometry().right() <= m.right());
        // Replace: right edges line up, tops line up.
        QCOMPARE(rep->frameGeometry().right(), m.right());
        QCOMPARE(rep->frameGeometry().top(), m.top());

        QCOMPARE(control<QLabel>(find, "lblEnter")->text(), QStringLiteral("Enter search string above..."));
        QVERIFY(control<QLabel>(find, "lblResult")->text().isEmpty());
        QCOMPARE(control<QPushButton>(find, "cmdFind")->text(), QStringLiteral("Find"));
        QCOMPARE(control<QPushButton>(find, "cmdFindNext")->text(), QStringLiteral("Find Next"));
        QCOMPARE(control<QPushButton>(find, "cmdCancel")->text(), QStringLiteral("Close"));
        QVERIFY(control<QPushButton>(find, "cmdFind")->isEnabled());
        // Find Next has nothing to continue from before a first search, so it starts disabled
        // while Find is enabled.
        QVERIFY(!control<QPushButton>(find, "cmdFindNext")->isEnabled());
        QCOMPARE(control<QLabel>(rep, "Label1")->text(), QStringLiteral("Replace..."));
        QCOMPARE(control<QLabel>(rep, "Label2")->text(), QStringLiteral("Replace with..."));
        QCOMPARE(control<QPushButton>(rep, "cmdReplace")->text(), QStringLiteral("Replace Next"));
        QCOMPARE(control<QPushButton>(rep, "cmdReplaceAll")->text(), QStringLiteral("Replace All"));
        QCOMPARE(control<QPushButton>(rep, "cmdCancel")->text(), QStringLiteral("Cancel"));
        QVERIFY(control<QPushButton>(rep, "cmdReplace")->isEnabled() && control<QPushButton>(rep, "cmdReplaceAll")->isEnabled());
    }

    // Every text a label of the fixed-size dialogs shows fits in it, clear of the buttons.
    void labelTextsFitTheirDialogs()
    {
        // The texts are measured with each label's own font and never set, so states such as a
        // running search or a five-digit count are covered without having to be reached.
        Fixture f(QStringLiteral("text"));
        FindDialog *find = f.openFind();
        ReplaceDialog *rep = f.openReplace();
        QVERIFY(find && rep);
        // lblResult is listed once for each message it can show, since the longest line and the
        // number of lines differ between them.
        const QList<std::pair<QLabel *, QString>> shown = {
            {control<QLabel>(find, "lblEnter"), QStringLiteral("Enter search string above...")},
            {control<QLabel>(find, "lblResult"), QStringLiteral("\nSearching...")},
            {control<QLabel>(find, "lblResult"), QStringLiteral("\nThe highlighted text was not found")},
            {control<QLabel>(find, "lblResult"), QStringLiteral("12345\noccurrences")},
            {control<QLabel>(rep, "Label1"), QStringLiteral("Replace...")},
            {control<QLabel>(rep, "Label2"), QStringLiteral("Replace with...")},
        };
        for (const auto &[label, text] : shown) {
            const QFontMetrics fm(label->font());
            // Empty parts are kept by split, so a text that begins with a line break counts as two
            // lines and needs the height of both.
            const QStringList lines = text.split(QLatin1Char('\n'));
            int widest = 0;
            for (const QString &line : lines)
                widest = qMax(widest, fm.horizontalAdvance(line));
            QVERIFY2(label->width() >= widest, qPrintable(text));
            // With a line height of 16 pixels, for example, "12345\noccurrences" needs a label at
            // least 32 pixels high.
            QVERIFY2(label->height() >= int(lines.size()) * fm.height(), qPrintable(text));
            // geometry() is relative to the label's parent, so comparing it with the window's
            // rect, and below with the buttons, relies on labels and buttons sitting directly in
            // the dialog.
            QVERIFY2(label->window()->rect().contains(label->geometry()), qPrintable(text));
            for (QPushButton *b : label->window()->findChildren<QPushButton *>())
                QVERIFY2(!label->geometry().intersects(b->geometry()), qPrintable(text));
        }
    }

    // The column first is the position selected by Find, and nexts lists the positions that
    // successive clicks on Find Next must reach. The count in label covers the matches from the
    // caret to the end of the page, the first one included.
    void findSelectsFirstMatchAndCountsToTheEnd_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("first");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("nextOn");
        QTest::addColumn<QList<int>>("nexts");

        // The matches start at 0, 5 and 10. All three count although their letter case differs,
        // because Find ignores case.
        QTest::newRow("three letter cases") << "Cat, cat, CAT" << 0 << "cat" << 0 << "3\noccurrences" << true
                                            << QList<int>{5, 10};
        // The search goes on behind the end of a match, so "aa" is found at 0 and 2 but not at 1,
        // and the count is 2, not 3.
        QTest::newRow("aa in aaaa") << "aaaa" << 0 << "aa" << 0 << "2\noccurrences" << true << QList<int>{2};
        // With a single match there is nothing to go on to, so Find Next stays off.
        QTest::newRow("exactly one match") << "a cat" << 0 << "CAT" << 2 << "1\noccurrences" << false << QList<int>{};
        // The caret at 1 is already past the start of the first "cat". That one is neither
        // selected nor counted, which leaves the matches at 4 and 8.
        QTest::newRow("from the caret on") << "cat cat cat" << 1 << "cat" << 4 << "2\noccurrences" << true
                                           << QList<int>{8};
        // Positions count UTF-16 units. The first three characters take one unit each and the
        // emoji two, the space is at 5, so "Cat" starts at 6; the line break is at 9 and the
        // second match at 10. Counting bytes or whole characters would give other numbers.
        QTest::newRow("non-ASCII before the matches")
            << QString::fromUtf8("é€漢\xF0\x9F\x98\x80 Cat\ncat") << 0 << "cat" << 6 << "2\noccurrences" << true
            << QList<int>{10};
    }
    void findSelectsFirstMatchAndCountsToTheEnd()
    {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(QString, what);
        QFETCH(int, first);
        QFETCH(QString, label);
        QFETCH(bool, nextOn);
        QFETCH(QList<int>, nexts);
        Fixture f(text, caret);
        FindDialog *d = f.openFind();
        findText(d, what);
        QCOMPARE(f.pad()->selStart(), first);
        QCOMPARE(f.pad()->selLength(), int(what.size()));
        QCOMPARE(control<QLabel>(d, "lblResult")->text(), label);
        // After a hit Find switches itself off and leaves the rest to Find Next, until the search
        // text is edited.
        QVERIFY(!control<QPushButton>(d, "cmdFind")->isEnabled());
        QCOMPARE(control<QPushButton>(d, "cmdFindNext")->isEnabled(), nextOn);
        // A search started with the mouse hands the focus to the page. The change arrives through
        // the event loop, so the check has to wait for it.
        QTRY_COMPARE(QApplication::focusWidget(), f.pad()->widget());
        for (int pos : nexts) {
            click(control<QPushButton>(d, "cmdFindNext"));
            QCOMPARE(f.pad()->selStart(), pos);
            QCOMPARE(f.pad()->selText().toLower(), what.toLower());
            // The label keeps the total of the first search; stepping on does not count it down.
            QCOMPARE(control<QLabel>(d, "lblResult")->text(), label);
        }
        QVERIFY(scriptedPrompter().calls.isEmpty());
    }

    // Two ways lead to the same question: a first search that starts too low on the page, and
    // stepping on from the last match.
    void nothingBelowCaretAsksToSearchFromTop_data()
    {
        QTest::addColumn<bool>("viaNext");
        QTest::addColumn<bool>("yes");
        QTest::newRow("Find, yes") << false << true;
        QTest::newRow("Find, no") << false << false;
        QTest::newRow("Find Next past the last, yes") << true << true;
        QTest::newRow("Find Next past the last, no") << true << false;
    }
    void nothingBelowCaretAsksToSearchFromTop()
    {
        QFETCH(bool, viaNext);
        QFETCH(bool, yes);
        const QString text = QStringLiteral("cat Cat dog");
        // The matches in "cat Cat dog" start at 0 and 4. A caret at 5 is behind both, so the first
        // Find already finds nothing; the Find Next rows start at 0 and use both matches up first.
        Fixture f(text, viaNext ? 0 : 5);
        FindDialog *d = f.openFind();
        control<QLineEdit>(d, "txtFind")->setText(QStringLiteral("cat"));
        if (viaNext) {
            click(control<QPushButton>(d, "cmdFind"));
            click(control<QPushButton>(d, "cmdFindNext"));
            QCOMPARE(f.pad()->selStart(), 4);
            QVERIFY(scriptedPrompter().calls.isEmpty());
        }
        // Has to be queued before the click, because the dialog asks its question, and needs the
        // answer, while the click is still being handled.
        scriptedPrompter().messageAnswers = {yes ? MsgAnswer::Yes : MsgAnswer::No};
        click(viaNext ? control<QPushButton>(d, "cmdFindNext") : control<QPushButton>(d, "cmdFind"));

        // The size is checked before first() is called, since first() must not be used on an empty
        // list.
        QCOMPARE(scriptedPrompter().calls.size(), 1);
        const ScriptedPrompter::Call &c = scriptedPrompter().calls.first();
        QCOMPARE(c.title, QStringLiteral("Larkspan"));
        QCOMPARE(c.text, kFromTop);
        QCOMPARE(c.buttons, MsgButtons::YesNo);
        QCOMPARE(c.icon, MsgIcon::None);
        QVERIFY(c.topmost);
        // Yes starts over at the top: the match at 0 is selected and the count covers the whole
        // page again, both matches. No puts the dialog back into the state it opened in, with an
        // empty field that has the focus.
        if (yes) {
            QCOMPARE(f.pad()->selStart(), 0);
            QCOMPARE(f.pad()->selLength(), 3);
            QCOMPARE(control<QLabel>(d, "lblResult")->text(), QStringLiteral("2\noccurrences"));
            QVERIFY(control<QPushButton>(d, "cmdFindNext")->isEnabled());
        } else {
            QVERIFY(control<QLabel>(d, "lblResult")->text().isEmpty());
            QVERIFY(control<QLineEdit>(d, "txtFind")->text().isEmpty());
            QCOMPARE(control<QLabel>(d, "lblEnter")->text(), QStringLiteral("Enter search string above..."));
            QVERIFY(control<QPushButton>(d, "cmdFind")->isEnabled());
            QVERIFY(!control<QPushButton>(d, "cmdFindNext")->isEnabled());
            // This asks the dialog for the focus widget within its own window, which does not
            // depend on the dialog being the active window.
            QCOMPARE(d->focusWidget(), static_cast<QWidget *>(control<QLineEdit>(d, "txtFind")));
        }
        QCOMPARE(f.pad()->text(), text);
    }

    // The caret is at 0, so the search has covered the whole page and offering to start from the
    // top would be pointless. The dialog reports the failure in its label instead and selects the
    // search text, so that typing replaces it.
    void noMatchFromTopSelectsSearchTextForRetyping()
    {
        Fixture f(QStringLiteral("dog"));
        FindDialog *d = f.openFind();
        findText(d, QStringLiteral("cat"));
        QVERIFY(scriptedPrompter().calls.isEmpty());
        QCOMPARE(control<QLabel>(d, "lblResult")->text(), QStringLiteral("\nThe highlighted text was not found"));
        QCOMPARE(control<QLineEdit>(d, "txtFind")->selectedText(), QStringLiteral("cat"));
        QCOMPARE(d->focusWidget(), static_cast<QWidget *>(control<QLineEdit>(d, "txtFind")));
        QVERIFY(control<QPushButton>(d, "cmdFind")->isEnabled());
    }

    // An empty field is turned down with a message before any search takes place; the result label
    // stays empty and the focus goes to the field to be filled.
    void emptySearchTextIsRefused()
    {
        Fixture f(QStringLiteral("cat"));
        FindDialog *d = f.openFind();
        click(control<QPushButton>(d, "cmdFind"));
        QCOMPARE(scriptedPrompter().calls.size(), 1);
        const ScriptedPrompter::Call &c = scriptedPrompter().calls.first();
        QCOMPARE(c.title, QStringLiteral("Ferrith Note:"));
        QCOMPARE(c.text, QStringLiteral("You must enter text to find..."));
        QCOMPARE(c.buttons, MsgButtons::Ok);
        QCOMPARE(c.icon, MsgIcon::None);
        QVERIFY(c.topmost);
        QCOMPARE(d->focusWidget(), static_cast<QWidget *>(control<QLineEdit>(d, "txtFind")));
        QVERIFY(control<QLabel>(d, "lblResult")->text().isEmpty());
    }

    // Types with key events, as a user would. The hint disappears with the first characters and
    // returns when the field is empty again.
    void editingSearchTextResetsButtonsAndResult()
    {
        Fixture f(QStringLiteral("cat cat"));
        FindDialog *d = f.openFind();
        QTest::keyClicks(control<QLineEdit>(d, "txtFind"), QStringLiteral("cat"));
        QVERIFY(control<QLabel>(d, "lblEnter")->text().isEmpty());
        click(control<QPushButton>(d, "cmdFind"));
        QVERIFY(!control<QPushButton>(d, "cmdFind")->isEnabled());
        QVERIFY(control<QPushButton>(d, "cmdFindNext")->isEnabled());
        // Turns "cat" into "ca". The old count and the position for Find Next belong to the former
        // text, so the edit must clear the result, enable Find again and disable Find Next.
        QTest::keyClick(control<QLineEdit>(d, "txtFind"), Qt::Key_Backspace);
        QVERIFY(control<QPushButton>(d, "cmdFind")->isEnabled());
        QVERIFY(!control<QPushButton>(d, "cmdFindNext")->isEnabled());
        QVERIFY(control<QLabel>(d, "lblResult")->text().isEmpty());
        control<QLineEdit>(d, "txtFind")->clear();
        QCOMPARE(control<QLabel>(d, "lblEnter")->text(), QStringLiteral("Enter search string above..."));
    }

    // The press alone must not search. A user can still slide off the button before letting go,
    // and Qt reports a click on release.
    void buttonsActOnRelease()
    {
        Fixture f(QStringLiteral("cat cat"));
        FindDialog *d = f.openFind();
        control<QLineEdit>(d, "txtFind")->setText(QStringLiteral("cat"));
        QTest::mousePress(control<QPushButton>(d, "cmdFind"), Qt::LeftButton);
        QVERIFY(control<QLabel>(d, "lblResult")->text().isEmpty());
        QTest::mouseRelease(control<QPushButton>(d, "cmdFind"), Qt::LeftButton);
        QCOMPARE(control<QLabel>(d, "lblResult")->text(), QStringLiteral("2\noccurrences"));
    }

    // Where Tab takes the focus from w.
    static QWidget *tabFrom(QWidget *w)
    {
        // The focus is set first, so each call stands alone and does not depend on where an
        // earlier one ended. Qt Test does not run this helper as a test, because it takes a
        // parameter and returns a value.
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Tab);
        return w->window()->focusWidget();
    }

    void findWorksFromTheKeyboard()
    {
        Fixture f(QStringLiteral("cat cat"));
        FindDialog *d = f.openFind();
        // Tab skips disabled buttons, and Find Next is disabled in a new dialog. It is enabled by
        // hand to take its place in the chain; the typing further down resets it.
        control<QPushButton>(d, "cmdFindNext")->setEnabled(true);
        // Tab runs through the field and the buttons in reading order.
        QCOMPARE(tabFrom(control<QLineEdit>(d, "txtFind")), static_cast<QWidget *>(control<QPushButton>(d, "cmdFind")));
        QCOMPARE(tabFrom(control<QPushButton>(d, "cmdFind")), static_cast<QWidget *>(control<QPushButton>(d, "cmdFindNext")));
        QCOMPARE(tabFrom(control<QPushButton>(d, "cmdFindNext")), static_cast<QWidget *>(control<QPushButton>(d, "cmdCancel")));
        QVERIFY(control<QPushButton>(d, "cmdFind")->focusPolicy() & Qt::TabFocus);
        control<QLineEdit>(d, "txtFind")->setFocus();
        QTest::keyClicks(control<QLineEdit>(d, "txtFind"), QStringLiteral("cat"));
        // Enter in the field finds, and then finds the next one.
        QTest::keyClick(control<QLineEdit>(d, "txtFind"), Qt::Key_Return);
        // The first Enter acts as Find: it selects the match at 0 and counts both.
        QCOMPARE(control<QLabel>(d, "lblResult")->text(), QStringLiteral("2\noccurrences"));
        QCOMPARE(f.pad()->selStart(), 0);
        // The keyboard stays in the dialog, so the next Enter cannot type over the match.
        QTest::keyClick(control<QLineEdit>(d, "txtFind"), Qt::Key_Enter);
        // The second Enter acts as Find Next and moves on to the match at 4, while the page text
        // stays the same.
        QCOMPARE(f.pad()->selStart(), 4);
        QCOMPARE(f.pad()->text(), QStringLiteral("cat cat"));
        // Space presses the focused button.
        control<QLineEdit>(d, "txtFind")->setText(QStringLiteral("cat"));
        f.pad()->setSelStart(0);
        control<QPushButton>(d, "cmdFind")->setFocus();
        QTest::keyClick(control<QPushButton>(d, "cmdFind"), Qt::Key_Space);
        QCOMPARE(control<QLabel>(d, "lblResult")->text(), QStringLiteral("2\noccurrences"));
        // Escape closes.
        QPointer<FindDialog> gone(d);
        QTest::keyClick(control<QLineEdit>(d, "txtFind"), Qt::Key_Escape);
        // The dialog is hidden as soon as Escape is handled, but it still exists here and may be
        // asked. It is deleted once the event loop runs, which the next line waits for.
        QVERIFY(!d->isVisible());
        QTRY_VERIFY(!gone);
    }

    // Walks the tab order, then fills both fields by typing. Enter in the second field acts as
    // Replace Next, so it changes just the first "cat" and leaves "dog cat".
    void replaceWorksFromTheKeyboard()
    {
        Fixture f(QStringLiteral("cat cat"));
        ReplaceDialog *d = f.openReplace();
        QCOMPARE(tabFrom(control<QLineEdit>(d, "txtReplace")), static_cast<QWidget *>(control<QLineEdit>(d, "txtReplaceWith")));
        QCOMPARE(tabFrom(control<QLineEdit>(d, "txtReplaceWith")), static_cast<QWidget *>(control<QPushButton>(d, "cmdReplace")));
        QCOMPARE(tabFrom(control<QPushButton>(d, "cmdReplace")), static_cast<QWidget *>(control<QPushButton>(d, "cmdReplaceAll")));
        QCOMPARE(tabFrom(control<QPushButton>(d, "cmdReplaceAll")), static_cast<QWidget *>(control<QPushButton>(d, "cmdCancel")));
        control<QLineEdit>(d, "txtReplace")->setFocus();
        QTest::keyClicks(control<QLineEdit>(d, "txtReplace"), QStringLiteral("cat"));
        QTest::keyClick(control<QLineEdit>(d, "txtReplace"), Qt::Key_Tab);
        QTest::keyClicks(control<QLineEdit>(d, "txtReplaceWith"), QStringLiteral("dog"));
        QTest::keyClick(control<QLineEdit>(d, "txtReplaceWith"), Qt::Key_Return);
        QCOMPARE(f.pad()->text(), QStringLiteral("dog cat"));
        control<QPushButton>(d, "cmdReplaceAll")->setFocus();
        QTest::keyClick(control<QPushButton>(d, "cmdReplaceAll"), Qt::Key_Return);
        QCOMPARE(f.pad()->text(), QStringLiteral("dog dog"));
        QTest::keyClick(control<QLineEdit>(d, "txtReplace"), Qt::Key_Escape);
        QVERIFY(!d->isVisible());
    }

    // ---- Life cycle of both dialogs ----

    void dialogsWorkOnThePageTheyOpenedFor_data()
    {
        addDialogRows();
    }
    // Both pages contain "cat", so a dialog that followed the active page would find a match there
    // too, and the checks on the other page would show it.
    void dialogsWorkOnThePageTheyOpenedFor()
    {
        QFETCH(bool, replace);
        Fixture f(QStringLiteral("one cat"));
        PageWindow *other = f.addPage(QStringLiteral("cat two"));
        // Adding the second page takes the activation away from the first. The first must be
        // active again when the dialog opens, as the dialog ties itself to the active page.
        f.main->mdiArea()->setActiveSubWindow(f.page);
        FindDialog *find = replace ? nullptr : f.openFind();
        ReplaceDialog *rep = replace ? f.openReplace() : nullptr;
        // Switches pages behind the open dialog's back. From here on the active page and the
        // dialog's page differ.
        f.main->mdiArea()->setActiveSubWindow(other);
        if (replace) {
            control<QLineEdit>(rep, "txtReplace")->setText(QStringLiteral("cat"));
            control<QLineEdit>(rep, "txtReplaceWith")->setText(QStringLiteral("dog"));
            click(control<QPushButton>(rep, "cmdReplace"));
            QCOMPARE(f.pad()->text(), QStringLiteral("one dog"));
        } else {
            findText(find, QStringLiteral("cat"));
            // "cat" starts at 4 in "one cat" but at 0 in "cat two", so the position also tells
            // which page was searched.
            QCOMPARE(f.pad()->selStart(), 4);
            QCOMPARE(f.pad()->selLength(), 3);
        }
        // Working on its page makes that page the active one again, so the user sees the result.
        QCOMPARE(f.main->workspace().activePage(), f.page);
        QCOMPARE(other->editor()->text(), QStringLiteral("cat two"));
        QCOMPARE(other->editor()->selLength(), 0);
    }

    void activationFocusesFirstField_data()
    {
        addDialogRows();
    }
    void activationFocusesFirstField()
    {
        QFETCH(bool, replace);
        Fixture f(QStringLiteral("cat"));
        QWidget *d = replace ? static_cast<QWidget *>(f.openReplace()) : f.openFind();
        QWidget *field = replace ? static_cast<QWidget *>(control<QLineEdit>(f.main->findReplace()->replaceDialog(), "txtReplace"))
                                 : control<QLineEdit>(f.main->findReplace()->findDialog(), "txtFind");
        // The focus is first moved to the page and waited for. Otherwise the field might still
        // have it from the opening, and the activation below would prove nothing.
        f.main->activateWindow();
        f.pad()->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), f.pad()->widget());
        d->activateWindow();
        QTRY_COMPARE(QApplication::focusWidget(), field);
    }

    // A click into "Replace with..." of an inactive dialog activates it: the typing that
    // follows goes into the box clicked, not into the first one.
    void clickIntoSecondFieldKeepsItsFocus()
    {
        Fixture f(QStringLiteral("cat"));
        ReplaceDialog *d = f.openReplace();
        f.main->activateWindow();
        f.pad()->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), f.pad()->widget());
        // Repeats the order of a real click: press, activation of the window, release. Test events
        // go straight to the widget and do not activate its window, so this is asked for
        // separately between the two.
        QTest::mousePress(control<QLineEdit>(d, "txtReplaceWith"), Qt::LeftButton, {}, QPoint(5, 5));
        d->activateWindow();
        QTRY_VERIFY(d->isActiveWindow());
        QTest::mouseRelease(control<QLineEdit>(d, "txtReplaceWith"), Qt::LeftButton, {}, QPoint(5, 5));
        // The keys go to whatever has the focus instead of to a named field. Sending them to
        // txtReplaceWith directly would pass even if the activation had moved the focus to the
        // first field.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("dog"));
        QCOMPARE(control<QLineEdit>(d, "txtReplaceWith")->text(), QStringLiteral("dog"));
        QVERIFY(control<QLineEdit>(d, "txtReplace")->text().isEmpty());
    }

    void dialogsCloseWhenAPageCloses_data()
    {
        QTest::addColumn<bool>("closeOwnPage");
        QTest::addColumn<bool>("watchOnly");
        QTest::newRow("their own page") << true << false;
        QTest::newRow("another page") << false << false;
        // The page's own signal silenced: the 200 ms watch alone notices it is gone.
        QTest::newRow("their own page, watch alone") << true << true;
    }
    // Both dialogs belong to the first page and close when either page does, their own or the
    // other one. The focus then goes to the page that remains.
    void dialogsCloseWhenAPageCloses()
    {
        QFETCH(bool, closeOwnPage);
        QFETCH(bool, watchOnly);
        Fixture f(QStringLiteral("cat"));
        PageWindow *other = f.addPage(QStringLiteral("dog"));
        f.main->mdiArea()->setActiveSubWindow(f.page);
        // Guarded pointers turn null when the dialogs are deleted, which is what the test waits
        // for. A plain pointer could not show it.
        QPointer<FindDialog> find = f.openFind();
        QPointer<ReplaceDialog> rep = f.openReplace();
        QVERIFY(find && rep);
        QCOMPARE(find->page(), f.page);
        PageWindow *closing = closeOwnPage ? f.page : other;
        PageWindow *staying = closeOwnPage ? other : f.page;
        if (watchOnly)
            closing->blockSignals(true);
        closing->close();
        // QTRY_VERIFY keeps running events for up to five seconds, which leaves ample time for the
        // 200 ms watch.
        QTRY_VERIFY(find.isNull() && rep.isNull());
        // The command object has to forget the deleted dialogs too, or the next press of a toolbar
        // button would work on a dangling pointer.
        QVERIFY(!f.main->findReplace()->findDialog());
        QVERIFY(!f.main->findReplace()->replaceDialog());
        QTRY_COMPARE(QApplication::focusWidget(), staying->editor()->widget());
    }

    void closingReleasesDialogAndFocusesPage_data()
    {
        addDialogRows();
    }
    void closingReleasesDialogAndFocusesPage()
    {
        QFETCH(bool, replace);
        Fixture f(QStringLiteral("cat"));
        // Typed as the common base class, so the checks after the branches serve both dialogs.
        QPointer<DocumentDialog> d;
        if (replace) {
            ReplaceDialog *r = f.openReplace();
            control<QLineEdit>(r, "txtReplace")->setText(QStringLiteral("x"));
            d = r;
            click(control<QPushButton>(r, "cmdCancel"));
        } else {
            FindDialog *fd = f.openFind();
            control<QLineEdit>(fd, "txtFind")->setText(QStringLiteral("x"));
            d = fd;
            click(control<QPushButton>(fd, "cmdCancel"));
        }
        // Read before the event loop runs again: the dialog is already hidden and no longer
        // topmost but not yet deleted, so d may still be used here and on the next line.
        QVERIFY(!d->isVisible());
        QVERIFY(!(d->windowFlags() & Qt::WindowStaysOnTopHint));
        QTRY_VERIFY(d.isNull());
        QTRY_COMPARE(QApplication::focusWidget(), f.pad()->widget());
        // Nothing is kept between openings.
        if (replace)
            QVERIFY(control<QLineEdit>(f.openReplace(), "txtReplace")->text().isEmpty());
        else
            QVERIFY(control<QLineEdit>(f.openFind(), "txtFind")->text().isEmpty());
    }

    // ---- Replace ----

    void inputChecks_data()
    {
        // The text to be replaced is checked before the replacement: the second row leaves both
        // fields empty and expects the message about the first.
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("with");
        QTest::addColumn<bool>("all");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("topmost");
        QTest::newRow("next, nothing to replace") << "" << "x" << false << "Ferrith Note:" << "Enter text to be replaced." << true;
        QTest::newRow("all, nothing to replace") << "" << "" << true << "Ferrith Note:" << "Enter text to be replaced." << true;
        // This message differs from the other three in title and is not topmost, so both are
        // columns instead of fixed values in the test.
        QTest::newRow("next, no replacement") << "cat" << "" << false << "Pelmora" << "Enter text to replace with..." << false;
        QTest::newRow("all, no replacement") << "cat" << "" << true << "Ferrith Note:" << "Enter text to replace with..." << true;
    }
    void inputChecks()
    {
        QFETCH(QString, find);
        QFETCH(QString, with);
        QFETCH(bool, all);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(bool, topmost);
        Fixture f(QStringLiteral("cat"));
        ReplaceDialog *d = f.openReplace();
        control<QLineEdit>(d, "txtReplace")->setText(find);
        control<QLineEdit>(d, "txtReplaceWith")->setText(with);
        // The row picks the button, since Replace Next and Replace All check their input
        // separately and do not show identical messages.
        click(all ? control<QPushButton>(d, "cmdReplaceAll") : control<QPushButton>(d, "cmdReplace"));
        QCOMPARE(scriptedPrompter().calls.size(), 1);
        const ScriptedPrompter::Call &c = scriptedPrompter().calls.first();
        QCOMPARE(c.title, title);
        QCOMPARE(c.text, text);
        QCOMPARE(c.buttons, MsgButtons::Ok);
        QCOMPARE(c.icon, MsgIcon::None);
        QCOMPARE(c.topmost, topmost);
        // Refused input must leave the page as it was and the dialog open, so that the missing
        // text can be filled in.
        QCOMPARE(f.pad()->text(), QStringLiteral("cat"));
        QVERIFY(d->isVisible());
    }

    void noMatchLeavesPageAlone_data()
    {
        QTest::addColumn<bool>("all");
        QTest::newRow("replace next") << false;
        QTest::newRow("replace all") << true;
    }
    // Replace compares letter case exactly, unlike Find, which matches "cat" with "Cat". A miss
    // must not mark the page as modified or touch the status line, and the search text is selected
    // for retyping.
    void noMatchLeavesPageAlone()
    {
        QFETCH(bool, all);
        // Letter case matters: cat is not Cat.
        Fixture f(QStringLiteral("Cat"));
        ReplaceDialog *d = f.openReplace();
        control<QLineEdit>(d, "txtReplace")->setText(QStringLiteral("cat"));
        control<QLineEdit>(d, "txtReplaceWith")->setText(QStringLiteral("dog"));
        const QString before = f.main->statusLabel()->text();
        click(all ? control<QPushButton>(d, "cmdReplaceAll") : control<QPushButton>(d, "cmdReplace"));
        // The extra parentheses keep the preprocessor from splitting the braced list at its commas
        // into several macro arguments.
        QCOMPARE(scriptedPrompter().messages(),
                 (QList<QPair<QString, QString>>{{QStringLiteral("Ferrith Note:"), QStringLiteral("No match found")}}));
        QVERIFY(scriptedPrompter().calls.first().topmost);
        QCOMPARE(f.pad()->text(), QStringLiteral("Cat"));
        QVERIFY(!f.page->modified());
        QCOMPARE(f.main->statusLabel()->text(), before);
        QCOMPARE(control<QLineEdit>(d, "txtReplace")->selectedText(), QStringLiteral("cat"));
        QCOMPARE(d->focusWidget(), static_cast<QWidget *>(control<QLineEdit>(d, "txtReplace")));
        QVERIFY(d->isVisible());
    }

    // The expected caret stands right behind the text put in by the last click that changed
    // something. The column buttonsOn tells whether the page still holds an occurrence afterwards.
    void replaceNextTakesFirstOccurrenceOfPage_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("with");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("caretAfter");
        QTest::addColumn<bool>("buttonsOn");

        // The caret plays no part: although it stands behind both occurrences, the one at 0 is
        // replaced, and the caret ends at 3 behind "dog".
        QTest::newRow("caret at the end") << "cat cat" << 7 << "cat" << "dog" << 1 << "dog cat" << 3 << true;
        // Each click searches from the top and finds the "a" it has just put in: "a a" becomes "ab
        // a", "abb a", then "abbb a". The second "a" is never reached, and the caret stands behind
        // "ab" at 2 each time.
        QTest::newRow("a by ab grows one b each time") << "a a" << 0 << "a" << "ab" << 3 << "abbb a" << 2 << true;
        // No "cat" is left after this click, so both buttons go off although the click itself
        // succeeded.
        QTest::newRow("last occurrence turns buttons off") << "cat dog" << 0 << "cat" << "cow" << 1 << "cow dog" << 3
                                                           << false;
        // Two clicks give "x cat" and "x x", with the caret at 3. The third meets a disabled
        // button and must change nothing, nor raise a message.
        QTest::newRow("turned off for good") << "cat cat" << 0 << "cat" << "x" << 3 << "x x" << 3 << false;
        // "Cat" at 0 is passed over and "cat" at 4 is replaced, so the caret ends at 7 and no
        // exact match remains.
        QTest::newRow("exact letter case") << "Cat cat" << 0 << "cat" << "dog" << 1 << "Cat dog" << 7 << false;
        // The accented letter takes one UTF-16 unit, the emoji two and the space one, so the match
        // starts at 4 and the caret ends at 7.
        QTest::newRow("non-ASCII before") << QString::fromUtf8("é\xF0\x9F\x98\x80 cat") << 0 << "cat" << "dog" << 1
                                          << QString::fromUtf8("é\xF0\x9F\x98\x80 dog") << 7 << false;
    }
    void replaceNextTakesFirstOccurrenceOfPage()
    {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(QString, find);
        QFETCH(QString, with);
        QFETCH(int, clicks);
        QFETCH(QString, expected);
        QFETCH(int, caretAfter);
        QFETCH(bool, buttonsOn);
        Fixture f(text, caret);
        ReplaceDialog *d = f.openReplace();
        control<QLineEdit>(d, "txtReplace")->setText(find);
        control<QLineEdit>(d, "txtReplaceWith")->setText(with);
        for (int i = 0; i < clicks; ++i)
            click(control<QPushButton>(d, "cmdReplace"));
        QCOMPARE(f.pad()->text(), expected);
        QCOMPARE(f.pad()->selStart(), caretAfter);
        QCOMPARE(f.pad()->selLength(), 0);
        QCOMPARE(control<QPushButton>(d, "cmdReplace")->isEnabled(), buttonsOn);
        QCOMPARE(control<QPushButton>(d, "cmdReplaceAll")->isEnabled(), buttonsOn);
        // The message speaks of the last click alone, so it reads 1 after three clicks as well.
        QCOMPARE(f.main->statusLabel()->text(), QStringLiteral("Last Replace changed 1 occurrence."));
        QVERIFY(f.page->modified());
        QVERIFY(scriptedPrompter().calls.isEmpty());
        QVERIFY(d->isVisible());
    }

    void replaceAllChangesPageInOneEdit_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("with");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("count");
        // Matches do not overlap: the pairs at 0 and 2 are replaced, which makes "bb" and a count
        // of 2.
        QTest::newRow("aa by b in aaaa") << "aaaa" << "aa" << "b" << "bb" << 2;
        // Text that was put in is not searched again, so each "a" of the old page grows by one
        // "b". Replace Next behaves differently here, as it starts from the top with each click.
        QTest::newRow("a by ab, each old a once") << "a\na" << "a" << "ab" << "ab\nab" << 2;
        QTest::newRow("exact letter case") << QString::fromUtf8("€ cat Cat CAT") << "Cat" << "dog"
                                           << QString::fromUtf8("€ cat dog CAT") << 1;
        // Made from a QChar because a plain C string literal would end at its first NUL.
        const QString nul(QChar(0));
        // The "a" behind the NUL must be replaced too and the rest of the text kept, so the text
        // may not be handled as a NUL-terminated string on its way.
        QTest::newRow("text after a NUL") << "a" + nul + "a b" << "a" << "x" << "x" + nul + "x b" << 2;
    }
    void replaceAllChangesPageInOneEdit()
    {
        QFETCH(QString, text);
        QFETCH(QString, find);
        QFETCH(QString, with);
        QFETCH(QString, expected);
        QFETCH(int, count);
        Fixture f(text, int(text.size()));
        // Replace All closes the dialog when it succeeds, so d turns null during the test and is
        // not used after the click except to wait for that.
        QPointer<ReplaceDialog> d = f.openReplace();
        control<QLineEdit>(d, "txtReplace")->setText(find);
        control<QLineEdit>(d, "txtReplaceWith")->setText(with);
        click(control<QPushButton>(d, "cmdReplaceAll"));
        QCOMPARE(f.pad()->text(), expected);
        // The new page text is also left on the clipboard, in place of whatever was there.
        QCOMPARE(QApplication::clipboard()->text(), expected);
        // The two spaces and the plural are part of the expected text, also for a count of 1.
        QCOMPARE(f.main->statusLabel()->text(),
                 QStringLiteral("Last Replace changed  %1 occurrences.").arg(count));
        // getLineFromChar counts lines from 0 and the label from 1, hence the + 1.
        QCOMPARE(f.main->lineLabel()->text(),
                 QStringLiteral("Current Line No: %1").arg(f.pad()->getLineFromChar(f.pad()->selStart()) + 1));
        QVERIFY(f.page->modified());
        QVERIFY(scriptedPrompter().calls.isEmpty());
        QTRY_VERIFY(d.isNull());
        QTRY_COMPARE(QApplication::focusWidget(), f.pad()->widget());
        // The page is locked while the replacement runs, so it has to be unlocked again by the
        // end.
        QVERIFY(!f.pad()->isReadOnly());
        // One edit: a single Undo brings the old text back.
        f.pad()->undo();
        QCOMPARE(f.pad()->text(), text);
    }

    void replaceAllHandlesFortyThousandOccurrences()
    {
        // Each line holds one "hello", so the count equals the number of lines. The replacement is
        // one character longer, which shifts the later matches further and further.
        QString text;
        QString expected;
        for (int i = 0; i < 40000; ++i) {
            text += QStringLiteral("<p>%1 hello</p>\n").arg(i);
            expected += QStringLiteral("<p>%1 howdy!</p>\n").arg(i);
        }
        Fixture f(text);
        QPointer<ReplaceDialog> d = f.openReplace();
        control<QLineEdit>(d, "txtReplace")->setText(QStringLiteral("hello"));
        control<QLineEdit>(d, "txtReplaceWith")->setText(QStringLiteral("howdy!"));
        click(control<QPushButton>(d, "cmdReplaceAll"));
        QVERIFY(scriptedPrompter().calls.isEmpty());
        // Compared inside QVERIFY instead of QCOMPARE, so a mismatch does not try to print two
        // strings of several hundred thousand characters.
        QVERIFY(f.pad()->text() == expected);
        QVERIFY(QApplication::clipboard()->text() == expected);
        QCOMPARE(f.main->statusLabel()->text(), QStringLiteral("Last Replace changed  40000 occurrences."));
        QTRY_VERIFY(d.isNull());
    }

    // A failure while the new text goes in leaves the page as it was, and the dialog open.
    void failedReplaceAllLeavesPageUnchanged()
    {
        Fixture f(QStringLiteral("cat cat"));
        // Inserted at the caret, position 0, this gives the page an edit of its own. The failed
        // run must keep it and not fall back to the text first loaded.
        f.pad()->setSelText(QStringLiteral("my "));
        // Has to come after the insertion above, which a read-only control would refuse as well.
        f.pad()->setReadOnly(true); // the text control refuses the new text
        QPointer<ReplaceDialog> d = f.openReplace();
        control<QLineEdit>(d, "txtReplace")->setText(QStringLiteral("cat"));
        control<QLineEdit>(d, "txtReplaceWith")->setText(QStringLiteral("dog"));
        const QString before = f.main->statusLabel()->text();
        click(control<QPushButton>(d, "cmdReplaceAll"));
        QCOMPARE(scriptedPrompter().messages(),
                 (QList<QPair<QString, QString>>{
                     {QStringLiteral("Ferrith Note:"), QStringLiteral("Too much to handle at this time!")}}));
        QVERIFY(scriptedPrompter().calls.first().topmost);
        QCOMPARE(f.pad()->text(), QStringLiteral("my cat cat"));
        QCOMPARE(f.main->statusLabel()->text(), before);
        // The run locks and unlocks the page itself. It must put back the state it found, here
        // read-only, instead of simply switching the lock off.
        QVERIFY(f.pad()->isReadOnly());
        QVERIFY(d && d->isVisible());
        QVERIFY(control<QPushButton>(d, "cmdReplaceAll")->isEnabled());
    }

    // Replace All builds the new text from the old one while pending messages run:
    // nothing may change the page meanwhile, and closing stops the run cleanly.
    void pageIsLockedWhileReplaceAllRuns_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("typing and inserting") << "edit";
        QTest::newRow("closing the dialog") << "closeDialog";
        QTest::newRow("closing the page") << "closePage";
    }
    // A timer acts on the page or the dialog in the middle of a run. Its handler is called from
    // inside the click, whenever the run lets pending messages through.
    void pageIsLockedWhileReplaceAllRuns()
    {
        QFETCH(QString, action);
        // Gives 3000 matches in 9000 characters, enough work for the run to stop for messages on
        // the way.
        const QString text = QStringLiteral("ab\n").repeated(3000);
        Fixture f(text);
        // The "closePage" row deletes the page, so it is watched through a guarded pointer; f.page
        // would dangle afterwards.
        QPointer<PageWindow> page = f.page;
        QPointer<ReplaceDialog> d = f.openReplace();
        // Set before the run starts, so that the zero-interval timer below gets its turn while the
        // dialog is busy.
        d->setPumpInterval(0);
        control<QLineEdit>(d, "txtReplace")->setText(QStringLiteral("a"));
        control<QLineEdit>(d, "txtReplaceWith")->setText(QStringLiteral("x"));
        int busyTicks = 0;
        QTimer poke;
        poke.setInterval(0);
        connect(&poke, &QTimer::timeout, this, [&] {
            // The timer can also fire when no run is going on, or after the dialog is gone.
            // Neither may count as a tick.
            if (!d || !d->isBusy())
                return;
            ++busyTicks;
            if (action == QLatin1String("edit")) {
                // Tries both ways in, an insertion by the program and a key press. Neither may get
                // through, or a Z would turn up in the result.
                f.pad()->setSelText(QStringLiteral("Z"));
                QTest::keyClick(f.pad()->widget(), Qt::Key_Z);
            } else if (action == QLatin1String("closeDialog")) {
                d->close();
            } else if (busyTicks == 1) {
                // Done on the first tick only, since the page may be gone by the next one.
                page->close();
            }
        });
        poke.start();
        // Returns when the run is over or has been stopped, so the ticks counted up to here all
        // fell into it.
        click(control<QPushButton>(d, "cmdReplaceAll"));
        poke.stop();
        // Without a tick during the run, the checks below would pass without having tested
        // anything.
        QVERIFY(busyTicks > 0);
        if (action == QLatin1String("edit")) {
            // The run completes as if nothing had been tried: each "a" is replaced and no Z is in
            // the text.
            QCOMPARE(f.pad()->text(), QStringLiteral("xb\n").repeated(3000));
            QTRY_VERIFY(d.isNull());
        } else if (action == QLatin1String("closeDialog")) {
            QTRY_VERIFY(d.isNull());
            // Closing the dialog drops the run as a whole. The page keeps its old text, is not
            // marked as modified and can be edited again.
            QCOMPARE(f.pad()->text(), text);
            QVERIFY(!f.page->modified());
            QVERIFY(!f.pad()->isReadOnly());
        } else {
            // Nothing of the page is left to read here, so it is enough that page and dialog both
            // get deleted and the run ends without touching them.
            QTRY_VERIFY(page.isNull());
            QTRY_VERIFY(d.isNull());
        }
    }
};

// The generated .moc file is included below because the Q_OBJECT class is defined in a source
// file, not in a header.
PELMORA_TEST_MAIN(FindReplaceTest)
#include "tst_findreplace.moc"
