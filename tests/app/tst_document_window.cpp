/*
 * Drives a real main window and its pages through closing, exit, changes on disk, editing keys,
 * the clipboard, accessibility and font settings, and checks both the pages and the boxes they
 * raised. Before each test init() empties the shared prompter and builds a new window; cleanup()
 * destroys it afterwards. No box waits for a user: a test queues answers in messageAnswers and
 * fileAnswers, performs the action, then reads the recorded calls. The queues must therefore be
 * filled before close() is called. Closing finishes partly in the event loop, so page counts and
 * pageClosed are mostly checked with waiting macros.
 */
#include "shell/PageEditor.h"
#include "shell/PageWindow.h"
#include "app/ProgramWindow.h"
#include "shell/Workspace.h"
#include "core/common/Services.h"
#include "core/files/EditorSettings.h"
#include "files/FileCommands.h"
#include "support/ScriptedPrompter.h"
#include "support/TestMain.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// QTest::addColumn and QFETCH need types known to QMetaType. Declaring MsgAnswer also covers
// QList<MsgAnswer>, the column type used below. The macro specialises a Qt template, so it has to
// stand outside the unnamed namespace.
Q_DECLARE_METATYPE(MsgAnswer)

namespace {

// Replaces the file's content and returns false if it can't be opened or takes fewer bytes than
// given. The file isn't opened in text mode, so "\r\n" reaches the disk as written. The QFile
// closes on return, so a page that looks at the file next finds the new content.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// What follows the upper-case page title in the save question. The tests compare the whole text
// exactly, so the 21 blanks and both pairs of line breaks count.
const QString kQuestionTail = QStringLiteral(" has changed since last saved...(or has not yet been saved.)\n\n")
                              + QString(21, QLatin1Char(' '))
                              + QStringLiteral("Would you like to save that file now?\n\n");
}

// Qt Test calls the private slots as tests, runs init() and cleanup() around each one, and repeats
// a test for each row of the slot with the same name plus _data. Helpers such as newPage() stay
// outside the slots section so that they aren't run as tests.
class DocumentWindowTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramWindow> main;
    ScriptedPrompter &sp() { return scriptedPrompter(); }

    // Creates the page by the same command the program uses for a new document. The modified flag
    // is reset last, so setting the text can't leave it on: tests start from an unmodified page,
    // and a later edit is what turns the flag on.
    PageWindow *newPage(const QString &text)
    {
        PageWindow *page = main->fileCommands()->newDocument();
        page->editor()->setText(text);
        page->setModified(false);
        return page;
    }

private slots:
    void init()
    {
        // The prompter and the settings outlive a test, so what an earlier one left must go before
        // the window is built. tabAndBackspace() writes to "Tabs" and fontFromSettings() to "font
        // preferences"; their values would otherwise change the keys and fonts of later tests.
        sp().clear();
        testServices().settings.remove(QStringLiteral("Tabs"), QString());
        testServices().settings.remove(QStringLiteral("font preferences"), QString());
        main = std::make_unique<ProgramWindow>(testServices());
        main->workspace().setTempPath(testRootFolder() + QStringLiteral("/temp/"));
        main->show();
    }
    // Runs after a failed check too, so a window never survives into the next test's init().
    void cleanup() { main.reset(); }

    void closeAsksOnlyForChangedPages()
    {
        PageWindow *page = newPage(QStringLiteral("abc"));
        page->setWindowTitle(QStringLiteral("index.htm"));
        QSignalSpy closed(page, &PageWindow::pageClosed);
        PageWindow *other = newPage(QString());
        // This page was never edited, so closing it must not record a call. That also keeps the
        // count of 1 below down to the edited page alone.
        other->close();
        QVERIFY(sp().calls.isEmpty());

        // Undoing back to the loaded text still counts as a change.
        page->editor()->setSelText(QStringLiteral("x"));
        page->editor()->undo();
        QCOMPARE(page->editor()->text(), QStringLiteral("abc"));
        QVERIFY(page->modified());
        // No answer is queued here. The page still closes after the one question and no Save As
        // follows, so the prompter's reply to an empty queue works as No.
        page->close();
        QCOMPARE(sp().calls.size(), 1);
        const auto &ask = sp().calls.first();
        QCOMPARE(ask.title, QStringLiteral("Pelmora"));
        // The title was set as "index.htm"; the question shows it in capitals.
        QCOMPARE(ask.text, QStringLiteral("INDEX.HTM") + kQuestionTail);
        QCOMPARE(int(ask.buttons), int(MsgButtons::YesNoEscapeCancels));
        QCOMPARE(int(ask.icon), int(MsgIcon::Question));
        // No: closed unsaved.
        QTRY_COMPARE(closed.count(), 1);
        QVERIFY(main->workspace().pages().isEmpty());
    }

    // Two pages are open and the other one is active when this page closes, so a Save As that
    // simply took the active page would save "first" instead of "my second".
    void yesRunsSaveAsForThatPageThenCloses()
    {
        QTemporaryDir dir;
        PageWindow *first = newPage(QStringLiteral("first"));
        PageWindow *page = newPage(QStringLiteral("second"));
        // Moved away from the corner so that finding it at (0, 0) during the file box proves that
        // closing moved it there.
        page->move(40, 40);
        page->editor()->setSelText(QStringLiteral("my "));
        main->mdiArea()->setActiveSubWindow(first);
        const QString target = dir.filePath(QStringLiteral("saved.htm"));
        sp().messageAnswers.append(MsgAnswer::Yes);
        sp().fileAnswers.append(target);
        bool activeAtDialog = false;
        QPoint posAtDialog;
        // Position and active page are noted while the file box is being asked. After close() it
        // would be too late, since the page is on its way out.
        sp().onCall = [&](const ScriptedPrompter::Call &c) {
            if (c.kind == ScriptedPrompter::Call::File) {
                activeAtDialog = main->workspace().activePage() == page;
                posAtDialog = page->pos();
            }
        };
        page->close();
        QCOMPARE(sp().calls.size(), 2);
        QCOMPARE(sp().calls.at(1).title, QStringLiteral("Save File As..."));
        // The page is the second new document of a fresh window, hence the number 2.
        QCOMPARE(sp().calls.at(1).file.fileName, QStringLiteral("Untitled2"));
        QVERIFY(activeAtDialog);
        QCOMPARE(posAtDialog, QPoint(0, 0));
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The edit went in at the start: "my " plus "second". The file ends with a CR LF that the
        // page's text doesn't have.
        QCOMPARE(f.readAll(), QByteArray("my second\r\n"));
        QTRY_COMPARE(main->workspace().pages().size(), 1);

        // Yes, then cancel: the page stays open and modified.
        sp().clear();
        // Yes is queued again but no file name, so the Save As box counts as cancelled. Both boxes
        // are still asked, which gives the 2 calls below.
        first->editor()->setSelText(QStringLiteral("x"));
        sp().messageAnswers.append(MsgAnswer::Yes);
        QVERIFY(!first->close());
        QCOMPARE(sp().calls.size(), 2);
        // Lets the event loop run, so that a close which was merely postponed would show in the
        // checks that follow.
        QTest::qWait(20);
        QCOMPARE(main->workspace().pages().size(), 1);
        QVERIFY(first->modified());
        QCOMPARE(first->editor()->text(), QStringLiteral("xfirst"));
    }

    // Escape (or the box's close) on the question, or a Save As that wrote nothing: the
    // page stays open with its text.
    void closeThatSavesNothingKeepsThePage_data()
    {
        // QFETCH finds columns by name and type, so these names must match the ones fetched in the
        // test.
        QTest::addColumn<QList<MsgAnswer>>("answers");
        QTest::addColumn<bool>("unwritable");
        QTest::newRow("escaped question") << QList<MsgAnswer>{MsgAnswer::Cancel} << false;
        QTest::newRow("yes, save as cancelled") << QList<MsgAnswer>{MsgAnswer::Yes} << false;
        QTest::newRow("yes, save as failed") << QList<MsgAnswer>{MsgAnswer::Yes} << true;
    }
    void closeThatSavesNothingKeepsThePage()
    {
        QFETCH(QList<MsgAnswer>, answers);
        QFETCH(bool, unwritable);
        PageWindow *page = newPage(QStringLiteral("keep me"));
        page->editor()->setSelText(QStringLiteral("typed "));
        QSignalSpy closed(page, &PageWindow::pageClosed);
        sp().messageAnswers = answers;
        // In the row without a file answer Save As ends as cancelled. This row gets a name
        // instead, but in a folder that doesn't exist, so the box succeeds and the writing fails.
        // Both must keep the page.
        if (unwritable)
            sp().fileAnswers.append(testRootFolder() + QStringLiteral("/no/such/folder/page.htm"));
        QVERIFY(!page->close());
        QTest::qWait(20);
        QCOMPARE(closed.count(), 0);
        QCOMPARE(main->workspace().pages().size(), 1);
        QVERIFY(page->modified());
        QCOMPARE(page->editor()->text(), QStringLiteral("typed keep me"));
        QVERIFY(main->workspace().hasPages());
    }

    // Exit stops at the first page that stays; the pages before it stay as they were handled.
    void exitStopsAtAPageThatStays()
    {
        QTemporaryDir dir;
        PageWindow *saved = newPage(QStringLiteral("one"));
        PageWindow *kept = newPage(QStringLiteral("two"));
        PageWindow *untouched = newPage(QStringLiteral("three"));
        for (PageWindow *p : {saved, kept, untouched})
            p->editor()->setSelText(QStringLiteral("+"));
        const QString target = dir.filePath(QStringLiteral("one.htm"));
        QSignalSpy savedClosed(saved, &PageWindow::pageClosed);
        // First: Yes and a name. Second: Escape.
        sp().messageAnswers = {MsgAnswer::Yes, MsgAnswer::Cancel};
        // One name is enough: the second page answers Cancel and never gets as far as a Save As
        // box.
        sp().fileAnswers.append(target);
        QVERIFY(!main->close());
        QTRY_COMPARE(savedClosed.count(), 1);
        QCOMPARE(QFile(target).exists(), true);
        // The first page was saved and closed before the second refused, and exit doesn't bring it
        // back. The other two keep their order and their unsaved edits.
        QCOMPARE(main->workspace().pages(), (QList<PageWindow *>{kept, untouched}));
        QVERIFY(kept->modified() && untouched->modified());
        // The third page was never asked.
        QCOMPARE(sp().messages().size(), 2);
        QVERIFY(main->isVisible());
    }

    // Another program's change shows on the page when it becomes active, without a box.
    void changeOnDiskShowsABarWhenThePageIsActivated()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("page.htm"));
        QVERIFY(writeBytes(file, "mine\r\n"));
        PageWindow *page = main->fileCommands()->openPath(file);
        QVERIFY(page);
        PageWindow *other = newPage(QStringLiteral("other"));
        main->mdiArea()->setActiveSubWindow(other);
        // The pause and the new length (6 bytes, then 16) make the second version differ from the
        // first in both time and size.
        QTest::qWait(20);
        QVERIFY(writeBytes(file, "theirs, longer\r\n"));
        main->mdiArea()->setActiveSubWindow(page);
        QWidget *bar = page->fileChangedBar();
        // Checked without waiting: the bar has to exist as soon as setActiveSubWindow() returns.
        QVERIFY(bar);
        QCOMPARE(bar->objectName(), QStringLiteral("fileChangedBar"));
        QCOMPARE(bar->findChild<QLabel *>(QStringLiteral("fileChangedLabel"))->text(),
                 QStringLiteral("The file has been changed on disk."));
        auto *reload = bar->findChild<QPushButton *>(QStringLiteral("reloadButton"));
        auto *ignore = bar->findChild<QPushButton *>(QStringLiteral("ignoreButton"));
        QVERIFY(reload && ignore);
        QCOMPARE(reload->text(), QStringLiteral("Reload"));
        QCOMPARE(ignore->text(), QStringLiteral("Ignore"));
        QVERIFY(sp().calls.isEmpty());
        // The bar sits above the text, which keeps its place as the page's widget.
        QVERIFY(bar->isVisible());
        QCOMPARE(page->widget(), page->editor()->widget());

        // Ignore: gone, and not back for the same change.
        ignore->click();
        QVERIFY(!page->fileChangedBar());
        // Leaving the page and coming back repeats the check that raised the bar. The file hasn't
        // changed since Ignore, so no bar may appear.
        main->mdiArea()->setActiveSubWindow(other);
        main->mdiArea()->setActiveSubWindow(page);
        QVERIFY(!page->fileChangedBar());

        // A further change, then Reload: the file's text as one step Undo takes back.
        page->editor()->setSelText(QStringLiteral("edit "));
        QTest::qWait(20);
        QVERIFY(writeBytes(file, "third version\r\n"));
        main->mdiArea()->setActiveSubWindow(other);
        main->mdiArea()->setActiveSubWindow(page);
        QVERIFY(page->fileChangedBar());
        page->fileChangedBar()->findChild<QPushButton *>(QStringLiteral("reloadButton"))->click();
        QVERIFY(!page->fileChangedBar());
        // The CR LF on disk is a single "\n" in the editor.
        QCOMPARE(page->editor()->text(), QStringLiteral("third version\n"));
        // After a reload page and file agree, so the flag goes off although the page held an
        // unsaved edit.
        QVERIFY(!page->modified());
        page->undo();
        // Reload replaces the text in one undo step and keeps the earlier history, so a single
        // Undo restores the user's edit and not just the old file text.
        QCOMPARE(page->editor()->text(), QStringLiteral("edit mine\n"));
        QVERIFY(sp().calls.isEmpty());
    }

    // With the file gone there is nothing to reload, so no bar is shown. The page becomes modified
    // instead, which makes a later close ask about saving the only text left.
    void fileDeletedOnDiskMarksThePageModified()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("gone.htm"));
        QVERIFY(writeBytes(file, "text\r\n"));
        PageWindow *page = main->fileCommands()->openPath(file);
        QVERIFY(page && !page->modified());
        PageWindow *other = newPage(QStringLiteral("other"));
        main->mdiArea()->setActiveSubWindow(other);
        QVERIFY(QFile::remove(file));
        main->mdiArea()->setActiveSubWindow(page);
        QVERIFY(page->modified());
        QVERIFY(!page->fileChangedBar());
        QVERIFY(sp().calls.isEmpty());
    }

    void tabAndBackspace_data()
    {
        // An empty "tab" stands for no stored setting, when the page falls back to four blanks.
        // Plain literals may be streamed into the QString columns because Qt Test converts them.
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("caret");
        const QString four(4, QLatin1Char(' '));
        const int tab = Qt::Key_Tab, bs = Qt::Key_Backspace;
        // Tab puts the tab text in place of the selection and leaves the caret behind it: 1 + 4 =
        // 5, or 1 + 6 = 7 with the six-blank setting.
        QTest::newRow("tab inserts") << QString() << "ab" << 1 << 0 << tab << "a    b" << 5;
        QTest::newRow("tab replaces selection") << QString() << "abcd" << 1 << 2 << tab << "a    d" << 5;
        QTest::newRow("tab from settings") << "      " << "ab" << 1 << 0 << tab << "a      b" << 7;
        // Backspace removes a whole tab text when exactly that stands before the caret: from 5
        // back to 1. With three blanks against a tab of four, just one character goes, in the
        // middle of the text as well as at its start.
        QTest::newRow("backspace removes run") << QString() << "x" + four + "y" << 5 << 0 << bs << "xy" << 1;
        QTest::newRow("backspace after three blanks") << QString() << "x   y" << 4 << 0 << bs << "x  y" << 3;
        QTest::newRow("backspace near start") << QString() << "   y" << 3 << 0 << bs << "  y" << 2;
        // With a selection, the blanks before it are removed and the selected text stays, so the
        // start moves from 4 to 0.
        QTest::newRow("backspace keeps selected text") << QString() << four + "sel" << 4 << 3 << bs << "sel" << 0;
        QTest::newRow("backspace with settings run") << "   " << "a   b" << 4 << 0 << bs << "ab" << 1;
    }
    void tabAndBackspace()
    {
        QFETCH(QString, tab);
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(int, key);
        QFETCH(QString, after);
        QFETCH(int, caret);
        // Stored before the page is made, so the value is there whenever the page reads it.
        if (!tab.isEmpty())
            testServices().settings.setValue(QStringLiteral("Tabs"), QStringLiteral("Length"), tab);
        PageWindow *page = newPage(text);
        QCOMPARE(page->tabText(), tab.isEmpty() ? QString(4, QLatin1Char(' ')) : tab);
        PageEditor *pad = page->editor();
        pad->setFocus();
        pad->select(start, length);
        QTest::keyClick(pad->widget(), Qt::Key(key));
        QCOMPARE(pad->text(), after);
        QCOMPARE(pad->selStart(), caret);
        QVERIFY(page->modified());
    }

    void ctrlVPastesPlainText_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::newRow("ctrl+v") << int(Qt::ControlModifier);
        QTest::newRow("ctrl+shift+v") << int(Qt::ControlModifier | Qt::ShiftModifier);
    }
    // The clipboard offers both HTML and plain text, and the page must take the plain one. The
    // five characters "[old]" give way to "bold\ntext", nine characters once CR LF is one line
    // break, so the caret ends at 1 + 9 = 10.
    void ctrlVPastesPlainText()
    {
        QFETCH(int, modifiers);
        PageWindow *page = newPage(QStringLiteral("a[old]b"));
        // The clipboard takes ownership of this object, so it isn't deleted here.
        auto *mime = new QMimeData;
        mime->setHtml(QStringLiteral("<b>bold</b> text"));
        mime->setText(QStringLiteral("bold\r\ntext"));
        QApplication::clipboard()->setMimeData(mime);
        page->editor()->select(1, 5);
        QTest::keyClick(page->editor()->widget(), Qt::Key_V, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(page->editor()->text(), QStringLiteral("abold\ntextb"));
        QCOMPARE(page->editor()->selStart(), 10);

        // Without text on the clipboard the selection just goes.
        QApplication::clipboard()->clear();
        page->editor()->select(0, 1);
        page->paste();
        QCOMPARE(page->editor()->text(), QStringLiteral("bold\ntextb"));
    }

    void clipboardOperations()
    {
        PageWindow *page = newPage(QStringLiteral("one two"));
        page->editor()->select(0, 3);
        page->copy();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("one"));
        QVERIFY(!page->modified());
        page->editor()->select(3, 4);
        page->cut();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral(" two"));
        QCOMPARE(page->editor()->text(), QStringLiteral("one"));
        page->editor()->select(0, 1);
        // Removes the selected "o" and not the whole page, unlike the menu's Clear All.
        page->clear();
        QCOMPARE(page->editor()->text(), QStringLiteral("ne"));
        page->undo();
        QCOMPARE(page->editor()->text(), QStringLiteral("one"));
        // Undo brought the text back, but the page remains modified, as in
        // closeAsksOnlyForChangedPages().
        QVERIFY(page->modified());
    }

    // A NUL is text like any other: cut, copy and paste carry what lies after it.
    void clipboardKeepsTextAfterNul()
    {
        const QString nul(QChar(0));
        PageWindow *page = newPage(QStringLiteral("ab") + nul + QStringLiteral("cd|tail"));
        // Five characters: "ab", the NUL and "cd". Code that took the NUL for the end of the text
        // would carry just the first two.
        page->editor()->select(0, 5);
        page->cut();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("ab") + nul + QStringLiteral("cd"));
        QCOMPARE(page->editor()->text(), QStringLiteral("|tail"));
        page->paste();
        QCOMPARE(page->editor()->text(), QStringLiteral("ab") + nul + QStringLiteral("cd|tail"));
        QCOMPARE(page->editor()->selStart(), 5);
        page->undo();
        QCOMPARE(page->editor()->text(), QStringLiteral("|tail"));
    }

    // The control's own keys copy the same way.
    void editorKeysKeepTextAfterNul()
    {
        const QString nul(QChar(0));
        const QString piece = QStringLiteral("ab") + nul + QStringLiteral("cd");
        PageWindow *page = newPage(piece + QStringLiteral("|tail"));
        // One selection serves both keys: Ctrl+C must leave it in place for Ctrl+X to cut the same
        // piece. The cut leaves the caret at 0, where Ctrl+V puts the piece back.
        page->editor()->select(0, 5);
        QTest::keyClick(page->editor()->widget(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), piece);
        QTest::keyClick(page->editor()->widget(), Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), piece);
        QCOMPARE(page->editor()->text(), QStringLiteral("|tail"));
        QTest::keyClick(page->editor()->widget(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(page->editor()->text(), piece + QStringLiteral("|tail"));
    }

    void clickShowsCaretLine()
    {
        PageWindow *page = newPage(QStringLiteral("first\nsecond\nthird é\nfourth"));
        PageEditor *pad = page->editor();
        // lineIndex() counts lines from 0, so this is a point in the third line, two pixels below
        // its top edge. The label counts from 1.
        const QPoint at = pad->characterRect(pad->lineIndex(2) + 2).topLeft() + QPoint(0, 2);
        QTest::mouseClick(pad->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(main->lineLabel()->text(), QStringLiteral("Current Line No: 3"));
        pad->setSelStart(0);
        QTest::mouseClick(pad->viewport(), Qt::RightButton, {}, at);
        QCOMPARE(main->lineLabel()->text(), QStringLiteral("Current Line No: 1"));
    }

    void ctrlF4ClosesThePageCtrlWWraps()
    {
        PageWindow *page = newPage(QStringLiteral("abc"));
        PageWindow *other = newPage(QStringLiteral("def"));
        // Shortcuts and focus depend on an active window, so the test can't send keys before that.
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        main->mdiArea()->setActiveSubWindow(page);
        page->editor()->setFocus();
        // Ctrl+W is Word Wrap, never the frame's Close (some desktops give Close only Ctrl+W).
        QTest::keyClick(page->editor()->widget(), Qt::Key_W, Qt::ControlModifier);
        QVERIFY(main->action(QStringLiteral("mnuOptWW"))->isChecked());
        QCOMPARE(main->workspace().pages().size(), 2);
        QVERIFY(sp().calls.isEmpty());

        page->editor()->setSelText(QStringLiteral("x"));
        QSignalSpy closed(page, &PageWindow::pageClosed);
        QTest::keyClick(page->editor()->widget(), Qt::Key_F4, Qt::ControlModifier);
        QCOMPARE(sp().calls.size(), 1);
        QCOMPARE(sp().calls.first().text, page->windowTitle().toUpper() + kQuestionTail);
        QTRY_COMPARE(closed.count(), 1);
        QCOMPARE(main->workspace().pages(), QList<PageWindow *>{other});
    }

    // Users, tests and assistive tools reach the page's text by name: the focused widget
    // itself, with its accessible text, whose keys go through the page's key handling.
    void pageTextIsTheNamedWidget()
    {
        PageWindow *page = newPage(QStringLiteral("abc"));
        QWidget *text = page->findChild<QWidget *>(QStringLiteral("txtPad"));
        QVERIFY(text);
        QCOMPARE(page->widget(), text);
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        main->mdiArea()->setActiveSubWindow(page);
        page->editor()->setFocus();
        // Focus may arrive with a later event, hence the waiting check.
        QTRY_COMPARE(QApplication::focusWidget(), text);

        QAccessibleInterface *acc = QAccessible::queryAccessibleInterface(text);
        QVERIFY(acc);
        QCOMPARE(acc->text(QAccessible::Name), QStringLiteral("Page text"));
        QAccessibleTextInterface *chars = acc->textInterface();
        QVERIFY(chars);
        QCOMPARE(chars->characterCount(), 3);
        QCOMPARE(chars->text(0, 3), QStringLiteral("abc"));
        // Moving the cursor through the accessible interface must move the real caret. The Tab key
        // below depends on it: four blanks go in after "a".
        chars->setCursorPosition(1);
        QCOMPARE(page->editor()->selStart(), 1);

        QVERIFY(!text->property("DataChanged").toBool());
        QTest::keyClick(text, Qt::Key_Tab);
        QCOMPARE(page->editor()->text(), QStringLiteral("a    bc"));
        // The widget's DataChanged property has to turn on together with the page's modified flag.
        QVERIFY(text->property("DataChanged").toBool());
        QVERIFY(page->modified());
    }

    // Both values are stored before the page is created. The size is text with a unit, and "13pt"
    // has to come out as 13 points.
    void fontFromSettings()
    {
        const EditorSettings &reg = testServices().settings;
        reg.setValue(QStringLiteral("font preferences"), QStringLiteral("font_Face"), QStringLiteral("Serif"));
        reg.setValue(QStringLiteral("font preferences"), QStringLiteral("font_Size"), QStringLiteral("13pt"));
        PageWindow *page = newPage(QString());
        QCOMPARE(page->editor()->font().family(), QStringLiteral("Serif"));
        QCOMPARE(page->editor()->font().pointSize(), 13);
    }
};

// The test class is defined in a source file, so the .moc include below is what supplies its
// Q_OBJECT code.
PELMORA_TEST_MAIN(DocumentWindowTest)
#include "tst_document_window.moc"
