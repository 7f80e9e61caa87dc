#include "editing/EditCommands.h"
#include "shell/PageEditor.h"
#include "shell/PageWindow.h"
#include "shell/MainWindow.h"
#include "core/files/EditorSettings.h"
#include "files/FileCommands.h"
#include "support/ScriptedPrompter.h"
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

    static PageWindow *page(MainWindow &main, const QString &caption, const QString &text)
    {
        auto *p = new PageWindow(main);
        p->setWindowTitle(caption);
        p->setFilePath(QStringLiteral("/site/") + caption);
        p->editor()->setText(text);
        p->editor()->clearUndo();
        p->setModified(false);
        p->show();
        main.mdiArea()->setActiveSubWindow(p);
        return p;
    }

    // Opens a menu as the user does, so its aboutToShow refresh runs, and closes it again.
    static void openMenu(QMenu *menu)
    {
        menu->popup(QPoint(0, 0));
        menu->hide();
    }

private slots:
    void init() { scriptedPrompter().clear(); }

    void editMenuEnablesItemsForThePage_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selLength");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<bool>("edited");
        // Expected: Undo, Cut, Copy, Select All, Clear All, Paste.
        QTest::addColumn<QList<bool>>("enabled");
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
        MainWindow main;
        main.show();
        PageWindow *p = page(main, QStringLiteral("a.htm"), text);
        if (edited)
            p->editor()->setSelText(QStringLiteral("x"));
        p->editor()->select(0, selLength);
        QApplication::clipboard()->clear();
        if (!clipboard.isEmpty())
            QApplication::clipboard()->setText(clipboard);

        openMenu(main.mnuEdit);

        const QList<QAction *> items = {main.mnuEditUndo, main.mnuEditCut, main.mnuEditCopy,
                                        main.mnuEditAll, main.mnuEditClear, main.mnuEditPaste};
        for (int i = 0; i < items.size(); ++i)
            QVERIFY2(items.at(i)->isEnabled() == enabled.at(i), qPrintable(items.at(i)->objectName()));
        // Captions never change.
        QCOMPARE(main.mnuEditCut->text(), QStringLiteral("Cut             Ctrl+X"));
        QCOMPARE(main.mnuEditUndo->text(), QStringLiteral("Undo          Ctrl+Z"));
    }

    void editItemsActOnTheActivePage()
    {
        MainWindow main;
        main.show();
        PageWindow *other = page(main, QStringLiteral("other.htm"), QStringLiteral("untouched"));
        PageWindow *p = page(main, QStringLiteral("a.htm"), QStringLiteral("one two"));
        QCOMPARE(main.activePage(), p);

        p->editor()->select(3, 4);
        main.mnuEditCut->trigger();
        QCOMPARE(p->editor()->text(), QStringLiteral("one"));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral(" two"));
        main.mnuEditUndo->trigger();
        QCOMPARE(p->editor()->text(), QStringLiteral("one two"));
        p->editor()->setSelStart(0);
        main.mnuEditPaste->trigger();
        QCOMPARE(p->editor()->text(), QStringLiteral(" twoone two"));

        main.mnuEditAll->trigger();
        QCOMPARE(p->editor()->selStart(), 0);
        QCOMPARE(p->editor()->selLength(), p->editor()->textLength());
        main.mnuEditCopy->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral(" twoone two"));

        p->setModified(false);
        main.mnuEditClear->trigger();
        QCOMPARE(p->editor()->text(), QString());
        QVERIFY(p->modified());
        QCOMPARE(other->editor()->text(), QStringLiteral("untouched"));
        QVERIFY(!other->modified());
    }

    void selectAllAndClearAllOnAnEmptyPageChangeNothing()
    {
        MainWindow main;
        main.show();
        PageWindow *p = page(main, QStringLiteral("empty.htm"), QString());
        main.mnuEditAll->trigger();
        main.mnuEditClear->trigger();
        QCOMPARE(p->editor()->selLength(), 0);
        QVERIFY(!p->modified());
    }

    void windowMenuSetsMainAndPageStates()
    {
        MainWindow main;
        main.show();
        PageWindow *p = page(main, QStringLiteral("a.htm"), QStringLiteral("x"));

        main.mnuWind[EditCommands::Maximized]->trigger();
        QVERIFY(main.isMaximized());
        QVERIFY(p->isMaximized());

        // Minimize restores the maximised page first.
        main.mnuWind[EditCommands::Minimized]->trigger();
        QVERIFY(main.isMinimized());
        QVERIFY(!p->isMaximized());
        QVERIFY(!p->isMinimized());

        main.mnuWind[EditCommands::Normal]->trigger();
        QVERIFY(!main.isMinimized());
        QVERIFY(!main.isMaximized());
        QVERIFY(!p->isMaximized());
    }

    void windowMenuWithoutPagesTouchesOnlyTheMainWindow()
    {
        MainWindow main;
        main.show();
        main.mnuWind[EditCommands::Maximized]->trigger();
        QVERIFY(main.isMaximized());
        main.mnuWind[EditCommands::Normal]->trigger();
        QVERIFY(!main.isMaximized());
    }

    void currentMenuListsPagesAndActivatesTheChosenOne()
    {
        EditorSettings().setValue(QStringLiteral("Files"), QStringLiteral("default_Open"), QStringLiteral(".htm"));
        MainWindow main;
        main.show();
        PageWindow *first = page(main, QStringLiteral("index.htm"), QStringLiteral("a"));
        PageWindow *amp = page(main, QStringLiteral("R&D.htm"), QStringLiteral("b"));
        PageWindow *untitled = main.fileCommands()->newDocument();
        main.mdiArea()->setActiveSubWindow(untitled);
        EditorSettings().remove(QStringLiteral("Files"), QStringLiteral("default_Open"));

        openMenu(main.mnuCurrent);
        QList<QAction *> entries = main.mnuCurrent->actions();
        QCOMPARE(entries.size(), 3);
        QCOMPARE(entries.at(0)->text(), QStringLiteral("index.htm"));
        QCOMPARE(entries.at(1)->text(), QStringLiteral("R&&D.htm"));
        QCOMPARE(entries.at(2)->text(), QStringLiteral("Untitled1.htm"));
        QCOMPARE(entries.at(2)->isChecked(), true);
        QCOMPARE(entries.at(0)->isChecked(), false);

        entries.at(1)->trigger();
        QCOMPARE(main.activePage(), amp);

        first->close();
        QTRY_COMPARE(main.pages().size(), 2);
        openMenu(main.mnuCurrent);
        entries = main.mnuCurrent->actions();
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(0)->text(), QStringLiteral("R&&D.htm"));
        QVERIFY(entries.at(0)->isChecked());
        QVERIFY(!entries.at(1)->isChecked());
    }

    void currentMenuBringsBackAMinimizedPage()
    {
        MainWindow main;
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        PageWindow *small = page(main, QStringLiteral("small.htm"), QStringLiteral("a"));
        page(main, QStringLiteral("other.htm"), QStringLiteral("b"));
        small->showMinimized();
        QVERIFY(small->isMinimized());

        openMenu(main.mnuCurrent);
        main.mnuCurrent->actions().at(0)->trigger();
        // Chosen from the list, the page is shown and takes the keyboard, not left as an icon.
        QCOMPARE(main.activePage(), small);
        QVERIFY(!small->isMinimized());
        QTRY_VERIFY(small->editor()->hasFocus());
    }
};

PELMORA_TEST_MAIN(EditCommandsTest)
#include "tst_edit_commands.moc"
