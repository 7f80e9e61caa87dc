#include "shell/PageEditor.h"
#include "shell/PageWindow.h"
#include "app/ProgramWindow.h"
#include "shell/Workspace.h"
#include "core/common/Services.h"
#include "core/files/EditorSettings.h"
#include "files/FileCommands.h"
#include "files/OptionCommands.h"
#include "files/FontDialog.h"
#include "support/Controls.h"
#include "support/ScriptedPrompter.h"
#include "shell/Mnemonics.h"
#include "support/TestMain.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFontDatabase>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

// The Options menu and the font dialog on a real settings database.
class EditorOptionsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramWindow> m_main;

    static QString setting(const char *section, const char *key)
    {
        return testServices().settings.value(QString::fromLatin1(section), QString::fromLatin1(key), QString());
    }
    static void storeFont(const QString &face, const QString &size)
    {
        const EditorSettings &reg = testServices().settings;
        reg.setValue("font preferences", "font_Face", face);
        reg.setValue("font preferences", "font_Size", size);
    }
    // Two installed faces, so a test can tell a change from the default.
    static QString face(int i) { return QFontDatabase::families().value(i); }
    // The size the engine draws the text with.
    static int engineSize(PageEditor *pad) { return pad->textPointSize(); }

    PageWindow *newPage() { return m_main->fileCommands()->newDocument(); }

private slots:
    void initTestCase() { QVERIFY(QFontDatabase::families().size() >= 2); }
    void init()
    {
        freshTestSettings();
        scriptedPrompter().clear();
        m_main = std::make_unique<ProgramWindow>(testServices());
        m_main->workspace().setTempPath(testRootFolder() + QStringLiteral("/tmp/"));
    }
    void cleanup() { m_main.reset(); }

    // Off unless chosen: the usual start-up. On: the pages open at the last Exit come back.
    void reopenPagesAtStart_data()
    {
        QTest::addColumn<bool>("on");
        QTest::newRow("off by default") << false;
        QTest::newRow("chosen") << true;
    }
    void reopenPagesAtStart()
    {
        QFETCH(bool, on);
        QAction *option = m_main->action(QStringLiteral("mnuOptReopen"));
        QVERIFY(option);
        QCOMPARE(Mnemonics::visibleText(option->text()), QStringLiteral("Reopen Pages at Start"));
        QVERIFY(option->isCheckable());
        QVERIFY(!option->isChecked());
        if (on)
            option->trigger();
        // Left alone, the option stores nothing at all; choosing it stores "1".
        QCOMPARE(setting("Reopen Pages", "Enabled"), on ? QStringLiteral("1") : QString());

        const QString a = testRootFolder() + QStringLiteral("/reopen-a.htm");
        const QString b = testRootFolder() + QStringLiteral("/reopen-b.htm");
        const QString gone = testRootFolder() + QStringLiteral("/reopen-gone.htm");
        for (const QString &f : {a, b, gone}) {
            QFile out(f);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write("<p>" + f.toUtf8() + "</p>\r\n");
        }
        // The first run: three pages are opened in the order a, gone, b, and closing the window is
        // the Exit that records them. One file is then deleted, so the next start meets a path
        // that no longer exists.
        m_main->startup(QString());
        QVERIFY(m_main->fileCommands()->openPath(a));
        QVERIFY(m_main->fileCommands()->openPath(gone));
        QVERIFY(m_main->fileCommands()->openPath(b));
        m_main->show();
        QVERIFY(m_main->close());
        QVERIFY(QFile::remove(gone));

        // The right side is evaluated first, so the second window is already built when the
        // assignment destroys the closed one.
        m_main = std::make_unique<ProgramWindow>(testServices());
        m_main->workspace().setTempPath(testRootFolder() + QStringLiteral("/tmp/"));
        QCOMPARE(m_main->action(QStringLiteral("mnuOptReopen"))->isChecked(), on);
        m_main->startup(QString());
        QStringList paths;
        for (const PageWindow *page : m_main->workspace().pages()) {
            paths << page->filePath();
            QVERIFY(!page->modified());
        }
        // The missing file is passed over without keeping b from opening, and the order is that of
        // the first run. With the option off there is exactly one new untitled page.
        if (on)
            QCOMPARE(paths, (QStringList{a, b}));
        else
            QVERIFY(paths.size() == 1 && paths.first().contains(QStringLiteral("Untitled")));
    }

    // A page that came back at start holds the file given on the command line: that page is
    // the one shown, and the file is not opened a second time.
    void commandLineFileThatCameBackIsOpenOnce()
    {
        m_main->action(QStringLiteral("mnuOptReopen"))->trigger();
        const QString a = testRootFolder() + QStringLiteral("/back-a.htm");
        const QString b = testRootFolder() + QStringLiteral("/back-b.htm");
        for (const QString &f : {a, b}) {
            QFile out(f);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write("<p>page</p>\r\n");
        }
        m_main->startup(QString());
        QVERIFY(m_main->fileCommands()->openPath(a));
        QVERIFY(m_main->fileCommands()->openPath(b));
        m_main->show();
        QVERIFY(m_main->close());

        m_main = std::make_unique<ProgramWindow>(testServices());
        m_main->workspace().setTempPath(testRootFolder() + QStringLiteral("/tmp/"));
        m_main->show();
        scriptedPrompter().clear();
        m_main->startup(a);
        QStringList paths;
        for (const PageWindow *page : m_main->workspace().pages())
            paths << page->filePath();
        QCOMPARE(paths, (QStringList{a, b}));
        QCOMPARE(m_main->workspace().activePage()->filePath(), a);
        QVERIFY(scriptedPrompter().calls.isEmpty());
    }

    void menuCaptions()
    {
        const QStringList types = {".htm", ".txt", ".asp", "All Files"};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(Mnemonics::visibleText(m_main->optionCommands()->defaultOpenActions()[i]->text()), types.at(i));
            QCOMPARE(Mnemonics::visibleText(m_main->optionCommands()->defaultSaveActions()[i]->text()), types.at(i));
            // These entries are plain commands: the menu does not mark which type is currently
            // stored.
            QVERIFY(!m_main->optionCommands()->defaultOpenActions()[i]->isCheckable());
        }
        // Entry 0 stands for 3 blanks and entry 5 for 8; the tab length tests below rely on the
        // same offset.
        for (int i = 0; i < 6; ++i)
            QCOMPARE(Mnemonics::visibleText(m_main->optionCommands()->tabLengthActions()[i]->text()), QString::number(i + 3));
        QCOMPARE(Mnemonics::visibleText(m_main->menu(QStringLiteral("mnuOptDefOpen"))->title()), QStringLiteral("Default File Open"));
        QCOMPARE(Mnemonics::visibleText(m_main->menu(QStringLiteral("mnuOptDefSave"))->title()), QStringLiteral("Default File Save"));
        QCOMPARE(Mnemonics::visibleText(m_main->menu(QStringLiteral("mnuOptTabs"))->title()), QStringLiteral("Tab Length"));
        QCOMPARE(Mnemonics::visibleText(m_main->action(QStringLiteral("mnuOptWW"))->text()), QStringLiteral("Word Wrap"));
        QCOMPARE(m_main->action(QStringLiteral("mnuOptWW"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_W));
        QCOMPARE(Mnemonics::visibleText(m_main->action(QStringLiteral("mnuOptFont"))->text()), QStringLiteral("Fonts"));
    }

    void defaultFileTypesAreStored_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("value");
        QTest::newRow("open .htm") << false << 0 << ".htm";
        QTest::newRow("open .txt") << false << 1 << ".txt";
        QTest::newRow("open .asp") << false << 2 << ".asp";
        QTest::newRow("open All Files") << false << 3 << "";
        QTest::newRow("save .htm") << true << 0 << ".htm";
        QTest::newRow("save .txt") << true << 1 << ".txt";
        QTest::newRow("save .asp") << true << 2 << ".asp";
        QTest::newRow("save All Files") << true << 3 << "";
    }
    void defaultFileTypesAreStored()
    {
        QFETCH(bool, save);
        QFETCH(int, entry);
        QFETCH(QString, value);
        const char *mine = save ? "default_Save" : "default_Open";
        const char *other = save ? "default_Open" : "default_Save";
        testServices().settings.setValue("Files", mine, "x");
        testServices().settings.setValue("Files", other, ".txt");
        (save ? m_main->optionCommands()->defaultSaveActions() : m_main->optionCommands()->defaultOpenActions())[entry]->trigger();
        QCOMPARE(setting("Files", mine), value);
        QCOMPARE(setting("Files", other), QStringLiteral(".txt"));
        QVERIFY(scriptedPrompter().calls.isEmpty());
    }

    // The stored type for opening, not the one for saving, gives new pages their suffix, and All
    // Files gives none. The page number goes on counting across the change of type.
    void newPagesTakeTheDefaultOpenType()
    {
        m_main->optionCommands()->defaultOpenActions()[2]->trigger();
        QCOMPARE(newPage()->windowTitle(), QStringLiteral("Untitled1.asp"));
        m_main->optionCommands()->defaultOpenActions()[3]->trigger();
        QCOMPARE(newPage()->windowTitle(), QStringLiteral("Untitled2"));
    }

    // "entry" is the position in the menu, counted from 0, and "firstFilter" the dialog's filter,
    // counted from 1, so .asp is 2 here and 3 there. Saving has no filter for all files, which is
    // why that entry starts on HTML with suffix "htm".
    void fileDialogsStartOnTheStoredTypes_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<int>("entry");
        QTest::addColumn<int>("firstFilter");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("open .asp") << false << 2 << 3 << "";
        QTest::newRow("open All Files") << false << 3 << 4 << "";
        QTest::newRow("save .txt") << true << 1 << 2 << "txt";
        QTest::newRow("save All Files starts on HTML") << true << 3 << 1 << "htm";
    }
    void fileDialogsStartOnTheStoredTypes()
    {
        QFETCH(bool, save);
        QFETCH(int, entry);
        QFETCH(int, firstFilter);
        QFETCH(QString, suffix);
        // Save As needs an active page to act on.
        newPage();
        (save ? m_main->optionCommands()->defaultSaveActions() : m_main->optionCommands()->defaultOpenActions())[entry]->trigger();
        (save ? m_main->action(QStringLiteral("mnuFileSaveAs")) : m_main->action(QStringLiteral("mnuFileOpen")))->trigger();
        // The prompter has recorded the request by the time trigger() returns. Exactly one call
        // also shows that no other question was asked on the way.
        QCOMPARE(scriptedPrompter().calls.size(), 1);
        const FileDialogRequest request = scriptedPrompter().calls.first().file;
        QCOMPARE(request.forSave, save);
        QCOMPARE(request.firstFilter, firstFilter);
        if (save)
            QCOMPARE(request.defaultSuffix, suffix);
    }

    void tabLengthIsStoredAndHandedToTheActivePage_data()
    {
        QTest::addColumn<int>("entry");
        for (int i = 0; i < 6; ++i)
            QTest::addRow("%d blanks", i + 3) << i;
    }
    void tabLengthIsStoredAndHandedToTheActivePage()
    {
        QFETCH(int, entry);
        // Two pages, the later one active, to show that only the active page takes the new length
        // at once.
        PageWindow *other = newPage();
        PageWindow *page = newPage();
        QCOMPARE(m_main->workspace().activePage(), page);
        m_main->optionCommands()->tabLengthActions()[entry]->trigger();
        const QString blanks(entry + 3, QLatin1Char(' '));
        // The setting holds the blanks themselves, not their number: entry 2 stores a string of
        // five spaces.
        QCOMPARE(setting("Tabs", "Length"), blanks);
        QCOMPARE(page->tabText(), blanks);
        // Other open pages keep their Tab text until they are reopened.
        QCOMPARE(other->tabText(), QStringLiteral("    "));

        // Emptied first, so that the whole text after the key press is what Tab inserted.
        page->editor()->setText(QString());
        page->editor()->setFocus();
        QTest::keyClick(page->editor()->widget(), Qt::Key_Tab);
        QCOMPARE(page->editor()->text(), blanks);
        // A page opened later starts with it.
        QCOMPARE(newPage()->tabText(), blanks);
    }

    // With no page open the choice must still be stored, and the first page opened later picks it
    // up.
    void tabLengthWithoutAPageIsOnlyStored()
    {
        m_main->optionCommands()->tabLengthActions()[0]->trigger();
        QCOMPARE(setting("Tabs", "Length"), QStringLiteral("   "));
        QCOMPARE(newPage()->tabText(), QStringLiteral("   "));
    }

    void freshInstallationTabIsFourBlanks()
    {
        PageWindow *page = newPage();
        page->editor()->setText(QString());
        QTest::keyClick(page->editor()->widget(), Qt::Key_Tab);
        QCOMPARE(page->editor()->text(), QStringLiteral("    "));
    }

    void wordWrapTogglesTheActivePage()
    {
        PageWindow *page = newPage();
        PageEditor *pad = page->editor();
        const QString text = pad->text();
        // The margin carries the wrap state: 1000000 while lines run on, 1 while they wrap. The
        // menu's check mark has to follow it in both directions.
        QCOMPARE(pad->rightMargin(), 1000000);
        QVERIFY(!m_main->action(QStringLiteral("mnuOptWW"))->isChecked());

        m_main->action(QStringLiteral("mnuOptWW"))->trigger();
        QCOMPARE(pad->rightMargin(), 1);
        QVERIFY(pad->wordWrap());
        QVERIFY(m_main->action(QStringLiteral("mnuOptWW"))->isChecked());

        m_main->action(QStringLiteral("mnuOptWW"))->trigger();
        QCOMPARE(pad->rightMargin(), 1000000);
        QVERIFY(!pad->wordWrap());
        QVERIFY(!m_main->action(QStringLiteral("mnuOptWW"))->isChecked());
        // Wrapping is display only; no breaks may enter the text, or they would end up in the
        // saved file.
        QCOMPARE(pad->text(), text);

        // Ctrl+W typed in the page reaches the menu item.
        m_main->show();
        // A shortcut is only delivered in an active window, so the key press has to wait for
        // activation.
        QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
        pad->setFocus();
        QTest::keyClick(pad->widget(), Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(pad->rightMargin(), 1);
        QVERIFY(m_main->action(QStringLiteral("mnuOptWW"))->isChecked());
        QCOMPARE(pad->text(), text);
    }

    void wordWrapWithoutAPageChangesNothing()
    {
        // Triggering a checkable action flips its mark by itself, so without a page the mark has
        // to be put back.
        m_main->action(QStringLiteral("mnuOptWW"))->trigger();
        QVERIFY(!m_main->action(QStringLiteral("mnuOptWW"))->isChecked());
        // A new page starts unwrapped whatever the mark shows.
        PageWindow *page = newPage();
        m_main->action(QStringLiteral("mnuOptWW"))->trigger();
        QVERIFY(m_main->action(QStringLiteral("mnuOptWW"))->isChecked());
        // This page is opened while the mark is on and still starts unwrapped, and the first page
        // keeps its own state. Wrapping belongs to each page and is not a program-wide setting.
        QCOMPARE(newPage()->editor()->rightMargin(), 1000000);
        QCOMPARE(page->editor()->rightMargin(), 1);
    }

    void newPageTakesTheStoredFont()
    {
        storeFont(face(1), "18");
        PageEditor *pad = newPage()->editor();
        QCOMPARE(pad->font().family(), face(1));
        QCOMPARE(pad->font().pointSize(), 18);
        // The font property alone could be right while the text is still drawn at another size, so
        // the engine's own size is compared as well.
        QCOMPARE(engineSize(pad), 18);
    }

    void fontDialogWithoutAPageStartsOnArial12()
    {
        FontDialog dialog(m_main->workspace().settings(), nullptr, m_main.get());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Fonts"));
        QCOMPARE(control<QPushButton>(dialog, "cmdOK")->text(), QStringLiteral("Use Selections"));
        QCOMPARE(control<QPushButton>(dialog, "cmdCancel")->text(), QStringLiteral("Cancel"));
        QCOMPARE(dialog.chosenFace(), QStringLiteral("Arial"));
        QCOMPARE(dialog.chosenSize(), 12.0);
        QCOMPARE(control<QComboBox>(dialog, "cboFonts")->count(), int(QFontDatabase::families().size()));
        QVERIFY(!control<QComboBox>(dialog, "cboFonts")->isEditable());
        QStringList sizes;
        for (int i = 0; i < control<QComboBox>(dialog, "cboSize")->count(); ++i)
            sizes << control<QComboBox>(dialog, "cboSize")->itemText(i);
        QCOMPARE(sizes, (QStringList{"8", "10", "12", "14", "16", "18", "20", "24"}));
        QCOMPARE(control<QComboBox>(dialog, "cboSize")->currentText(), QStringLiteral("12"));
        // Exact comparison: a face that is not installed selects nothing.
        const bool installed = QFontDatabase::families().contains(QStringLiteral("Arial"));
        QCOMPARE(control<QComboBox>(dialog, "cboFonts")->currentText(), installed ? QStringLiteral("Arial") : QString());

        control<QPushButton>(dialog, "cmdOK")->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(setting("font preferences", "font_Face"), installed ? QStringLiteral("Arial") : QString());
        QCOMPARE(setting("font preferences", "font_Size"), QStringLiteral("12"));
    }

    void fontDialogAppliesTheStoredFontAtOnce()
    {
        PageEditor *pad = newPage()->editor();
        QVERIFY(pad->font().family() != face(1));
        storeFont(face(1), "20");
        FontDialog dialog(m_main->workspace().settings(), pad, m_main.get());
        QCOMPARE(pad->font().family(), face(1));
        QCOMPARE(pad->font().pointSize(), 20);
        QCOMPARE(engineSize(pad), 20);
        QCOMPARE(control<QComboBox>(dialog, "cboFonts")->currentText(), face(1));
        QCOMPARE(control<QComboBox>(dialog, "cboSize")->currentText(), QStringLiteral("20"));
    }

    void fontDialogWithoutAStoredFaceShowsThePagesFont()
    {
        PageEditor *pad = newPage()->editor();
        QFont f = pad->font();
        f.setFamily(face(0));
        f.setPointSize(11);
        pad->setFont(f);
        FontDialog dialog(m_main->workspace().settings(), pad, m_main.get());
        QCOMPARE(dialog.chosenFace(), face(0));
        QCOMPARE(control<QComboBox>(dialog, "cboFonts")->currentText(), face(0));
        // 11 is nearest to 12; selecting it while filling the list is not applied.
        QCOMPARE(control<QComboBox>(dialog, "cboSize")->currentText(), QStringLiteral("12"));
        QCOMPARE(pad->font().pointSize(), 11);
    }

    // Indexes refer to the list 8, 10, 12, 14, 16, 18, 20, 24. A size selects an entry close to
    // it: 22.95 is 1.05 below 24 and still selects it, while 25.1 is 1.1 above and selects
    // nothing. At equal distance the later entry wins, so 9 gives 10. No match is -1, which clears
    // a combo box.
    void sizeListSelection_data()
    {
        QTest::addColumn<double>("size");
        QTest::addColumn<int>("index");
        QTest::newRow("exact") << 14.0 << 3;
        QTest::newRow("11 selects 12") << 11.0 << 2;
        QTest::newRow("9 selects the later of 8 and 10") << 9.0 << 1;
        QTest::newRow("just inside") << 22.95 << 7;
        QTest::newRow("1.1 away selects nothing") << 25.1 << -1;
        QTest::newRow("far off") << 40.0 << -1;
        QTest::newRow("none stored") << 0.0 << -1;
    }
    void sizeListSelection()
    {
        QFETCH(double, size);
        QFETCH(int, index);
        QCOMPARE(FontDialog::sizeIndexFor(size), index);
    }

    void choicesApplyAtOnceAndStayAfterCancel()
    {
        PageEditor *pad = newPage()->editor();
        FontDialog dialog(m_main->workspace().settings(), pad, m_main.get());
        control<QComboBox>(dialog, "cboFonts")->setCurrentIndex(control<QComboBox>(dialog, "cboFonts")->findText(face(1)));
        QCOMPARE(pad->font().family(), face(1));
        control<QComboBox>(dialog, "cboSize")->setCurrentIndex(control<QComboBox>(dialog, "cboSize")->findText("24"));
        QCOMPARE(pad->font().pointSize(), 24);
        QCOMPARE(engineSize(pad), 24);
        control<QPushButton>(dialog, "cmdCancel")->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(pad->font().family(), face(1));
        QCOMPARE(setting("font preferences", "font_Face"), QString());
        QCOMPARE(setting("font preferences", "font_Size"), QString());
    }

    void useSelectionsStoresWhatTheListsShow()
    {
        PageEditor *pad = newPage()->editor();
        FontDialog dialog(m_main->workspace().settings(), pad, m_main.get());
        control<QComboBox>(dialog, "cboFonts")->setCurrentIndex(control<QComboBox>(dialog, "cboFonts")->findText(face(1)));
        control<QComboBox>(dialog, "cboSize")->setCurrentIndex(control<QComboBox>(dialog, "cboSize")->findText("8"));
        control<QPushButton>(dialog, "cmdOK")->click();
        QCOMPARE(setting("font preferences", "font_Face"), face(1));
        QCOMPARE(setting("font preferences", "font_Size"), QStringLiteral("8"));
        QCOMPARE(pad->font().pointSize(), 8);
        QCOMPARE(newPage()->editor()->font().family(), face(1));
    }

    void useSelectionsKeepsAStoredFaceThatIsNotInstalled()
    {
        storeFont(QStringLiteral("No Such Face Installed"), QStringLiteral("14"));
        PageEditor *pad = newPage()->editor();
        FontDialog dialog(m_main->workspace().settings(), pad, m_main.get());
        QCOMPARE(control<QComboBox>(dialog, "cboFonts")->currentText(), QString());
        control<QComboBox>(dialog, "cboSize")->setCurrentIndex(control<QComboBox>(dialog, "cboSize")->findText("10"));
        control<QPushButton>(dialog, "cmdOK")->click();
        QCOMPARE(setting("font preferences", "font_Face"), QStringLiteral("No Such Face Installed"));
        QCOMPARE(setting("font preferences", "font_Size"), QStringLiteral("10"));
    }

    void typingIntoTheListsIsRefused()
    {
        FontDialog dialog(m_main->workspace().settings(), nullptr, m_main.get());
        dialog.show();
        control<QComboBox>(dialog, "cboSize")->setFocus();
        const int before = control<QComboBox>(dialog, "cboSize")->currentIndex();
        QTest::keyClicks(control<QComboBox>(dialog, "cboSize"), "24");
        QCOMPARE(control<QComboBox>(dialog, "cboSize")->currentIndex(), before);
        // The keyboard still moves through the list.
        QTest::keyClick(control<QComboBox>(dialog, "cboSize"), Qt::Key_Down);
        QCOMPARE(control<QComboBox>(dialog, "cboSize")->currentIndex(), before + 1);

        control<QComboBox>(dialog, "cboFonts")->setCurrentIndex(0);
        QTest::keyClicks(control<QComboBox>(dialog, "cboFonts"), face(1).left(3));
        QCOMPARE(control<QComboBox>(dialog, "cboFonts")->currentIndex(), 0);
    }

    void fontsItemOpensTheDialogModallyOnTheActivePage()
    {
        PageEditor *pad = newPage()->editor();
        storeFont(face(1), "16");
        QString seen;
        // Set up before the trigger, because the modal dialog keeps trigger() from returning until
        // it closes. The timer fires inside the dialog's own event loop, notes the title and
        // dismisses it; without that the test would hang.
        QTimer::singleShot(0, this, [&seen] {
            if (QWidget *w = QApplication::activeModalWidget()) {
                seen = w->windowTitle();
                static_cast<QDialog *>(w)->reject();
            }
        });
        m_main->action(QStringLiteral("mnuOptFont"))->trigger();
        QCOMPARE(seen, QStringLiteral("Fonts"));
        // The stored size is on the page although the dialog was rejected, since it was applied on
        // opening.
        QCOMPARE(pad->font().pointSize(), 16);
    }
};

PELMORA_TEST_MAIN(EditorOptionsTest)
#include "tst_editor_options.moc"
