// The keys, access keys and window places a desktop user expects, on the real windows.
// Run at scale 1 and, as a second test, at scale 2 on a 1600x1000 screen.
#include "app/KeyTable.h"
#include "app/ProgramWindow.h"
#include "authoring/ColorChartDialog.h"
#include "authoring/FindDialog.h"
#include "authoring/FindReplaceCommands.h"
#include "authoring/ReplaceDialog.h"
#include "authoring/TagCommands.h"
#include "core/common/Services.h"
#include "core/files/EditorSettings.h"
#include "files/AddTemplateDialog.h"
#include "files/FontDialog.h"
#include "files/OrganizeTemplatesDialog.h"
#include "files/TemplateCommands.h"
#include "ftp/AddSiteDialog.h"
#include "ftp/SiteChooserDialog.h"
#include "services/AboutDialog.h"
#include "ftp/RemoteBrowserWindow.h"
#include "ftp/SiteCommands.h"
#include "ftp/WindowPlacement.h"
#include "services/HelpWindow.h"
#include "services/ServiceCommands.h"
#include "shell/Mnemonics.h"
#include "shell/PageEditor.h"
#include "shell/PageWindow.h"
#include "shell/ScreenFit.h"
#include "shell/Workspace.h"
#include "support/Controls.h"
#include "support/ScriptedPrompter.h"
#include "support/TestMain.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QPushButton>
#include <QLabel>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// The window under test is built from the same testServices(), so what a test stores here is what
// the next ProgramWindow reads.
EditorSettings &settings()
{
    return testServices().settings;
}

// The tests call this before start(), so the window finds the choice as it is built. In an open
// window they trigger mnuOptDesktopKeys instead.
void setDesktopKeys(bool on)
{
    settings().setValue(QStringLiteral("Keys"), QStringLiteral("desktop_keys"), on ? QStringLiteral("1") : QStringLiteral("0"));
}

// Failure text for the placement checks: the window's frame, title bar and borders included, and
// the area it had to fit, such as "box frame 20,20 300x120 on 0,0 1600x1000".
QString where(const QWidget *w)
{
    const QRect f = w->frameGeometry();
    const QRect a = ScreenFit::availableArea(*w);
    return QStringLiteral("%1 frame %2,%3 %4x%5 on %6,%7 %8x%9")
        .arg(w->objectName())
        .arg(f.x()).arg(f.y()).arg(f.width()).arg(f.height())
        .arg(a.x()).arg(a.y()).arg(a.width()).arg(a.height());
}

} // namespace

// Each test opens its own window by calling start() itself, which leaves it room to store settings
// first. init() puts the shared settings back before each test, and cleanup() destroys the window
// after it.
class DesktopHabitsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramWindow> main;

    // The program as it starts: placed, shown, with its first page.
    bool start()
    {
        // The new window is complete before the assignment would destroy an old one, so a test
        // that restarts the program calls main.reset() first; otherwise two windows would exist
        // for a moment.
        main = std::make_unique<ProgramWindow>(testServices());
        main->placeOnScreen();
        main->show();
        main->startup(QString());
        main->activateWindow();
        // Qt matches shortcuts only in the active window, so the key tests would fail at random
        // without this wait.
        return QTest::qWaitForWindowActive(main.get());
    }
    // Asked of the window's current screen on each call, since a test may have moved it. It needs
    // main, so tests that work before start() ask the primary screen instead.
    QRect available() const { return main->screen()->availableGeometry(); }
    // Looks up the active page on each call; a widget kept from before a new page was opened would
    // be the wrong one.
    QWidget *editor() const { return main->workspace().activePage()->editor()->widget(); }

    // Opens a menu as the user does, so its aboutToShow handlers run, and closes it.
    static void openMenu(QMenu *menu)
    {
        // popup() emits aboutToShow and returns at once, unlike exec(), so the menu can be hidden
        // on the next line.
        menu->popup(QPoint(0, 0));
        menu->hide();
    }

private slots:
    void initTestCase()
    {
        const QScreen *screen = QGuiApplication::primaryScreen();
        qInfo() << "screen" << screen->geometry() << "available" << screen->availableGeometry() << "scale" << screen->devicePixelRatio();
    }
    void init()
    {
        // The prompter and the settings outlive a single test, so whatever one leaves in them is
        // dropped before the next.
        scriptedPrompter().clear();
        setDesktopKeys(false);
        // Drops the window place that earlier tests stored; the first-start test relies on there
        // being none.
        settings().remove(QStringLiteral("Window"), QString());
    }
    // Runs after a failed test too, so no window is left to take the activation from the next one.
    void cleanup() { main.reset(); }

    // ---- Keys ----

    void keys_data()
    {
        QTest::addColumn<bool>("desktop");
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<QString>("command");
        // A command the key must no longer run.
        QTest::addColumn<QString>("notCommand");
        // An empty last argument means the row has no second command to check.
        const auto row = [](const char *name, bool desktop, QKeySequence key, const char *command, const char *not_ = "") {
            QTest::newRow(name) << desktop << key << QString::fromLatin1(command) << QString::fromLatin1(not_);
        };
        // As plain ints the modifiers combine with each other and with a key into one number,
        // which QKeySequence takes as a single chord.
        const int ctrl = Qt::CTRL, shift = Qt::SHIFT;
        row("F2 New", false, QKeySequence(Qt::Key_F2), "mnuFileNew");
        row("Ctrl+N New", false, QKeySequence(ctrl | Qt::Key_N), "mnuFileNew");
        row("F3 Open", false, QKeySequence(Qt::Key_F3), "mnuFileOpen");
        row("Ctrl+O Open", false, QKeySequence(ctrl | Qt::Key_O), "mnuFileOpen");
        row("F6 Close", false, QKeySequence(Qt::Key_F6), "mnuFileClose");
        row("F7 Save", false, QKeySequence(Qt::Key_F7), "mnuFileSave");
        row("Ctrl+S Save", false, QKeySequence(ctrl | Qt::Key_S), "mnuFileSave");
        row("F8 Save As", false, QKeySequence(Qt::Key_F8), "mnuFileSaveAs");
        row("Ctrl+Shift+S Save As", false, QKeySequence(ctrl | shift | Qt::Key_S), "mnuFileSaveAs");
        // F5 and Ctrl+W change their meaning with the desktop keys, so their rows also name the
        // command that owns the key in the other mode.
        row("F5 Exit", false, QKeySequence(Qt::Key_F5), "mnuFileExit", "toolReset");
        row("Ctrl+Q Exit", false, QKeySequence(ctrl | Qt::Key_Q), "mnuFileExit");
        row("Ctrl+F Find", false, QKeySequence(ctrl | Qt::Key_F), "toolFind");
        row("Ctrl+H Replace", false, QKeySequence(ctrl | Qt::Key_H), "toolReplace");
        row("Ctrl+W Word Wrap", false, QKeySequence(ctrl | Qt::Key_W), "mnuOptWW", "mnuFileClose");
        row("F1 Contents", false, QKeySequence(Qt::Key_F1), "mnuHelpCont");
        row("Ctrl+P Print", false, QKeySequence(ctrl | Qt::Key_P), "mnuFilePrint");
        row("desktop: F5 Reset", true, QKeySequence(Qt::Key_F5), "toolReset", "mnuFileExit");
        row("desktop: Ctrl+W Close", true, QKeySequence(ctrl | Qt::Key_W), "mnuFileClose", "mnuOptWW");
        // Word Wrap gets this key in desktop mode because Ctrl+W closes the page there.
        row("desktop: Alt+Z Word Wrap", true, QKeySequence(Qt::ALT | Qt::Key_Z), "mnuOptWW");
        row("desktop: Ctrl+Q Exit", true, QKeySequence(ctrl | Qt::Key_Q), "mnuFileExit");
        row("desktop: F2 New", true, QKeySequence(Qt::Key_F2), "mnuFileNew");
        row("desktop: F6 Close", true, QKeySequence(Qt::Key_F6), "mnuFileClose");
    }
    void keys()
    {
        QFETCH(bool, desktop);
        QFETCH(QKeySequence, key);
        QFETCH(QString, command);
        QFETCH(QString, notCommand);
        // Has to come before start(): the window takes its keys from the stored choice.
        setDesktopKeys(desktop);
        QVERIFY(start());
        editor()->setFocus();
        QAction *a = main->action(command);
        QVERIFY(a);
        // The command really runs in this test, Exit included, so the spy counts the trigger
        // itself and not just the arrival of the key.
        QSignalSpy ran(a, &QAction::triggered);
        std::unique_ptr<QSignalSpy> notRan;
        if (!notCommand.isEmpty())
            notRan = std::make_unique<QSignalSpy>(main->action(notCommand), &QAction::triggered);
        // Sent where the user types: the page.
        QTest::keySequence(editor(), key);
        // Two enabled commands sharing the key would give 0 here, since Qt triggers neither when a
        // shortcut is ambiguous.
        QCOMPARE(ran.count(), 1);
        if (notRan)
            QCOMPARE(notRan->count(), 0);
    }

    // Every command's every key, sent to the focused page, reaches that command, and the
    // editing engine does nothing with it (its own binding of Ctrl+Shift+U turned the
    // selection to upper case instead of publishing). The commands are stopped where their
    // key arrives, so none of them runs.
    void everyCommandKeyReachesItsCommand_data()
    {
        QTest::addColumn<bool>("desktop");
        QTest::newRow("program keys") << false;
        QTest::newRow("desktop keys") << true;
    }
    void everyCommandKeyReachesItsCommand()
    {
        QFETCH(bool, desktop);
        setDesktopKeys(desktop);
        QVERIFY(start());
        // Sits on the actions themselves. Qt delivers a matched key to its action as a Shortcut
        // event; swallowing that event keeps the action from being triggered, while the count
        // shows that the key got there.
        struct Catcher : QObject {
            QHash<QObject *, int> hits;
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                // Everything but the key's arrival goes through, so the actions otherwise behave
                // as usual.
                if (event->type() != QEvent::Shortcut)
                    return false;
                ++hits[watched];
                return true;
            }
        } catcher;
        // The commands: what the menus hold, and what the window answers beyond them.
        QList<QAction *> commands = main->actions();
        QList<QMenu *> menus;
        for (QAction *a : main->menuBar()->actions())
            if (a->menu())
                menus.append(a->menu());
        // Goes by index because the list grows during the walk: submenus are appended and get
        // their turn later, which would break a range loop.
        for (int i = 0; i < menus.size(); ++i) {
            openMenu(menus.at(i)); // menus filled on opening
            // Read only after the menu was opened, so that entries made on opening are included.
            for (QAction *a : menus.at(i)->actions()) {
                commands.append(a);
                if (a->menu())
                    menus.append(a->menu());
            }
        }
        QList<QPair<QKeySequence, QAction *>> keys;
        for (QAction *a : commands) {
            // An action can belong to both the window and a menu. All its keys are added in one
            // go, so finding its first one is enough: an action with F2 and Ctrl+N adds two pairs,
            // and on the second meeting the F2 pair is already there.
            if (a->shortcuts().isEmpty() || keys.contains(qMakePair(a->shortcuts().first(), a)))
                continue;
            // Qt gives no shortcut to a disabled action. Enabling one the program has turned off
            // does no harm here, as the catcher stops it from running.
            a->setEnabled(true);
            a->installEventFilter(&catcher);
            for (const QKeySequence &k : a->shortcuts())
                keys.append({k, a});
        }
        // The menus must be on as well: Qt passes over a key whose action sits only in a disabled
        // menu.
        for (const char *name : {"mnuEdit", "mnuTags", "mnuScripts", "mnuCurrent"})
            main->menu(QString::fromLatin1(name))->menuAction()->setEnabled(true);
        // Makes sure the walk picked up the publishing command, whose key the engine also binds;
        // without it the loop below could pass without trying that key.
        QVERIFY(keys.contains(qMakePair(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_U),
                                        main->action(QStringLiteral("mnuUploadPublish")))));

        PageEditor *pad = main->workspace().activePage()->editor();
        const QString text = QStringLiteral("abc Def\nghi");
        // Text and selection are set anew for each key, so a change made by one cannot hide or
        // cause a failure at the next.
        for (const auto &[key, command] : keys) {
            pad->setText(text);
            pad->select(0, 3);
            editor()->setFocus();
            // A command with several keys is hit once for each, so the count is compared with its
            // value just before this key.
            const int before = catcher.hits.value(command);
            QTest::keySequence(editor(), key);
            const QString what = key.toString() + QLatin1Char(' ') + command->objectName();
            QVERIFY2(catcher.hits.value(command) == before + 1, qPrintable(what));
            // The text shows whether the engine edited something, such as "abc" turned to "ABC";
            // the selection length of 3 shows whether it merely moved the caret.
            QVERIFY2(pad->text() == text && pad->selLength() == 3, qPrintable(what));
        }

        // A command that is off keeps its key from the engine too: the key does nothing.
        QAction *publish = main->action(QStringLiteral("mnuUploadPublish"));
        // The engine's own binding would turn the selected "abc" into "ABC" as soon as the key got
        // past the disabled command.
        publish->setEnabled(false);
        pad->setText(text);
        pad->select(0, 3);
        QTest::keySequence(editor(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_U));
        QCOMPARE(pad->text(), text);
        // The engine keeps the keys no command takes.
        QTest::keyClick(editor(), Qt::Key_End, Qt::ControlModifier);
        // The end of "abc Def\nghi" is position 11, seven characters, the line break and three
        // more.
        QCOMPARE(pad->selStart(), text.size());
    }

    void menusShowTheProgramsOwnKeys()
    {
        QVERIFY(start());
        for (const KeyTable::Binding &b : KeyTable::bindings()) {
            const QAction *a = main->action(QString::fromLatin1(b.name));
            QVERIFY2(a, b.name);
            // The order of the keys counts too, since the first one is what shortcut() answers and
            // a menu shows.
            QCOMPARE(a->shortcuts(), b.keys);
        }
        // Literal keys besides the table, because the loop above would agree with any change made
        // to the table itself.
        QCOMPARE(main->action(QStringLiteral("mnuFileNew"))->shortcut(), QKeySequence(Qt::Key_F2));
        QCOMPARE(main->action(QStringLiteral("mnuFileExit"))->shortcut(), QKeySequence(Qt::Key_F5));
        QCOMPARE(main->action(QStringLiteral("mnuOptWW"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_W));
    }

    void desktopKeysIsAStoredOptionsChoice()
    {
        QVERIFY(start());
        QAction *choice = main->action(QStringLiteral("mnuOptDesktopKeys"));
        QVERIFY(choice);
        // Compares the caption as the user sees it, without the mark for the access key.
        QCOMPARE(Mnemonics::visibleText(choice->text()), QStringLiteral("Desktop Keys"));
        QVERIFY(choice->isCheckable());
        QVERIFY(!choice->isChecked());
        QVERIFY(main->menu(QStringLiteral("mnuOpt"))->actions().contains(choice));

        // Triggering a checkable action also flips its check mark. The new keys must be in force
        // in the open window, without a restart.
        choice->trigger();
        QCOMPARE(settings().value(QStringLiteral("Keys"), QStringLiteral("desktop_keys"), QString()), QStringLiteral("1"));
        // The whole list is compared, so F5 left behind as a second key of Exit would fail; it
        // would clash with Reset, which takes F5 now.
        QCOMPARE(main->action(QStringLiteral("mnuFileExit"))->shortcuts(), QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Q)});
        QCOMPARE(main->action(QStringLiteral("toolReset"))->shortcuts(), QList<QKeySequence>{QKeySequence(Qt::Key_F5)});
        QCOMPARE(main->action(QStringLiteral("mnuOptWW"))->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Z));

        // The next start reads it back.
        main.reset();
        // A new window built from the same settings, so the choice and the keys can only come from
        // what was stored.
        QVERIFY(start());
        QVERIFY(main->action(QStringLiteral("mnuOptDesktopKeys"))->isChecked());
        QVERIFY(main->action(QStringLiteral("mnuFileClose"))->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_W)));

        main->action(QStringLiteral("mnuOptDesktopKeys"))->trigger();
        // Turning the choice off stores "0" and does not just leave the old value in place.
        QCOMPARE(settings().value(QStringLiteral("Keys"), QStringLiteral("desktop_keys"), QString()), QStringLiteral("0"));
        QCOMPARE(main->action(QStringLiteral("mnuFileExit"))->shortcut(), QKeySequence(Qt::Key_F5));
        // With the program's own keys F5 belongs to Exit, so Reset must be left with no key at
        // all.
        QVERIFY(main->action(QStringLiteral("toolReset"))->shortcuts().isEmpty());
    }

    void redoFollowsUndoInTheEditMenuAndRedoes()
    {
        QVERIFY(start());
        QStringList names;
        for (const QAction *a : main->menu(QStringLiteral("mnuEdit"))->actions())
            names << a->objectName();
        // Takes Undo and whatever comes right after it, so even a separator between the two fails.
        QCOMPARE(names.mid(names.indexOf(QStringLiteral("mnuEditUndo")), 2), (QStringList{"mnuEditUndo", "mnuEditRedo"}));
        QAction *redo = main->action(QStringLiteral("mnuEditRedo"));
        QCOMPARE(Mnemonics::visibleText(redo->text()), QStringLiteral("Redo"));

        PageEditor *pad = main->workspace().activePage()->editor();
        pad->setText(QString());
        editor()->setFocus();
        // How many of these letters one undo takes back is up to the engine, so below the text
        // only has to differ from what was typed.
        QTest::keyClicks(editor(), QStringLiteral("abc"));
        const QString typed = pad->text();
        QTest::keyClick(editor(), Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(pad->text() != typed);
        // The menu is opened before each look at Redo, because opening it runs the handlers that
        // bring its entries up to date.
        openMenu(main->menu(QStringLiteral("mnuEdit")));
        QVERIFY(redo->isEnabled());
        QTest::keyClick(editor(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(pad->text(), typed);
        openMenu(main->menu(QStringLiteral("mnuEdit")));
        // The one undo has been redone, so nothing is left to redo.
        QVERIFY(!redo->isEnabled());
        QTest::keyClick(editor(), Qt::Key_Z, Qt::ControlModifier);
        // The second key for Redo. The undo on the line before gives it something to bring back.
        QTest::keyClick(editor(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(pad->text(), typed);

        // Without a page it is off, with the other page commands.
        main->setDocumentActionsEnabled(false);
        QVERIFY(!redo->isEnabled());
    }

    // ---- Access keys ----

    void everyMenuHasDistinctAccessKeys()
    {
        QVERIFY(start());
        // The help window's menu too.
        main->action(QStringLiteral("mnuHelpCont"))->trigger();
        // The window has to exist before the menus are collected, or its menu would be missing
        // from the list.
        QVERIFY(main->serviceCommands()->helpWindow());
        QList<QMenu *> menus = main->findChildren<QMenu *>();
        for (QMenu *m : menus)
            openMenu(m);
        // Menus filled on opening may have made new ones.
        menus = main->findChildren<QMenu *>();
        // The second round opens the menus that the first one created, so they are filled before
        // their entries are compared.
        for (QMenu *m : menus)
            openMenu(m);

        // A failed check leaves only this lambda, so the other menus are still looked at and one
        // run can report several clashes.
        const auto check = [](const QList<QAction *> &actions, const QString &where, bool everyItem) {
            QHash<QChar, QString> taken;
            for (const QAction *a : actions) {
                // Hidden entries and those without a caption cannot be reached by a letter, so
                // they take none.
                if (a->isSeparator() || !a->isVisible() || a->text().isEmpty())
                    continue;
                // Letters are compared in lower case because access keys ignore case: "&Save" and
                // a "&save" in one menu would clash.
                const QChar key = Mnemonics::keyOf(a->text()).toLower();
                if (everyItem)
                    QVERIFY2(!key.isNull(), qPrintable(where + QStringLiteral(": no key for ") + a->text()));
                if (key.isNull())
                    continue;
                // Two entries with the same letter would only move the highlight between them
                // instead of running one; the message names both.
                QVERIFY2(!taken.contains(key), qPrintable(where + QStringLiteral(": ") + a->text() + QStringLiteral(" and ") + taken.value(key)));
                taken.insert(key, a->text());
                // The accessible name is the caption as seen.
                if (a->property("accessibleName").isValid())
                    QVERIFY2(!a->property("accessibleName").toString().contains(QLatin1Char('&'))
                                 || a->text().contains(QStringLiteral("&&")),
                             qPrintable(a->objectName()));
            }
        };
        check(main->menuBar()->actions(), QStringLiteral("menu bar"), true);
        // Without this, a help window that is no child of the main window would drop out of the
        // check unnoticed.
        QVERIFY(menus.contains(control<QMenu>(main->serviceCommands()->helpWindow(), "mnuFeatures")));
        for (const QMenu *m : menus) {
            // Up to 36 items can each have a letter or digit of their own.
            check(m->actions(), m->objectName(), m->actions().size() <= 36);
        }

        // Compared by position, so this also fixes the order of the menus.
        const QStringList bar = {"&File", "&Current", "&Edit", "&Window", "&Tags", "&Scripts", "&Upload", "&Options", "&Help"};
        for (int i = 0; i < bar.size(); ++i)
            QCOMPARE(main->menuBar()->actions().at(i)->text(), bar.at(i));
        // Most Edit captions carry their key as plain text after a run of blanks. The full text is
        // compared, so the blanks count as well as the place of the & mark.
        const QList<std::pair<const char *, const char *>> items = {
            {"mnuFileNew", "&New"}, {"mnuFileOpen", "&Open"}, {"mnuFileClose", "&Close"}, {"mnuFileSave", "&Save"},
            {"mnuFileSaveAs", "Save &As"}, {"mnuFilePrint", "&Print"}, {"mnuFileExit", "E&xit"},
            {"mnuEditCut", "Cu&t             Ctrl+X"}, {"mnuEditCopy", "&Copy          Ctrl+C"},
            {"mnuEditPaste", "&Paste         Ctrl+V"}, {"mnuEditAll", "Select &All    Ctrl+A"}, {"mnuEditClear", "C&lear All"},
            {"mnuEditUndo", "&Undo          Ctrl+Z"}, {"mnuEditRedo", "&Redo"},
            {"mnuWind_0", "&Normal"}, {"mnuWind_1", "&Minimize"}, {"mnuWind_2", "Ma&ximize"},
            {"mnuUploadFile", "&Upload File"}, {"mnuUploadSite", "&Add A Site"},
            {"mnuOptWW", "&Word Wrap"}, {"mnuOptFont", "&Fonts"}, {"mnuOptDesktopKeys", "Desktop &Keys"},
            {"mnuHelpCont", "&Contents"}, {"mnuHelpAbout", "&About"}, {"mnuHelpOnline", "&Online Help"},
        };
        for (const auto &[name, marked] : items)
            QCOMPARE(main->action(QString::fromLatin1(name))->text(), QString::fromLatin1(marked));
    }

    void altLetterAndF10OpenTheMenus()
    {
        QVERIFY(start());
        QMenu *file = main->menu(QStringLiteral("mnuFile"));
        editor()->setFocus();
        // Sent to the page and not to the menu bar, since that is where the focus is while the
        // user types.
        QTest::keyClick(editor(), Qt::Key_F, Qt::AltModifier);
        QTRY_VERIFY(file->isVisible());
        // The item's letter runs it.
        const qsizetype pages = main->workspace().pages().size();
        // Inside an open menu the letter works without Alt, and the key goes to the menu because
        // an open popup holds the keyboard.
        QTest::keyClick(file, Qt::Key_N);
        QTRY_COMPARE(main->workspace().pages().size(), pages + 1);
        QTRY_VERIFY(!file->isVisible());

        // New may have changed the active page, so editor() is asked again for the widget to
        // focus.
        editor()->setFocus();
        // F10 opens the first menu of the bar, which is File.
        QTest::keyClick(editor(), Qt::Key_F10);
        QTRY_VERIFY(file->isVisible());
        QTest::keyClick(file, Qt::Key_Escape);
        QTRY_VERIFY(!file->isVisible());
    }

    // A panel beside the pages takes no access key from the menu bar: with any of them shown,
    // Alt and a menu's letter still open that menu.
    void panelsLeaveTheMenuBarItsKeys()
    {
        QVERIFY(start());
        const QList<QDockWidget *> docks = main->findChildren<QDockWidget *>();
        // Keeps the loops below from passing merely because no panels were found.
        QVERIFY(docks.size() >= 3);
        QString barKeys;
        for (const QAction *item : main->menuBar()->actions())
            barKeys += Mnemonics::keyOf(item->text()).toLower();
        // Compares captions only, which also covers controls that cannot answer a key right now.
        // From the bar's captions barKeys is "fcewtsuoh", so a button "&Clear" in a panel would
        // fail on its c. The loop after this one presses the real keys.
        for (const QDockWidget *dock : docks) {
            // Also the controls that are disabled now (a button is once there is work for it).
            QStringList captions;
            for (const QAbstractButton *b : dock->findChildren<QAbstractButton *>())
                captions << b->text();
            for (const QLabel *l : dock->findChildren<QLabel *>())
                captions << l->text();
            for (const QString &caption : std::as_const(captions)) {
                const QChar key = Mnemonics::keyOf(caption).toLower();
                QVERIFY2(key.isNull() || !barKeys.contains(key), qPrintable(dock->objectName() + QStringLiteral(": ") + caption));
            }
        }
        // One panel at a time is brought to the front and hidden again, so a failure points to the
        // panel named in the message.
        for (QDockWidget *dock : docks) {
            dock->show();
            dock->raise();
            for (QAction *item : main->menuBar()->actions()) {
                const QChar key = Mnemonics::keyOf(item->text()).toUpper();
                editor()->setFocus();
                QTest::keyClick(editor(), key.toLatin1(), Qt::AltModifier);
                // If a control in the panel claimed the same letter, Qt would find Alt and that
                // letter ambiguous and the menu would stay shut.
                QTRY_VERIFY2(item->menu()->isVisible(), qPrintable(dock->objectName() + QStringLiteral(": Alt+") + key));
                // The menu has to be closed before the next round, because an open popup would get
                // the next key.
                QTest::keyClick(item->menu(), Qt::Key_Escape);
                QTRY_VERIFY(!item->menu()->isVisible());
            }
            dock->hide();
        }
    }

    // ---- Dialogs from the keyboard ----

    void dialogsWorkFromTheKeyboard_data()
    {
        QTest::addColumn<QString>("dialog");
        // Each name needs its own branch in the test below; one without a branch ends up in the
        // last else and tests the About dialog again.
        for (const char *name : {"Add A Site", "Site chooser", "Add template", "Organize templates", "Fonts", "About"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void dialogsWorkFromTheKeyboard()
    {
        QFETCH(QString, dialog);
        QVERIFY(start());
        QDialog *d = nullptr;
        // Holds the dialogs made in this test. It is destroyed when the test returns, before
        // cleanup() destroys the main window that is their parent, so none is deleted twice. The
        // site dialog comes from the site commands and must not be put in here.
        std::unique_ptr<QDialog> owned;
        if (dialog == QLatin1String("Add A Site")) {
            main->action(QStringLiteral("mnuUploadSite"))->trigger();
            d = main->siteCommands()->addSiteDialog();
        } else {
            if (dialog == QLatin1String("Site chooser"))
                owned = std::make_unique<SiteChooserDialog>(main.get());
            else if (dialog == QLatin1String("Add template"))
                owned = std::make_unique<AddTemplateDialog>(*main->templateCommands(), main->workspace().activePage(), main.get());
            else if (dialog == QLatin1String("Organize templates"))
                owned = std::make_unique<OrganizeTemplatesDialog>(*main->templateCommands(), main.get());
            else if (dialog == QLatin1String("Fonts"))
                owned = std::make_unique<FontDialog>(settings(), main->workspace().activePage()->editor(), main.get());
            else
                owned = std::make_unique<AboutDialog>(settings(), main.get());
            d = owned.get();
            d->show();
        }
        QVERIFY(d);
        d->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(d));
        QVERIFY2(available().contains(d->frameGeometry()), qPrintable(where(d)));

        // Tab reaches every control that takes the keyboard, and comes round again.
        QSet<QWidget *> controls;
        // A control with a focus proxy is left out: it passes the focus on, so it would never be
        // seen as the focus widget itself.
        for (QWidget *w : d->findChildren<QWidget *>())
            if (w->isVisibleTo(d) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
                controls.insert(w);
        QVERIFY(!controls.isEmpty());
        // Any control will do as the start, since Tab goes round in a circle.
        if (!d->focusWidget())
            (*controls.begin())->setFocus();
        QSet<QWidget *> reached;
        // Notes the focus widget two times more than there are controls: with 5 controls i runs
        // from 0 to 6, which is 7 looks. That covers a full round from any start and shows where
        // Tab goes afterwards.
        for (int i = 0; i <= controls.size() + 1; ++i) {
            reached.insert(d->focusWidget());
            QTest::keyClick(d->focusWidget(), Qt::Key_Tab);
        }
        // Works in both directions: a control Tab misses fails, and so does a stop on a widget
        // that was not counted.
        QCOMPARE(reached, controls);

        // Enter has a button to press.
        bool hasDefault = false;
        for (const QPushButton *b : d->findChildren<QPushButton *>())
            hasDefault = hasDefault || b->isDefault();
        QVERIFY(hasDefault);

        // Escape closes it.
        QWidget *target = d->focusWidget() ? d->focusWidget() : d;
        // Goes to the focused control and not straight to the dialog, so a control that keeps
        // Escape for itself would fail here.
        QTest::keyClick(target, Qt::Key_Escape);
        QTRY_VERIFY(!d->isVisible());
    }

    // ---- Places ----

    void firstStartTakesThreeQuartersOfTheScreenCentred()
    {
        QVERIFY(start());
        const QRect area = available();
        const QRect frame = main->frameGeometry();
        QVERIFY2(area.contains(frame), qPrintable(where(main.get())));
        // The rule can only hold when three quarters of the width is no less than the window's
        // minimum. An area of 1600x1000 asks for 1200x750.
        if (main->minimumSize().width() <= area.width() * 3 / 4) {
            // One pixel is allowed for rounding. The height on the next line may also rest at the
            // window's minimum, which wins over the three quarters on a low screen.
            QVERIFY(qAbs(main->width() - area.width() * 3 / 4) <= 1);
            QVERIFY(qAbs(main->height() - area.height() * 3 / 4) <= 1 || main->height() == main->minimumHeight());
        }
        // Measured from the frame, while the sizes above are without it; the few pixels of slack
        // take up rounding in both directions.
        QVERIFY2((frame.center() - area.center()).manhattanLength() <= 4, qPrintable(where(main.get())));
        // The status strip is in sight: its line number whole, its results from the left.
        const auto inWindow = [this](const QWidget *w) {
            return QRect(w->mapTo(main.get(), QPoint(0, 0)), w->size());
        };
        // The labels may sit in nested widgets, so their places are mapped into the window first.
        // The line number must fit whole; the results may run past the right edge but have to
        // begin more than 40 pixels before it.
        const QRect line = inWindow(main->lineLabel()), results = inWindow(main->statusLabel());
        QVERIFY(main->rect().contains(line));
        QVERIFY(results.top() >= 0 && results.bottom() < main->height() && results.left() < main->width() - 40);
    }

    void theLastSizeAndPlaceAreKept()
    {
        QVERIFY(start());
        const QRect area = available();
        // A size and place unlike those of a first start, so falling back to the default could not
        // pass for a restored window.
        main->resize(area.width() / 2, area.height() / 2);
        main->move(area.topLeft() + QPoint(20, 30));
        // The window system may carry out the move later, and the geometry is noted only once the
        // window has arrived.
        QTRY_COMPARE(main->pos(), area.topLeft() + QPoint(20, 30));
        const QRect before = main->geometry();
        // Closed as a user would close it, and only then destroyed and built again.
        QVERIFY(main->close());
        main.reset();
        QVERIFY(start());
        // geometry() leaves out the frame, so a place stored with the frame and restored without
        // it would show up here as a shift by the title bar.
        QCOMPARE(main->geometry(), before);
    }

    void aStoredPlaceOffTheScreenIsBroughtBack()
    {
        // There is no window yet, so the primary screen is asked directly. The values must be
        // stored before start() reads them.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // All four values are out of range. On an area 1600 wide starting at 0, x is 1599 + 300 =
        // 1899 and the width 4800, so correcting the place alone would not be enough.
        const std::pair<const char *, int> stored[] = {{"main_x", screen.right() + 300}, {"main_y", -400},
                                                       {"main_width", screen.width() * 3}, {"main_height", screen.height() * 3}};
        for (const auto &[key, value] : stored)
            settings().setValue(QStringLiteral("Window"), QString::fromLatin1(key), QString::number(value));
        QVERIFY(start());
        QVERIFY2(available().contains(main->frameGeometry()), qPrintable(where(main.get())));
    }

    void aStoredPlaceOnAnotherScreenStaysThere()
    {
        // Only a run with two screens can tell "brought back to the first screen" from "left where
        // it was".
        const QList<QScreen *> screens = QGuiApplication::screens();
        if (screens.size() < 2)
            QSKIP("one screen only");
        const QRect second = screens.at(1)->availableGeometry();
        const std::pair<const char *, int> stored[] = {{"main_x", second.x() + 40}, {"main_y", second.y() + 30},
                                                       {"main_width", 500}, {"main_height", 400}};
        for (const auto &[key, value] : stored)
            settings().setValue(QStringLiteral("Window"), QString::fromLatin1(key), QString::number(value));
        QVERIFY(start());
        // pos() is the corner of the frame, and it must be exactly the stored one: a place that
        // fits its screen is not to be adjusted.
        QCOMPARE(main->pos(), second.topLeft() + QPoint(40, 30));
        QCOMPARE(main->screen(), screens.at(1));
        // Its windows are kept on that screen.
        main->move(second.right() + 1 - main->frameGeometry().width(), second.top());
        // Gives the move time to take effect before a dialog is placed in relation to the window.
        QTest::qWait(20);
        main->action(QStringLiteral("toolReplace"))->trigger();
        QWidget *replace = main->findReplace()->replaceDialog();
        QVERIFY(QTest::qWaitForWindowExposed(replace));
        // The main window touches the right edge of the second screen, so a dialog put beside it
        // without a limit would leave that screen.
        QVERIFY2(second.contains(replace->frameGeometry()), qPrintable(where(replace)));
    }

    void windowsAndDialogsStayOnTheScreen_data()
    {
        QTest::addColumn<QString>("corner");
        QTest::newRow("main window at the right") << "right";
        QTest::newRow("main window at the bottom left") << "bottom";
        QTest::newRow("main window in the middle") << "middle";
    }
    void windowsAndDialogsStayOnTheScreen()
    {
        QFETCH(QString, corner);
        QVERIFY(start());
        const QRect area = available();
        // A small main window pushed against an edge: the placement rules beside it would
        // put the windows (partly) off the screen.
        main->resize(qMin(main->width(), area.width() / 3), qMin(main->height(), area.height() / 3));
        // Taken after the resize, and with the frame, because move() places the frame's corner.
        const QSize f = main->frameGeometry().size();
        // right() is the last pixel inside the area, hence the + 1. With an area from 0 to 1599
        // and a frame 500 wide, x is 1100 and the frame ends at 1599, flush with the edge.
        if (corner == QLatin1String("right"))
            main->move(area.right() + 1 - f.width(), area.top());
        else if (corner == QLatin1String("bottom"))
            main->move(area.left(), area.bottom() + 1 - f.height());
        else
            main->move(area.center() - QPoint(f.width() / 2, f.height() / 2));
        QTest::qWait(20);

        // Waits until the window is really on the screen, since its frame is only known for sure
        // then. The area was taken from the main window's screen before the move, which stays on
        // that screen.
        const auto fits = [&area](QWidget *w) {
            QVERIFY(w);
            QVERIFY(QTest::qWaitForWindowExposed(w));
            QVERIFY2(area.contains(w->frameGeometry()), qPrintable(where(w)));
        };
        main->action(QStringLiteral("toolFind"))->trigger();
        fits(main->findReplace()->findDialog());
        main->findReplace()->findDialog()->close();
        main->action(QStringLiteral("toolReplace"))->trigger();
        fits(main->findReplace()->replaceDialog());
        main->action(QStringLiteral("toolColor"))->trigger();
        fits(main->tagCommands()->colorChart());
        main->action(QStringLiteral("mnuUploadSite"))->trigger();
        fits(main->siteCommands()->addSiteDialog());
        main->action(QStringLiteral("mnuHelpCont"))->trigger();
        fits(main->serviceCommands()->helpWindow());
        // No command opens this window here, so the test calls placeAtTopRightOf itself and checks
        // its result directly.
        auto *browser = new RemoteBrowserWindow(main->workspace(), nullptr);
        browser->show();
        placeAtTopRightOf(*browser, *main);
        fits(browser);
        browser->close();
    }

    void aMessageBoxStaysOnTheScreen()
    {
        QVERIFY(start());
        const QRect area = available();
        // Leaves only a corner of the main window in sight. On an area ending at 1599 it starts at
        // 1559, the box at 1579, and with a width of 300 the box would end at 1878, well off the
        // screen.
        main->move(area.right() - 40, area.bottom() - 40);
        // A plain widget with the Dialog flag. Nothing in this test moves it back, so the
        // correction has to come from what the program does when a window is shown. Being a local,
        // it is gone before cleanup() destroys its parent.
        QWidget box(main.get(), Qt::Dialog);
        box.setObjectName(QStringLiteral("box"));
        box.resize(300, 120);
        box.move(main->pos() + QPoint(20, 20));
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        // On the screen the main window is on now.
        QVERIFY2(available().contains(box.frameGeometry()), qPrintable(where(&box)));
    }
};

PELMORA_TEST_MAIN(DesktopHabitsTest)
#include "tst_desktop_habits.moc"
