/*
 * Checks the main window against fixed expectations: menu names, order and shortcuts, the status
 * strip, the tool strip, accessibility, start-up with and without a file, and closing. Each test
 * gets a new ProgramWindow from init() and acts on it through commands, simulated mouse events or
 * accessibility actions. Prompts go to one shared ScriptedPrompter, whose recorded calls are
 * cleared before each test and then compared with the expected messages. Several effects, such as
 * pages going away after close(), are polled for rather than expected at once.
 */
#include "shell/ToolStrip.h"
#include "shell/PageEditor.h"
#include "shell/PageWindow.h"
#include "app/ProgramWindow.h"
#include "files/OptionCommands.h"
#include "shell/Workspace.h"
#include "files/FileCommands.h"
#include "files/RecentFilesMenu.h"
#include "support/ScriptedPrompter.h"
#include "shell/Mnemonics.h"
#include "support/TestMain.h"

#include <QAccessible>
#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

using Msg = QPair<QString, QString>;

// Lists object names in menu order, with separators and hidden entries included, so a comparison
// also covers the slots a user does not see yet.
QStringList namesIn(const QMenu *menu)
{
    QStringList out;
    for (const QAction *a : menu->actions())
        out << a->objectName();
    return out;
}

// Ignoring the close event makes QWidget::close() fail and the window stay open, which is what the
// exit test needs to get a report.
class StubbornWindow : public QWidget
{
protected:
    void closeEvent(QCloseEvent *e) override { e->ignore(); }
};

} // namespace

class MainWindowTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramWindow> main;
    // Shared by all tests in the program, not owned by the window, so its record outlives main and
    // has to be cleared in init().
    ScriptedPrompter &sp() { return scriptedPrompter(); }

    QAction *item(const QString &name) const { return main->findChild<QAction *>(name); }

private slots:
    void init()
    {
        sp().clear();
        main = std::make_unique<ProgramWindow>(testServices());
        main->show();
    }
    void cleanup() { main.reset(); }

    void menuItems_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QKeySequence>("shortcut");
        const QKeySequence none;
        QTest::newRow("mnuFileNew") << "mnuFileNew" << "New" << QKeySequence(Qt::Key_F2);
        QTest::newRow("mnuFileOpen") << "mnuFileOpen" << "Open" << QKeySequence(Qt::Key_F3);
        QTest::newRow("mnuFileClose") << "mnuFileClose" << "Close" << QKeySequence(Qt::Key_F6);
        QTest::newRow("mnuFileSave") << "mnuFileSave" << "Save" << QKeySequence(Qt::Key_F7);
        QTest::newRow("mnuFileSaveAs") << "mnuFileSaveAs" << "Save As" << QKeySequence(Qt::Key_F8);
        QTest::newRow("mnuFilePrint") << "mnuFilePrint" << "Print" << QKeySequence(Qt::CTRL | Qt::Key_P);
        QTest::newRow("mnuFileExit") << "mnuFileExit" << "Exit" << QKeySequence(Qt::Key_F5);
        // The edit entries spell their keys out in the caption and carry no shortcut of their own,
        // so the expected sequence is empty. The run of blanks is part of the comparison.
        QTest::newRow("mnuEditCut") << "mnuEditCut" << "Cut             Ctrl+X" << none;
        QTest::newRow("mnuEditCopy") << "mnuEditCopy" << "Copy          Ctrl+C" << none;
        QTest::newRow("mnuEditPaste") << "mnuEditPaste" << "Paste         Ctrl+V" << none;
        QTest::newRow("mnuEditAll") << "mnuEditAll" << "Select All    Ctrl+A" << none;
        QTest::newRow("mnuEditClear") << "mnuEditClear" << "Clear All" << none;
        QTest::newRow("mnuEditUndo") << "mnuEditUndo" << "Undo          Ctrl+Z" << none;
        QTest::newRow("mnuWind_0") << "mnuWind_0" << "Normal" << QKeySequence(Qt::Key_F9);
        QTest::newRow("mnuWind_1") << "mnuWind_1" << "Minimize" << QKeySequence(Qt::Key_F11);
        QTest::newRow("mnuWind_2") << "mnuWind_2" << "Maximize" << QKeySequence(Qt::Key_F12);
        QTest::newRow("mnuUploadFile") << "mnuUploadFile" << "Upload File" << none;
        QTest::newRow("mnuUploadSite") << "mnuUploadSite" << "Add A Site" << none;
        QTest::newRow("mnuUploadPublish") << "mnuUploadPublish" << "Publish Page" << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_U);
        QTest::newRow("mnuOptDefOpen") << "mnuOptDefOpen" << "Default File Open" << none;
        QTest::newRow("mnuOptDefSave") << "mnuOptDefSave" << "Default File Save" << none;
        QTest::newRow("mnuOptDefSaveList_3") << "mnuOptDefSaveList_3" << "All Files" << none;
        QTest::newRow("mnuOptsTemp") << "mnuOptsTemp" << "Templates" << none;
        QTest::newRow("mnuOptsTempAdd") << "mnuOptsTempAdd" << "Add  Current Page" << none;
        QTest::newRow("mnuOptsTempOrg") << "mnuOptsTempOrg" << "Organize Templates" << none;
        QTest::newRow("mnuOptTabs") << "mnuOptTabs" << "Tab Length" << none;
        // The number in the name is the entry's place in the list, not the tab length: place 5
        // offers 8.
        QTest::newRow("mnuOptTabsList_5") << "mnuOptTabsList_5" << "8" << none;
        QTest::newRow("mnuOptWW") << "mnuOptWW" << "Word Wrap" << QKeySequence(Qt::CTRL | Qt::Key_W);
        QTest::newRow("mnuOptFont") << "mnuOptFont" << "Fonts" << none;
        QTest::newRow("mnuOptReopen") << "mnuOptReopen" << "Reopen Pages at Start" << none;
        QTest::newRow("mnuHelpCont") << "mnuHelpCont" << "Contents" << QKeySequence(Qt::Key_F1);
        QTest::newRow("mnuHelpAbout") << "mnuHelpAbout" << "About" << QKeySequence(Qt::Key_F4);
        QTest::newRow("mnuHelpOnline") << "mnuHelpOnline" << "Online Help" << none;
    }
    void menuItems()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QKeySequence, shortcut);
        QAction *a = item(name);
        QVERIFY2(a, qPrintable(name));
        // Compared without mnemonic marks, so moving an access key to another letter does not fail
        // the test.
        QCOMPARE(Mnemonics::visibleText(a->text()), caption);
        QCOMPARE(a->shortcut(), shortcut);
        QVERIFY(a->isVisible());
    }

    void menuOrderWithSeparatorsAndHiddenSlots()
    {
        QStringList bar;
        for (const QAction *a : main->menuBar()->actions())
            bar << Mnemonics::visibleText(a->text());
        QCOMPARE(bar, (QStringList{"File", "Current", "Edit", "Window", "Tags", "Scripts", "Upload", "Options", "Help"}));

        // Eight recent file slots sit between two separators. They are part of the menu even when
        // there is nothing to list.
        QStringList file = {"mnuFileNew", "mnuFileOpen", "mnuFileClose", "mnuFileSep1", "mnuFileSave",
                            "mnuFileSaveAs", "mnuFilePrint", "mnuFileSep2"};
        for (int i = 0; i < 8; ++i)
            file << QStringLiteral("mnuFileMRU_%1").arg(i);
        file << "mnuFileSep3" << "mnuFileExit";
        QCOMPARE(namesIn(main->menu(QStringLiteral("mnuFile"))), file);
        // With no recent files the slots are present but hidden, so they can be filled later
        // without changing the menu's order.
        for (QAction *mru : main->recentFiles()->recentFileActions())
            QVERIFY(!mru->isVisible());
        QCOMPARE(namesIn(main->menu(QStringLiteral("mnuEdit"))), (QStringList{"mnuEditCut", "mnuEditCopy", "mnuEditPaste", "mnuEditSep1",
                                                       "mnuEditAll", "mnuEditClear", "mnuEditSep2", "mnuEditUndo", "mnuEditRedo",
                                                       "mnuEditSep3", "mnuEditFindFiles", "mnuEditReplaceFiles"}));
        // Thirteen site slots, numbered from 0 to 12, lie between the first two separators.
        QStringList upload = {"mnuUploadFile", "mnuUploadSep1"};
        for (int i = 0; i < 13; ++i)
            upload << QStringLiteral("mnuUploadSites_%1").arg(i);
        upload << "mnuUploadSep2" << "mnuUploadSite" << "mnuUploadEditSite" << "mnuUploadSep3" << "mnuUploadPublish"
               << "mnuUploadSepSync" << "mnuUploadCompare";
        QCOMPARE(namesIn(main->menu(QStringLiteral("mnuUpload"))), upload);
        // The menu's own entries first, then the page display aids after a separator.
        QCOMPARE(namesIn(main->menu(QStringLiteral("mnuOpt"))).mid(0, 10), (QStringList{"mnuOptDefOpen", "mnuOptDefSave", "mnuOptsSep1", "mnuOptsTemp",
                                                      "mnuOptsSep2", "mnuOptTabs", "mnuOptWW", "mnuOptFont", "mnuOptReopen",
                                                      "mnuOptDesktopKeys"}));
        QCOMPARE(namesIn(main->menu(QStringLiteral("mnuOpt"))).mid(10), (QStringList{"mnuOptsSep3", "mnuOptColors", "mnuOptLineNumbers",
                                                      "mnuOptCurrentLine", "mnuOptBrackets", "mnuOptTagPairs", "mnuOptFolding"}));
        QCOMPARE(namesIn(main->menu(QStringLiteral("mnuOptsTemp"))).mid(0, 3), (QStringList{"mnuOptsTempAdd", "mnuOptsTempOrg", "mnuOptsTempSep"}));
        // The slots, then the built-in template after a separator.
        QCOMPARE(namesIn(main->menu(QStringLiteral("mnuOptsTemp"))).size(), 14);
        // Of the fourteen entries, three stand at the front and two at the end, which leaves nine
        // slots at places 3 to 11.
        QCOMPARE(namesIn(main->menu(QStringLiteral("mnuOptsTemp"))).mid(12),
                 (QStringList{"mnuOptsTempBuiltInSep", "mnuOptsTempHtml5"}));
        QStringList defaults;
        for (QAction *a : main->optionCommands()->defaultOpenActions())
            defaults << Mnemonics::visibleText(a->text());
        QCOMPARE(defaults, (QStringList{".htm", ".txt", ".asp", "All Files"}));

        // The eight File and Upload items carry a picture.
        for (QAction *a : {main->action(QStringLiteral("mnuFileNew")), main->action(QStringLiteral("mnuFileOpen")), main->action(QStringLiteral("mnuFileClose")), main->action(QStringLiteral("mnuFileSave")),
                           main->action(QStringLiteral("mnuFileSaveAs")), main->action(QStringLiteral("mnuFilePrint")), main->action(QStringLiteral("mnuFileExit")), main->action(QStringLiteral("mnuUploadFile"))})
            QVERIFY2(!a->icon().pixmap(13, 13).isNull(), qPrintable(a->objectName()));
    }

    void statusStripAndCaption()
    {
        QCOMPARE(main->windowTitle(), QStringLiteral("Pelmora"));
        QCOMPARE(main->lineLabel()->text(), QStringLiteral("Line numbers appear here."));
        QCOMPARE(main->statusLabel()->text(), QStringLiteral("File updates are shown here."));
        // Places as designed; the line label at least as wide, and wide enough for its texts.
        const QRect line = main->lineLabel()->geometry();
        const QRect results = main->statusLabel()->geometry();
        // The left edge, the height and the size of the second label are fixed, while the line
        // label may grow with the font. That is why its width and the second label's left edge are
        // checked as lower bounds.
        QCOMPARE(line.topLeft(), QPoint(4, 0));
        QCOMPARE(line.height(), 17);
        QVERIFY(line.width() >= 129);
        QVERIFY(results.left() >= 154);
        // QRect::right() is left plus width minus one, so this allows the labels to touch but not
        // to overlap.
        QVERIFY(results.left() > line.right());
        QCOMPARE(results.size(), QSize(434, 17));
        // Measured with the label's own font, because text widths differ between systems. The
        // seven-digit number stands for a very long page.
        const QFontMetrics fm(main->lineLabel()->font());
        for (const QString &text : {QStringLiteral("Line numbers appear here."), QStringLiteral("Current Line No: 1234567")})
            QVERIFY2(fm.horizontalAdvance(text) <= main->lineLabel()->contentsRect().width(), qPrintable(text));
    }

    void toolbarButtons()
    {
        const QStringList tips = {"New", "Open", "Close", "Save", "Save As", "Cut", "Copy", "Paste", "Undo Cut/Paste",
                                  "Find", "Replace", "Reset", "Preview", "Spelling", "Print", "Color", "Help"};
        // Fifteen of these units make one pixel: 120 / 15 puts the first button at 8, 525 / 15 the
        // second at 35, and 7875 / 15 the last at 525.
        const int lefts[] = {120, 525, 1155, 1575, 1980, 2640, 3075, 3495, 3915, 4530, 4950, 5550, 5970, 6615, 7050, 7470, 7875};
        ToolStrip *strip = main->toolStrip();
        QCOMPARE(strip->count(), 17);
        QCOMPARE(strip->height(), 30);
        for (int i = 0; i < 17; ++i) {
            QWidget *b = strip->button(i);
            QCOMPARE(b->toolTip(), tips.at(i));
            // The buttons are 17 by 17 pixels at a top edge of 6, which in a strip 30 pixels high
            // leaves 7 below.
            QCOMPARE(b->geometry(), QRect(lefts[i] / 15, 6, 17, 17));
            // Found and pressed by an accessibility client under its tool tip.
            QAccessibleInterface *acc = QAccessible::queryAccessibleInterface(b);
            QVERIFY(acc);
            QCOMPARE(acc->text(QAccessible::Name), tips.at(i));
            QCOMPARE(acc->role(), QAccessible::Button);
            QVERIFY(acc->actionInterface());
            QVERIFY(acc->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        }
        // The value 100 means that no button is under the pointer; real buttons are numbered 0 to
        // 16.
        QCOMPARE(strip->hotButton(), 100);
        // Presses New through its accessibility action, with no mouse involved. The new page is
        // polled for, since the action may run its command after doAction() returns.
        QAccessible::queryAccessibleInterface(strip->button(0))->actionInterface()->doAction(
            QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(main->workspace().pages().size(), 1);
    }

    void everyMenuItemHasAnAccessibleName()
    {
        const QList<QMenu *> menus = main->findChildren<QMenu *>();
        // Guards the loop below, which would pass without checking anything if no menus were
        // found.
        QVERIFY(menus.size() > 10);
        for (QMenu *menu : menus) {
            QAccessibleInterface *acc = QAccessible::queryAccessibleInterface(menu);
            QVERIFY(acc);
            const QList<QAction *> actions = menu->actions();
            // Relies on the accessible children standing in the same order as the menu's actions,
            // so index i means the same entry in both lists.
            for (int i = 0; i < acc->childCount(); ++i) {
                QAccessibleInterface *child = acc->child(i);
                // Separators have no name to give and hidden slots may have no text yet, so
                // neither is held to the rule.
                if (child->role() == QAccessible::Separator || !actions.at(i)->isVisible())
                    continue;
                QVERIFY2(!child->text(QAccessible::Name).isEmpty(), qPrintable(menu->objectName()));
            }
        }
        // The casts give both list entries one type, without which the braced list could not be
        // deduced in the loop.
        for (QWidget *w : {static_cast<QWidget *>(main->lineLabel()), static_cast<QWidget *>(main->mdiArea())})
            QVERIFY(!QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name).isEmpty());
    }

    void framesFollowThePointer()
    {
        ToolStrip *strip = main->toolStrip();
        QWidget *save = strip->button(3);
        QTest::mouseMove(save, QPoint(8, 8));
        QCOMPARE(strip->hotButton(), 3);
        // The frame starts 4 pixels left of the button and 5 above it. For Save that is 1575 / 15
        // - 4 = 101, with the button itself at 105, 6.
        QCOMPARE(strip->frameOrigin(), QPoint(1575 / 15 - 4, 1));
        QTest::mouseMove(strip->button(5), QPoint(8, 8));
        QCOMPARE(strip->hotButton(), 5);
        // The frame has moved along to Cut: 2640 / 15 - 4 = 172.
        QCOMPARE(strip->frameOrigin(), QPoint(2640 / 15 - 4, 1));

        // Pressing sinks the picture one pixel; releasing over it puts it back and runs the command.
        QWidget *fresh = strip->button(0);
        QTest::mousePress(fresh, Qt::LeftButton, {}, QPoint(8, 8));
        // At rest the button is at 8, 6, so one pixel right and down gives 9, 7.
        QCOMPARE(fresh->pos(), QPoint(9, 7));
        QVERIFY(strip->isPressed(0));
        QTest::mouseRelease(fresh, Qt::LeftButton, {}, QPoint(8, 8));
        QCOMPARE(fresh->pos(), QPoint(8, 6));
        // Button 0 is New, so the completed click has made the first page.
        QCOMPARE(main->workspace().pages().size(), 1);
        // Released elsewhere: nothing runs.
        QTest::mousePress(fresh, Qt::LeftButton, {}, QPoint(8, 8));
        // The button is 17 pixels wide, so x = 40 lies outside it even though the release is
        // delivered to the same widget. The page count must stay at 1.
        QTest::mouseRelease(fresh, Qt::LeftButton, {}, QPoint(40, 8));
        QCOMPARE(main->workspace().pages().size(), 1);

        // Between the buttons the frame goes and the edit buttons follow the page.
        PageWindow *page = main->workspace().activePage();
        // An empty selection leaves nothing to cut or copy, which is the state the next pointer
        // move should show.
        page->editor()->select(0, 0);
        // Open covers x 35 to 51 and Close starts at 77, so 60 falls in the gap between them.
        QTest::mouseMove(strip, QPoint(60, 20));
        QCOMPARE(strip->hotButton(), 100);
        // Buttons 5, 6 and 8 are Cut, Copy and Undo Cut/Paste in the order of the tool tips.
        QVERIFY(!strip->isButtonEnabled(5));
        QVERIFY(!strip->isButtonEnabled(6));
        QVERIFY(!strip->isButtonEnabled(8));
        page->editor()->select(0, 3);
        // One pixel away from the last position, so that this is a real movement and the strip
        // looks at the selection again.
        QTest::mouseMove(strip, QPoint(61, 21));
        QVERIFY(strip->isButtonEnabled(5));
        QVERIFY(strip->isButtonEnabled(6));
    }

    void unknownToolButton()
    {
        // The buttons end at 16, so 17 is the first number without a command. It must lead to a
        // message rather than be passed over in silence.
        main->runToolButton(17);
        QCOMPARE(sp().messages(), QList<Msg>{qMakePair(QStringLiteral("Pelmora"), QStringLiteral("Tool selection error."))});
        QCOMPARE(int(sp().calls.first().icon), int(MsgIcon::Exclamation));
    }

    void unknownCommandNameIsReportedByName()
    {
        // ignoreMessage() has to come before the call that logs. It also makes the test fail if
        // the expected message does not appear, so it serves as a check here.
        QTest::ignoreMessage(QtCriticalMsg, "MainWindow::action: no command is named mnuFileSvae");
        QAction *standIn = main->action(QStringLiteral("mnuFileSvae"));
        // Callers get a usable but disabled action instead of null. Triggering it does nothing, so
        // a misspelled name cannot crash them or run another command.
        QVERIFY(standIn);
        QVERIFY(!standIn->isEnabled());
        standIn->trigger();
        QVERIFY(sp().calls.isEmpty());
        // Asking again reports it again rather than finding the stand-in.
        QTest::ignoreMessage(QtCriticalMsg, "MainWindow::action: no command is named mnuFileSvae");
        QVERIFY(main->action(QStringLiteral("mnuFileSvae")) != standIn);
    }

    void closingLastPageDisablesDocumentCommands()
    {
        PageWindow *a = main->fileCommands()->newDocument();
        PageWindow *b = main->fileCommands()->newDocument();
        // With two pages open, closing one must leave the document commands as they are; the
        // change belongs to the last page.
        a->close();
        QVERIFY(main->workspace().hasPages());
        QVERIFY(main->action(QStringLiteral("mnuFileSave"))->isEnabled());
        QCOMPARE(main->lineLabel()->text(), QStringLiteral("Current Line No: 1"));
        b->close();
        // A closed page leaves the list a little later than close() returns, so the checks after
        // this line wait for it.
        QTRY_VERIFY(main->workspace().pages().isEmpty());
        QVERIFY(!main->workspace().hasPages());
        QCOMPARE(main->lineLabel()->text(), QStringLiteral("No File Open"));
        // The menus that act on a page are switched off as a whole through their menu action, the
        // File entries one by one, because File also holds commands that need no page.
        for (QAction *off : {main->menu(QStringLiteral("mnuEdit"))->menuAction(), main->menu(QStringLiteral("mnuTags"))->menuAction(), main->menu(QStringLiteral("mnuScripts"))->menuAction(),
                             main->menu(QStringLiteral("mnuCurrent"))->menuAction(), main->action(QStringLiteral("mnuFileClose")), main->action(QStringLiteral("mnuFileSave")),
                             main->action(QStringLiteral("mnuFileSaveAs")), main->action(QStringLiteral("mnuFilePrint"))})
            QVERIFY2(!off->isEnabled(), qPrintable(off->objectName()));
        for (QAction *on : {main->action(QStringLiteral("mnuFileNew")), main->action(QStringLiteral("mnuFileOpen")), main->menu(QStringLiteral("mnuUpload"))->menuAction(),
                            main->menu(QStringLiteral("mnuOpt"))->menuAction(), main->menu(QStringLiteral("mnuWindow"))->menuAction(), main->menu(QStringLiteral("mnuHelp"))->menuAction()})
            QVERIFY2(on->isEnabled(), qPrintable(on->objectName()));
        // Without a page just New, Open and Help stay usable: buttons 0, 1 and 16.
        for (int i = 0; i < 17; ++i)
            QCOMPARE(main->toolStrip()->isButtonEnabled(i), i < 2 || i == 16);
        // The next page brings them back.
        main->fileCommands()->newDocument();
        QVERIFY(main->action(QStringLiteral("mnuFileSave"))->isEnabled());
        // Button 15, Color, was off a moment ago; it stands for the buttons that depend on a page.
        QVERIFY(main->toolStrip()->isButtonEnabled(15));
    }

    void startWithoutFileOpensUntitledPage_data()
    {
        QTest::addColumn<QString>("commandLine");
        QTest::newRow("empty") << QString();
        QTest::newRow("missing file") << QStringLiteral("/nonexistent/page.htm");
        // This names a file that exists, but the quotes are part of the text handed over, and the
        // outcome expected is the same untitled page as for a missing file.
        QTest::newRow("quoted path") << QStringLiteral("\"%1\"").arg(QCoreApplication::applicationFilePath());
    }
    void startWithoutFileOpensUntitledPage()
    {
        QFETCH(QString, commandLine);
        main->startup(commandLine);
        QCOMPARE(main->workspace().pages().size(), 1);
        QCOMPARE(main->workspace().activePage()->windowTitle(), QStringLiteral("Untitled1"));
        // Set by startup() itself: the system's temp folder with a slash at the end, so that file
        // names can be appended to it.
        QCOMPARE(main->workspace().tempPath(), QDir::tempPath() + QLatin1Char('/'));
        // The only message is the first run's welcome.
        for (const auto &c : sp().calls)
            QCOMPARE(c.title, RecentFilesMenu::welcomeTitle());
    }

    void startWithFileOpensIt()
    {
        QTemporaryDir dir;
        // The blank in the name shows that the command line is taken as one path and not split
        // into words.
        const QString file = dir.filePath(QStringLiteral("my page.htm"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The line ends are CR LF on disk but single line feeds in the editor. The page must still
        // count as unchanged, so the conversion is no edit.
        f.write("a\r\nb\r\nc\r\n");
        // Closing flushes the text to disk before startup() reads the file through its own handle.
        f.close();
        main->startup(file);
        PageWindow *page = main->workspace().activePage();
        QVERIFY(page);
        QCOMPARE(page->filePath(), file);
        QCOMPARE(page->windowTitle(), QStringLiteral("my page.htm"));
        QCOMPARE(page->editor()->text(), QStringLiteral("a\nb\nc\n"));
        QVERIFY(!page->modified());
        QCOMPARE(main->lineLabel()->text(), QStringLiteral("Current Line No: 1"));
        QVERIFY(sp().calls.isEmpty());
    }

    // The failed page goes; the start goes on as one without a file.
    void startWithUnreadableFileStartsWithNewPage()
    {
        // On Linux this file exists, but reading it from the beginning fails. It therefore gets
        // past a check for existence and breaks at the read, unlike the missing file in the test
        // above.
        main->startup(QStringLiteral("/proc/self/mem"));
        QCOMPARE(sp().messages(), QList<Msg>{qMakePair(QStringLiteral("Pelmora Note:"), QStringLiteral("Unable to open File"))});
        QCOMPARE(int(sp().calls.first().icon), int(MsgIcon::None));
        // Polled until one page is left, because the failed page may still be in the list while
        // the new one is already there.
        QTRY_COMPARE(main->workspace().pages().size(), 1);
        QVERIFY(main->workspace().activePage()->filePath().contains(QStringLiteral("Untitled")));
    }

    void startupFailurePath()
    {
        // Plays the part of the page that was being loaded when the start failed; startupFailed()
        // has to get rid of it.
        main->fileCommands()->newDocument();
        main->startupFailed();
        QCOMPARE(sp().messages(),
                 QList<Msg>{qMakePair(QStringLiteral("WARNING"),
                                      QStringLiteral("There was a loading error, likely due to an incompatible filetype.\n\n"
                                                     "                       Pelmora will open without it."))});
        // section() skips the first line and the empty one, so the search runs in the third. The
        // first letter of the name at index 23 means exactly 23 blanks in front of it.
        QCOMPARE(sp().messages().first().second.section(QLatin1Char('\n'), 2).indexOf(QLatin1Char('P')), 23);
        QCOMPARE(int(sp().calls.first().buttons), int(MsgButtons::Ok));
        // The failure path ends with no page at all, unlike an unreadable file on the command
        // line, which is replaced by an untitled page.
        QTRY_VERIFY(main->workspace().pages().isEmpty());
        QVERIFY(!main->workspace().hasPages());
        QCOMPARE(main->lineLabel()->text(), QStringLiteral("No File Open"));
        QVERIFY(!main->action(QStringLiteral("mnuFileSave"))->isEnabled());
    }

    void minimisingMainWindowRestoresPages()
    {
        PageWindow *a = main->fileCommands()->newDocument();
        PageWindow *b = main->fileCommands()->newDocument();
        // The two pages start in different states, so one minimise of the main window has to bring
        // back both a minimised and a maximised page.
        a->showMinimized();
        b->showMaximized();
        main->showMinimized();
        QTRY_VERIFY(!a->isMinimized() && !b->isMaximized());
    }

    void exitAsksEveryChangedPageAndReportsStubbornWindows()
    {
        PageWindow *a = main->fileCommands()->newDocument();
        a->setWindowTitle(QStringLiteral("one.htm"));
        // Just this page is edited. The one made next stays unchanged and must close without a
        // question, which is why two messages are expected below and not three.
        a->editor()->setSelText(QStringLiteral("x"));
        main->fileCommands()->newDocument();
        // A top-level window of its own, not a page in the workspace, so the exit has to look
        // beyond its pages to find it. It lives on the stack and goes when the test returns.
        StubbornWindow stubborn;
        stubborn.setWindowTitle(QStringLiteral("Colors"));
        stubborn.show();
        main->close();
        QTRY_VERIFY(main->workspace().pages().isEmpty());
        const QList<Msg> msgs = sp().messages();
        // The question about the changed page comes first, then the report on the window that
        // stayed.
        QCOMPARE(msgs.size(), 2);
        // The title was set in small letters; the question shows it in capitals.
        QVERIFY(msgs.at(0).second.startsWith(QStringLiteral("ONE.HTM has changed")));
        // The report names the window by its title, so the user can tell which one held up the
        // exit.
        QCOMPARE(msgs.at(1), qMakePair(QStringLiteral("Pelmora"),
                                       QStringLiteral("Error Closing a page: 0\nThe window \"Colors\" did not close.")));
    }
};

PELMORA_TEST_MAIN(MainWindowTest)
#include "tst_main_window.moc"
