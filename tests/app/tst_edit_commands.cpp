#include "editing/EditCommands.h"
#include "shell/TxtPad.h"
#include "shell/frmChild.h"
#include "shell/frmNotePad.h"
#include "core/files/CRegSettings.h"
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

    static frmChild *page(frmNotePad &main, const QString &caption, const QString &text)
    {
        auto *p = new frmChild(main);
        p->setWindowTitle(caption);
        p->setTag(QStringLiteral("/site/") + caption);
        p->txtPad()->setText(text);
        p->txtPad()->clearUndo();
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
        frmNotePad main;
        main.show();
        frmChild *p = page(main, QStringLiteral("a.htm"), text);
        if (edited)
            p->txtPad()->setSelText(QStringLiteral("x"));
        p->txtPad()->select(0, selLength);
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
        frmNotePad main;
        main.show();
        frmChild *other = page(main, QStringLiteral("other.htm"), QStringLiteral("untouched"));
        frmChild *p = page(main, QStringLiteral("a.htm"), QStringLiteral("one two"));
        QCOMPARE(main.activeChild(), p);

        p->txtPad()->select(3, 4);
        main.mnuEditCut->trigger();
        QCOMPARE(p->txtPad()->text(), QStringLiteral("one"));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral(" two"));
        main.mnuEditUndo->trigger();
        QCOMPARE(p->txtPad()->text(), QStringLiteral("one two"));
        p->txtPad()->setSelStart(0);
        main.mnuEditPaste->trigger();
        QCOMPARE(p->txtPad()->text(), QStringLiteral(" twoone two"));

        main.mnuEditAll->trigger();
        QCOMPARE(p->txtPad()->selStart(), 0);
        QCOMPARE(p->txtPad()->selLength(), p->txtPad()->textLength());
        main.mnuEditCopy->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral(" twoone two"));

        p->setModified(false);
        main.mnuEditClear->trigger();
        QCOMPARE(p->txtPad()->text(), QString());
        QVERIFY(p->modified());
        QCOMPARE(other->txtPad()->text(), QStringLiteral("untouched"));
        QVERIFY(!other->modified());
    }

    void selectAllAndClearAllOnAnEmptyPageChangeNothing()
    {
        frmNotePad main;
        main.show();
        frmChild *p = page(main, QStringLiteral("empty.htm"), QString());
        main.mnuEditAll->trigger();
        main.mnuEditClear->trigger();
        QCOMPARE(p->txtPad()->selLength(), 0);
        QVERIFY(!p->modified());
    }

    void windowMenuSetsMainAndPageStates()
    {
        frmNotePad main;
        main.show();
        frmChild *p = page(main, QStringLiteral("a.htm"), QStringLiteral("x"));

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
        frmNotePad main;
        main.show();
        main.mnuWind[EditCommands::Maximized]->trigger();
        QVERIFY(main.isMaximized());
        main.mnuWind[EditCommands::Normal]->trigger();
        QVERIFY(!main.isMaximized());
    }

    void currentMenuListsPagesAndActivatesTheChosenOne()
    {
        CRegSettings().SaveRegSetting(QStringLiteral("Files"), QStringLiteral("default_Open"), QStringLiteral(".htm"));
        frmNotePad main;
        main.show();
        frmChild *first = page(main, QStringLiteral("index.htm"), QStringLiteral("a"));
        frmChild *amp = page(main, QStringLiteral("R&D.htm"), QStringLiteral("b"));
        frmChild *untitled = main.fileCommands()->newDocument();
        main.mdiArea()->setActiveSubWindow(untitled);
        CRegSettings().DeleteSetting(QStringLiteral("Files"), QStringLiteral("default_Open"));

        openMenu(main.mnuCurrent);
        QList<QAction *> entries = main.mnuCurrent->actions();
        QCOMPARE(entries.size(), 3);
        QCOMPARE(entries.at(0)->text(), QStringLiteral("index.htm"));
        QCOMPARE(entries.at(1)->text(), QStringLiteral("R&&D.htm"));
        QCOMPARE(entries.at(2)->text(), QStringLiteral("Untitled1.htm"));
        QCOMPARE(entries.at(2)->isChecked(), true);
        QCOMPARE(entries.at(0)->isChecked(), false);

        entries.at(1)->trigger();
        QCOMPARE(main.activeChild(), amp);

        first->close();
        QTRY_COMPARE(main.documents().size(), 2);
        openMenu(main.mnuCurrent);
        entries = main.mnuCurrent->actions();
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(0)->text(), QStringLiteral("R&&D.htm"));
        QVERIFY(entries.at(0)->isChecked());
        QVERIFY(!entries.at(1)->isChecked());
    }

    void currentMenuBringsBackAMinimizedPage()
    {
        frmNotePad main;
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        frmChild *small = page(main, QStringLiteral("small.htm"), QStringLiteral("a"));
        page(main, QStringLiteral("other.htm"), QStringLiteral("b"));
        small->showMinimized();
        QVERIFY(small->isMinimized());

        openMenu(main.mnuCurrent);
        main.mnuCurrent->actions().at(0)->trigger();
        // Chosen from the list, the page is shown and takes the keyboard, not left as an icon.
        QCOMPARE(main.activeChild(), small);
        QVERIFY(!small->isMinimized());
        QTRY_VERIFY(small->txtPad()->hasFocus());
    }
};

PELMORA_TEST_MAIN(EditCommandsTest)
#include "tst_edit_commands.moc"
