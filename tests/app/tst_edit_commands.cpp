/*
 * Triggers the actions of the Edit, Window and Current menus and checks their effect on pages,
 * clipboard and window states. Each test builds its own ProgramWindow on the stack, adds pages
 * through page() or newDocument(), and looks actions up by object name or by window state. Item
 * states and the page list are brought up to date when a menu opens, so openMenu() has to come
 * after the page, selection and clipboard are set up and before the items are read.
 */
#include "editing/EditCommands.h"
#include "shell/PageEditor.h"
#include "shell/PageWindow.h"
#include "app/ProgramWindow.h"
#include "shell/Workspace.h"
#include "core/common/Services.h"
#include "core/files/EditorSettings.h"
#include "files/FileCommands.h"
#include "support/ScriptedPrompter.h"
#include "shell/Mnemonics.h"
#include "support/TestMain.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMdiArea>
#include <QMenu>
#include <QtTest>

// The Edit, Window and Current menus on real pages of a real main window.
class EditCommandsTest : public QObject
{
    Q_OBJECT

    static PageWindow *page(ProgramWindow &main, const QString &caption, const QString &text)
    {
        auto *p = main.workspace().addPage();
        p->setWindowTitle(caption);
        p->setFilePath(QStringLiteral("/site/") + caption);
        p->editor()->setText(text);
        // Setting the text must not count as something to undo, or the rows that expect Undo to be
        // off would fail. The modified flag is cleared for the same reason.
        p->editor()->clearUndo();
        p->setModified(false);
        p->show();
        // The page added last is thus the active one, which is the page the menu commands work on.
        main.mdiArea()->setActiveSubWindow(p);
        return p;
    }

    // Opens a menu as the user does, so its aboutToShow refresh runs, and closes it again.
    static void openMenu(QMenu *menu)
    {
        // popup() returns at once, unlike exec(), so the menu can be hidden on the next line
        // without a user.
        menu->popup(QPoint(0, 0));
        menu->hide();
    }

private slots:
    // The windows are local to the tests and go away with them; the prompter is shared and needs
    // emptying.
    void init() { scriptedPrompter().clear(); }

    void editMenuEnablesItemsForThePage_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selLength");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<bool>("edited");
        // Expected: Undo, Cut, Copy, Select All, Clear All, Paste.
        QTest::addColumn<QList<bool>>("enabled");
        // The rows separate what each item depends on: Undo on an earlier edit, Cut and Copy on a
        // selection, Select All and Clear All on the page having text, and Paste on text in the
        // clipboard.
        QTest::newRow("empty page, empty clipboard") << "" << 0 << "" << false
                                                     << QList<bool>{false, false, false, false, false, false};
        QTest::newRow("text, no selection") << "abc" << 0 << "" << false
                                            << QList<bool>{false, false, false, true, true, false};
        QTest::newRow("selection and clipboard text") << "abc" << 2 << "clip" << false
                                                      << QList<bool>{false, true, true, true, true, true};
        QTest::newRow("after an edit") << "abc" << 0 << "clip" << true
                                       << QList<bool>{true, false, false, true, true, true};
    }
    void editMenuEnablesItemsForThePage()
    {
        QFETCH(QString, text);
        QFETCH(int, selLength);
        QFETCH(QString, clipboard);
        QFETCH(bool, edited);
        QFETCH(QList<bool>, enabled);
        ProgramWindow main(testServices());
        main.show();
        PageWindow *p = page(main, QStringLiteral("a.htm"), text);
        // The edit comes before select(), because setSelText() replaces the selection and moves
        // the caret. In the edited row the page holds "xabc" with nothing selected.
        if (edited)
            p->editor()->setSelText(QStringLiteral("x"));
        p->editor()->select(0, selLength);
        // The clipboard is shared by all rows, so the "clip" of an earlier one must not turn Paste
        // on here.
        QApplication::clipboard()->clear();
        if (!clipboard.isEmpty())
            QApplication::clipboard()->setText(clipboard);

        openMenu(main.menu(QStringLiteral("mnuEdit")));

        const QList<QAction *> items = {main.action(QStringLiteral("mnuEditUndo")), main.action(QStringLiteral("mnuEditCut")), main.action(QStringLiteral("mnuEditCopy")),
                                        main.action(QStringLiteral("mnuEditAll")), main.action(QStringLiteral("mnuEditClear")), main.action(QStringLiteral("mnuEditPaste"))};
        // The order of the items must match the order of the expected values. The object name in
        // the message tells which item was wrong.
        for (int i = 0; i < items.size(); ++i)
            QVERIFY2(items.at(i)->isEnabled() == enabled.at(i), qPrintable(items.at(i)->objectName()));
        // Captions never change.
        QCOMPARE(Mnemonics::visibleText(main.action(QStringLiteral("mnuEditCut"))->text()), QStringLiteral("Cut             Ctrl+X"));
        QCOMPARE(Mnemonics::visibleText(main.action(QStringLiteral("mnuEditUndo"))->text()), QStringLiteral("Undo          Ctrl+Z"));
    }

    void editItemsActOnTheActivePage()
    {
        ProgramWindow main(testServices());
        main.show();
        // A second, inactive page shows that the commands leave other pages alone; its text and
        // flag are checked at the end.
        PageWindow *other = page(main, QStringLiteral("other.htm"), QStringLiteral("untouched"));
        PageWindow *p = page(main, QStringLiteral("a.htm"), QStringLiteral("one two"));
        QCOMPARE(main.workspace().activePage(), p);

        p->editor()->select(3, 4);
        main.action(QStringLiteral("mnuEditCut"))->trigger();
        QCOMPARE(p->editor()->text(), QStringLiteral("one"));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral(" two"));
        main.action(QStringLiteral("mnuEditUndo"))->trigger();
        QCOMPARE(p->editor()->text(), QStringLiteral("one two"));
        // With the caret at 0, the cut " two" lands before "one two", which gives " twoone two".
        p->editor()->setSelStart(0);
        main.action(QStringLiteral("mnuEditPaste"))->trigger();
        QCOMPARE(p->editor()->text(), QStringLiteral(" twoone two"));

        main.action(QStringLiteral("mnuEditAll"))->trigger();
        QCOMPARE(p->editor()->selStart(), 0);
        QCOMPARE(p->editor()->selLength(), p->editor()->textLength());
        main.action(QStringLiteral("mnuEditCopy"))->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral(" twoone two"));

        // Cleared so that the flag checked below can come from Clear All alone.
        p->setModified(false);
        main.action(QStringLiteral("mnuEditClear"))->trigger();
        QCOMPARE(p->editor()->text(), QString());
        QVERIFY(p->modified());
        QCOMPARE(other->editor()->text(), QStringLiteral("untouched"));
        QVERIFY(!other->modified());
    }

    // Clear All removes nothing here, so it must not mark the page as modified, which would bring
    // up a save question on closing.
    void selectAllAndClearAllOnAnEmptyPageChangeNothing()
    {
        ProgramWindow main(testServices());
        main.show();
        PageWindow *p = page(main, QStringLiteral("empty.htm"), QString());
        main.action(QStringLiteral("mnuEditAll"))->trigger();
        main.action(QStringLiteral("mnuEditClear"))->trigger();
        QCOMPARE(p->editor()->selLength(), 0);
        QVERIFY(!p->modified());
    }

    void windowMenuSetsMainAndPageStates()
    {
        ProgramWindow main(testServices());
        main.show();
        PageWindow *p = page(main, QStringLiteral("a.htm"), QStringLiteral("x"));

        main.editCommands()->windowStateActions()[EditCommands::Maximized]->trigger();
        QVERIFY(main.isMaximized());
        QVERIFY(p->isMaximized());

        // Minimize restores the maximised page first.
        main.editCommands()->windowStateActions()[EditCommands::Minimized]->trigger();
        QVERIFY(main.isMinimized());
        QVERIFY(!p->isMaximized());
        QVERIFY(!p->isMinimized());

        // The window was maximised before it was minimised, so Normal has to undo both states and
        // not just return to the earlier one.
        main.editCommands()->windowStateActions()[EditCommands::Normal]->trigger();
        QVERIFY(!main.isMinimized());
        QVERIFY(!main.isMaximized());
        QVERIFY(!p->isMaximized());
    }

    // The same commands have to work when there is no active page to change.
    void windowMenuWithoutPagesTouchesOnlyTheMainWindow()
    {
        ProgramWindow main(testServices());
        main.show();
        main.editCommands()->windowStateActions()[EditCommands::Maximized]->trigger();
        QVERIFY(main.isMaximized());
        main.editCommands()->windowStateActions()[EditCommands::Normal]->trigger();
        QVERIFY(!main.isMaximized());
    }

    void currentMenuListsPagesAndActivatesTheChosenOne()
    {
        // Gives the new document its ".htm", so that the menu shows "Untitled1.htm". The setting
        // is removed again once the document exists, because later tests share these settings.
        testServices().settings.setValue(QStringLiteral("Files"), QStringLiteral("default_Open"), QStringLiteral(".htm"));
        ProgramWindow main(testServices());
        main.show();
        PageWindow *first = page(main, QStringLiteral("index.htm"), QStringLiteral("a"));
        // A bare "&" in an action's text marks a shortcut letter and isn't shown. The entry has to
        // read "R&D.htm" to the user, which is why visibleText() is compared and not the raw text.
        PageWindow *amp = page(main, QStringLiteral("R&D.htm"), QStringLiteral("b"));
        PageWindow *untitled = main.fileCommands()->newDocument();
        main.mdiArea()->setActiveSubWindow(untitled);
        testServices().settings.remove(QStringLiteral("Files"), QStringLiteral("default_Open"));

        openMenu(main.menu(QStringLiteral("mnuCurrent")));
        QList<QAction *> entries = main.menu(QStringLiteral("mnuCurrent"))->actions();
        QCOMPARE(entries.size(), 3);
        QCOMPARE(Mnemonics::visibleText(entries.at(0)->text()), QStringLiteral("index.htm"));
        QCOMPARE(Mnemonics::visibleText(entries.at(1)->text()), QStringLiteral("R&D.htm"));
        QCOMPARE(Mnemonics::visibleText(entries.at(2)->text()), QStringLiteral("Untitled1.htm"));
        QCOMPARE(entries.at(2)->isChecked(), true);
        QCOMPARE(entries.at(0)->isChecked(), false);

        entries.at(1)->trigger();
        QCOMPARE(main.workspace().activePage(), amp);

        // page() left this page unmodified, so it closes without a question.
        first->close();
        QTRY_COMPARE(main.workspace().pages().size(), 2);
        openMenu(main.menu(QStringLiteral("mnuCurrent")));
        // The entries are fetched again after reopening the menu, because the earlier list still
        // describes three pages.
        entries = main.menu(QStringLiteral("mnuCurrent"))->actions();
        QCOMPARE(entries.size(), 2);
        QCOMPARE(Mnemonics::visibleText(entries.at(0)->text()), QStringLiteral("R&D.htm"));
        QVERIFY(entries.at(0)->isChecked());
        QVERIFY(!entries.at(1)->isChecked());
    }

    void currentMenuBringsBackAMinimizedPage()
    {
        ProgramWindow main(testServices());
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        PageWindow *small = page(main, QStringLiteral("small.htm"), QStringLiteral("a"));
        // Takes over as the active page, so choosing the first entry below is a real change of
        // page.
        page(main, QStringLiteral("other.htm"), QStringLiteral("b"));
        small->showMinimized();
        QVERIFY(small->isMinimized());

        openMenu(main.menu(QStringLiteral("mnuCurrent")));
        main.menu(QStringLiteral("mnuCurrent"))->actions().at(0)->trigger();
        // Chosen from the list, the page is shown and takes the keyboard, not left as an icon.
        QCOMPARE(main.workspace().activePage(), small);
        QVERIFY(!small->isMinimized());
        // Focus can follow a little later than activation, so this check waits. It also needs the
        // main window to be active, which was awaited at the start.
        QTRY_VERIFY(small->editor()->hasFocus());
    }
};

PELMORA_TEST_MAIN(EditCommandsTest)
#include "tst_edit_commands.moc"
