/*
 * Drives the help window, the About box and the online help command through a real ProgramWindow
 * and checks what the user would see. Most tests build their own main window, open help or About
 * through its actions or serviceCommands(), and look up child widgets by object name. Links end in
 * UrlCatcher instead of a browser or mail program, because initTestCase registers it for the URL
 * schemes in use. The caught URLs, the scripted prompter and the "Help Links" settings are shared
 * by the tests, so init resets them before each one.
 */
#include "shell/Mnemonics.h"
#include "shell/ToolStrip.h"
#include "shell/PageEditor.h"
#include "shell/PageWindow.h"
#include "app/ProgramWindow.h"
#include "shell/Workspace.h"
#include "core/common/Services.h"
#include "core/files/EditorSettings.h"
#include "files/FileCommands.h"
#include "core/services/HelpLinks.h"
#include "core/services/HelpTopics.h"
#include "services/ServiceCommands.h"
#include "services/AboutDialog.h"
#include "services/HelpWindow.h"
#include "support/Controls.h"
#include "support/ScriptedPrompter.h"
#include "support/TestMain.h"

#include <QAbstractButton>
#include <QAction>
#include <QDesktopServices>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

// Stands in for the desktop's browser and mail program: records what would be opened.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    // Kept in the order of opening, so tests can compare the whole list or look at the last entry.
    QList<QUrl> opened;

public slots:
    // QDesktopServices calls this by the name given in initTestCase, so it has to remain a slot
    // named "open" that takes one QUrl.
    void open(const QUrl &url) { opened.append(url); }
};

namespace {

// Counts visible windows only, because topLevelWidgets() also returns hidden ones, such as a
// window that was closed but not yet deleted.
int openHelpWindows()
{
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<HelpWindow *>(w) && w->isVisible())
            ++n;
    return n;
}

// Checks the layout of a help text: paragraphs separated by one blank line, each indented by
// exactly three blanks and free of line breaks inside. A failed check returns from this helper
// only; the calling test is marked as failed but runs on.
void expectIndentedParagraphs(const QString &text, int atLeast, int atMost)
{
    const QStringList paragraphs = text.split(QStringLiteral("\n\n"));
    QVERIFY2(paragraphs.size() >= atLeast && paragraphs.size() <= atMost, qPrintable(text));
    for (const QString &p : paragraphs) {
        QVERIFY2(p.startsWith(QStringLiteral("   ")) && !p.at(3).isSpace(), qPrintable(p));
        QVERIFY(!p.contains(QLatin1Char('\n')));
    }
}

// Stores a link address in the settings section that init clears, so it holds for the current test
// only.
void setLink(const char *key, const QString &value)
{
    testServices().settings.setValue(QStringLiteral("Help Links"), QString::fromLatin1(key), value);
}

} // namespace

// Each test opens its windows from a local ProgramWindow, so the pointers to help and About
// windows are good only within that test, and only until the window is closed.
class HelpTest : public QObject
{
    Q_OBJECT

private:
    // Must outlive the URL handlers that point to it, which is why cleanupTestCase takes them
    // back.
    UrlCatcher m_urls;

private slots:
    void initTestCase()
    {
        // The handlers are registered for the whole process. From here on, opening a URL with one
        // of these schemes appends to m_urls.opened and starts no outside program.
        for (const char *scheme : {"http", "https", "mailto", "file"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_urls, "open");
    }
    void cleanupTestCase()
    {
        for (const char *scheme : {"http", "https", "mailto", "file"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    // QtTest runs this before each test function and each data row.
    void init()
    {
        // Some tests end by checking that no prompt was made, so calls recorded earlier must not
        // remain.
        scriptedPrompter().clear();
        m_urls.opened.clear();
        testServices().settings.remove(QStringLiteral("Help Links"), QString());
    }

    void contentsTwiceShowsOneWindow()
    {
        ProgramWindow main(testServices());
        // A position of its own makes the later comparison of help->pos() with main.pos()
        // meaningful.
        main.move(40, 30);
        main.show();
        main.action(QStringLiteral("mnuHelpCont"))->trigger();
        HelpWindow *help = main.serviceCommands()->helpWindow();
        QVERIFY(help);
        main.action(QStringLiteral("mnuHelpCont"))->trigger();
        // Tool button 16 is another way to ask for help. Like the second menu call, it must return
        // to the existing window, so the pointer stays the same and the count stays 1.
        main.runToolButton(16);
        QCOMPARE(main.serviceCommands()->helpWindow(), help);
        QCOMPARE(openHelpWindows(), 1);
        QCOMPARE(main.action(QStringLiteral("mnuHelpCont"))->shortcut(), QKeySequence(Qt::Key_F1));

        QCOMPARE(help->windowTitle(), QStringLiteral(" Pelmora Help File"));
        QVERIFY(!(help->windowFlags() & Qt::WindowStaysOnTopHint));
        QCOMPARE(help->pos(), main.pos());
        // 100 is what hotButton() gives when no button is raised; the strip's indexes run from 0
        // to 16.
        QCOMPARE(help->buttonStrip->hotButton(), 100);
        QCOMPARE(control<QLabel>(help, "Label1")->text(), QStringLiteral("Click Above for a description of each button.  "));
        QCOMPARE(control<QLabel>(help, "lblHead")->text(), QStringLiteral("\"Pelmora Help\"  "));
        expectIndentedParagraphs(control<QLabel>(help, "lblWords")->text(), 3, 3);
        QVERIFY(control<QLabel>(help, "lblWords")->text().contains(QStringLiteral("\"Features\"")));
        QCOMPARE(control<QLabel>(help, "lblWords")->palette().color(QPalette::WindowText), QColor(102, 102, 102));

        // Closing ends this instance: the next Contents makes a fresh window.
        QCOMPARE(control<QPushButton>(help, "cmdClose")->text(), QStringLiteral("Close"));
        QTest::mouseClick(control<QPushButton>(help, "cmdClose"), Qt::LeftButton);
        // The window goes away through the event loop, so the check has to wait for it. After this
        // line the old help pointer must not be used.
        QTRY_VERIFY(!main.serviceCommands()->helpWindow());
        main.action(QStringLiteral("mnuHelpCont"))->trigger();
        QVERIFY(main.serviceCommands()->helpWindow());
        // The fresh window starts on the opening topic again.
        QCOMPARE(control<QLabel>(main.serviceCommands()->helpWindow(), "lblHead")->text(), QStringLiteral("\"Pelmora Help\"  "));
        QCOMPARE(openHelpWindows(), 1);
    }

    // One row per strip button, in strip order. The leading blanks in the titles belong to the
    // expected text and differ between rows. The four editing buttons, 5 to 8, have their own
    // tooltips but one common title.
    void stripButtonsShowTheirTopic_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<QString>("title");
        const char *const rows[17][2] = {
            {"New", "  The new document button..."},
            {"Open", "   The Open document Button..."},
            {"Close", "   The Close document Button..."},
            {"Save", "   The Save document Button..."},
            {"Save As", "   The Save As document Button..."},
            {"Cut", "    Editing Buttons (all)..."},
            {"Copy", "    Editing Buttons (all)..."},
            {"Paste", "    Editing Buttons (all)..."},
            {"Undo Cut/Paste", "    Editing Buttons (all)..."},
            {"Find", "   The Find Button..."},
            {"Replace", "   The Replace Button..."},
            {"Reset", "   The Reset Button..."},
            {"Preview", "   The Preview Button..."},
            {"Spelling", "   The Spelling-Check Button..."},
            {"Print", "   The Printer Button..."},
            {"Color", "The Color Button..."},
            {"Close Help", "   This file."},
        };
        for (int i = 0; i < 17; ++i)
            QTest::addRow("%d %s", i, rows[i][0]) << i << QString::fromLatin1(rows[i][0]) << QString::fromLatin1(rows[i][1]);
    }
    // Checks a help strip button against the main toolbar's button with the same index, then
    // clicks it and checks the topic shown. QTEST compares a value with the named data column of
    // the current row.
    void stripButtonsShowTheirTopic()
    {
        QFETCH(int, index);
        QFETCH(QString, title);
        ProgramWindow main(testServices());
        main.serviceCommands()->showHelp();
        HelpWindow *help = main.serviceCommands()->helpWindow();
        QCOMPARE(help->buttonStrip->count(), 17);
        QWidget *button = help->buttonStrip->button(index);
        QTEST(button->toolTip(), "tip");
        // An equal x for every index means that the gaps between the button groups match too, not
        // just the order.
        QCOMPARE(button->pos().x(), main.toolStrip()->button(index)->pos().x());
        // The same picture as the main toolbar's button in that place.
        const auto pictureOf = [](QWidget *b) { return qobject_cast<QAbstractButton *>(b)->icon().pixmap(16, 16).toImage(); };
        // Two null images compare equal, so without this check the next one would also pass with
        // no icons at all.
        QVERIFY(!pictureOf(main.toolStrip()->button(index)).isNull());
        QCOMPARE(pictureOf(button), pictureOf(main.toolStrip()->button(index)));

        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(control<QLabel>(help, "lblHead")->text(), QStringLiteral(" Toolbar Details"));
        QCOMPARE(control<QLabel>(help, "Label1")->text(), QStringLiteral("Pelmora"));
        const QString words = control<QLabel>(help, "lblWords")->text();
        QVERIFY2(words.startsWith(title + QStringLiteral("\n\n")), qPrintable(words));
        // The title and its blank line are cut off first, because titles do not follow the
        // three-blank indent. For "   This file." that is 13 characters plus 2, so the paragraphs
        // start at index 15.
        expectIndentedParagraphs(words.mid(title.size() + 2), 1, 3);
        QVERIFY(help->isVisible()); // the "Close Help" button explains itself, it does not close
    }

    // Clicks Save As, the four editing buttons and Find, so the shared topic is also checked
    // against its neighbours on both sides.
    void editingButtonsShareOneTopic()
    {
        ProgramWindow main(testServices());
        main.serviceCommands()->showHelp();
        HelpWindow *help = main.serviceCommands()->helpWindow();
        QStringList shown;
        for (int i = 4; i <= 9; ++i) {
            QTest::mouseClick(help->buttonStrip->button(i), Qt::LeftButton);
            shown << control<QLabel>(help, "lblWords")->text();
        }
        // Button i lands at shown[i - 4]: Cut is 1, Copy, Paste and Undo are 2 to 4, while Save As
        // at 0 and Find at 5 must differ.
        for (int i = 2; i <= 4; ++i)
            QCOMPARE(shown.at(i), shown.at(1));
        QVERIFY(shown.at(0) != shown.at(1));
        QVERIFY(shown.at(5) != shown.at(1));
    }

    // The position column is the index in the Features menu, so the rows fix the order of the
    // items as well as their names. Caption and heading are separate columns because they often
    // differ, as with "Reset" and "Page Reset".
    void featuresMenuShowsItsTopics_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("heading");
        const char *const rows[14][3] = {
            {"mnuFeatDrag", "Image Drag", "Image Tag via Drag/Drop"},
            {"mnuFeatFTP", "Direct FTP", "Direct FTP"},
            {"mnuFeatLine", "Line Count", "Line Numbers"},
            {"mnuFeatUpdate", "Page Update", "Page Updater"},
            {"mnuFeatPre", "Preview", "Page Preview"},
            {"mnuFeatSet", "Reset", "Page Reset"},
            {"mnuFeatSpell", "Spell Check", "Spell Checker"},
            {"mnuFeatSpy", "Change Spy", "Change Spying"},
            {"mnuFeatCur", "Current", "Current List"},
            {"mnuFeatMRU", "MRU List", "MRU List"},
            {"mnuFeatNotepad", "As Notepad", "To Replace Notepad..."},
            {"mnuFeatWrap", "Word Wrap", "About word wrap"},
            {"mnuFeatColors", "Color Tags", "Color Tags"},
            {"mnuFeatPrint", "Print", "About Printing"},
        };
        for (int i = 0; i < 14; ++i)
            QTest::newRow(rows[i][0]) << i << QString::fromLatin1(rows[i][0]) << QString::fromLatin1(rows[i][1])
                                      << QString::fromLatin1(rows[i][2]);
    }
    void featuresMenuShowsItsTopics()
    {
        QFETCH(int, position);
        QFETCH(QString, name);
        ProgramWindow main(testServices());
        main.serviceCommands()->showHelp();
        HelpWindow *help = main.serviceCommands()->helpWindow();
        // Titles and captions may hold an & that marks the access key; the comparison uses the
        // text without it.
        QCOMPARE(Mnemonics::visibleText(control<QMenu>(help, "mnuFeatures")->title()), QStringLiteral("Features"));
        const QList<QAction *> items = control<QMenu>(help, "mnuFeatures")->actions();
        // Fourteen topics, then a separator and the Close Help item, which
        // closeHelpItemEndsTheWindow checks at 14 and 15.
        QCOMPARE(items.size(), 16);
        QAction *item = items.at(position);
        QCOMPARE(item->objectName(), name);
        QTEST(Mnemonics::visibleText(item->text()), "caption");
        item->trigger();
        QTEST(control<QLabel>(help, "lblHead")->text(), "heading");
        expectIndentedParagraphs(control<QLabel>(help, "lblWords")->text(), 1, 3);
    }

    // Ties the help text to the packaging folder: the desktop entry it names must exist there, so
    // renaming that file without changing the topic fails here.
    void notepadTopicNamesTheInstalledDesktopEntry()
    {
        const QList<HelpTopics::Feature> features = HelpTopics::features();
        const auto notepad = std::find_if(features.begin(), features.end(),
                                          [](const HelpTopics::Feature &f) { return f.objectName == "mnuFeatNotepad"; });
        QVERIFY(notepad != features.end());
        // Takes the first word ending in ".desktop". The pattern accepts no blanks, so a match
        // cannot run across the joint between two paragraphs.
        const QRegularExpressionMatch entry =
            QRegularExpression(QStringLiteral("[\\w.-]+\\.desktop")).match(notepad->paragraphs.join(' '));
        QVERIFY(entry.hasMatch());
        QVERIFY2(QFileInfo::exists(QStringLiteral(PELMORA_PACKAGING_DIR "/") + entry.captured()),
                 qPrintable(entry.captured()));
    }

    // Ending help from the menu has two effects on the main window: it returns to its normal size
    // and its page editor gets the focus. The test therefore first brings the window into the
    // opposite state.
    void closeHelpItemEndsTheWindow()
    {
        ProgramWindow main(testServices());
        PageWindow *page = main.fileCommands()->newDocument();
        main.show();
        main.showMaximized();
        main.serviceCommands()->showHelp();
        // Moves the focus away from the editor, so that finding it there at the end can only come
        // from closing help.
        main.mdiArea()->setFocusPolicy(Qt::StrongFocus);
        main.mdiArea()->setFocus();
        // focusWidget() of a window names the child that has or would get the focus, so it works
        // even when the window is not active.
        QVERIFY(main.focusWidget() != page->editor()->widget());
        HelpWindow *help = main.serviceCommands()->helpWindow();
        const QList<QAction *> items = control<QMenu>(help, "mnuFeatures")->actions();
        QVERIFY(items.at(14)->isSeparator());
        QCOMPARE(items.at(14)->objectName(), QStringLiteral("mnuHelpSep1"));
        QCOMPARE(items.at(15), control<QAction>(help, "mnuFeatClose"));
        QCOMPARE(control<QAction>(help, "mnuFeatClose")->text(), QStringLiteral("&Close Help"));
        control<QAction>(help, "mnuFeatClose")->trigger();
        // Waits until the window is really gone, since the checks on the main window below concern
        // the state after that.
        QTRY_VERIFY(!main.serviceCommands()->helpWindow());
        QVERIFY(!(main.windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)));
        QCOMPARE(main.focusWidget(), page->editor()->widget());
    }

    // Leaving the strip is noticed through a mouse move on the widget that holds it, not by the
    // buttons themselves.
    void pointerOffTheStripFlattensIt()
    {
        ProgramWindow main(testServices());
        main.serviceCommands()->showHelp();
        HelpWindow *help = main.serviceCommands()->helpWindow();
        // Raises button 3 directly, which gives the move below something to undo.
        help->buttonStrip->hover(3);
        QCOMPARE(help->buttonStrip->hotButton(), 3);
        QWidget *client = help->buttonStrip->parentWidget();
        const QPoint at(client->width() / 2, client->height() / 2);
        // The event is built and sent by hand, so the outcome does not depend on where the real
        // pointer is.
        QMouseEvent move(QEvent::MouseMove, at, client->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(client, &move);
        QCOMPARE(help->buttonStrip->hotButton(), 100);
    }

    // Each etched line is a light row over a dark one, at the twips rounded to whole pixels.
    void etchedLinesKeepBothRows()
    {
        ProgramWindow main(testServices());
        main.serviceCommands()->showHelp();
        HelpWindow *help = main.serviceCommands()->helpWindow();
        QWidget *client = help->buttonStrip->parentWidget();
        // Grabbing renders the widget into an image, so the lines are checked as painted pixels.
        const QImage shot = client->grab().toImage();
        const QColor light(228, 228, 228), dark(128, 128, 128);
        // Rows 30 and 31 form the upper line, 81 and 82 the lower one. Colours are compared
        // exactly, so a line that is blended or moved by one pixel fails.
        for (const auto &[row, colour] : {std::pair{30, light}, {31, dark}, {81, light}, {82, dark}})
            QCOMPARE(shot.pixelColor(2, row), colour);
    }

    // As with help, a second call must return the same window. Unlike help, the About box stays on
    // top of other windows, yet it is not modal, so the main window remains usable.
    void aboutBoxIsOneTopmostWindow()
    {
        ProgramWindow main(testServices());
        main.show();
        main.action(QStringLiteral("mnuHelpAbout"))->trigger();
        AboutDialog *about = main.serviceCommands()->aboutBox();
        QVERIFY(about);
        main.action(QStringLiteral("mnuHelpAbout"))->trigger();
        QCOMPARE(main.serviceCommands()->aboutBox(), about);
        QCOMPARE(main.action(QStringLiteral("mnuHelpAbout"))->shortcut(), QKeySequence(Qt::Key_F4));
        QVERIFY(about->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!about->isModal());
        QCOMPARE(about->windowTitle(), QStringLiteral("About Pelmora"));
        QCOMPARE(control<QLabel>(about, "lblTitle")->text(), QStringLiteral("Pelmora"));
        QCOMPARE(control<QLabel>(about, "lblVersion")->text(), QStringLiteral("Version 4.1.2"));
        QVERIFY(control<QLabel>(about, "lblDescription")->text().contains(QLatin1Char('\n')));
        QCOMPARE(control<QLabel>(about, "lblLinkCaption_0")->text(), QStringLiteral("Email Address:"));
        QCOMPARE(control<QLabel>(about, "lblLinkCaption_1")->text(), QStringLiteral("Homepage and Support:"));
        QVERIFY(control<QLabel>(about, "lblLinks_0")->text().contains(QLatin1Char('@')));
        QVERIFY(!control<QLabel>(about, "lblDisclaimer")->text().isEmpty());
        QTest::mouseClick(control<QPushButton>(about, "cmdOK"), Qt::LeftButton);
        // Closing completes in the event loop, so the pointer is polled until it is null.
        QTRY_VERIFY(!main.serviceCommands()->aboutBox());
        QVERIFY(scriptedPrompter().calls.isEmpty());
    }

    // Enter on a fresh About box means OK; a link opens from the keyboard only once Tab reaches it.
    void aboutBoxFromTheKeyboard()
    {
        ProgramWindow main(testServices());
        main.show();
        main.serviceCommands()->showAbout();
        AboutDialog *about = main.serviceCommands()->aboutBox();
        // The application has no focus widget until one of its windows is active, so the focus
        // checks have to wait for that.
        QVERIFY(QTest::qWaitForWindowActive(about));
        QCOMPARE(QApplication::focusWidget(), control<QPushButton>(about, "cmdOK"));
        // Taken while OK has the focus, to compare with the same label after Tab has reached it.
        const QImage unfocused = control<QLabel>(about, "lblLinks_0")->grab().toImage();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), control<QLabel>(about, "lblLinks_0"));
        QVERIFY2(control<QLabel>(about, "lblLinks_0")->grab().toImage() != unfocused, "the link shows that it has the focus");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(m_urls.opened, QList<QUrl>{QUrl(QStringLiteral("mailto:support@example.com"))});

        // Drops the mail link opened above, so that the last check sees only what Return does.
        m_urls.opened.clear();
        about->close();
        QTRY_VERIFY(!main.serviceCommands()->aboutBox());
        // A second box is needed because the focus in the first one had moved to the link; a fresh
        // one starts on OK again.
        main.serviceCommands()->showAbout();
        about = main.serviceCommands()->aboutBox();
        QVERIFY(QTest::qWaitForWindowActive(about));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!main.serviceCommands()->aboutBox());
        QVERIFY(m_urls.opened.isEmpty());
    }

    // The caption is trimmed and then searched for an @. If one is found, "mailto:" goes in front,
    // even when the text starts with a web scheme; otherwise the caption is the address.
    void linkCaptionsOpenAsMailOrWeb_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("address");
        QTest::newRow("mail, blanks trimmed") << " help@example.org  " << "mailto:help@example.org";
        QTest::newRow("web address as it stands") << "https://www.example.org/pelmora/" << "https://www.example.org/pelmora/";
        QTest::newRow("@ anywhere means mail") << "https://example.org/@me" << "mailto:https://example.org/@me";
    }
    void linkCaptionsOpenAsMailOrWeb()
    {
        QFETCH(QString, caption);
        QTEST(HelpLinks::linkAddress(caption), "address");
    }

    void clickingALinkOpensIt()
    {
        // The blanks around this address are deliberate: the URL caught below must come without
        // them.
        setLink("Support Email", QStringLiteral("  desk@example.net "));
        setLink("Home Page", QStringLiteral("https://pelmora.example.net/start"));
        ProgramWindow main(testServices());
        main.serviceCommands()->showAbout();
        AboutDialog *about = main.serviceCommands()->aboutBox();
        QCOMPARE(control<QLabel>(about, "lblLinks_1")->text(), QStringLiteral("https://pelmora.example.net/start"));
        QTest::mouseClick(control<QLabel>(about, "lblLinks_0"), Qt::LeftButton);
        QTest::mouseClick(control<QLabel>(about, "lblLinks_1"), Qt::LeftButton);
        // The extra parentheses keep the comma between the two URLs from splitting the macro's
        // arguments.
        QCOMPARE(m_urls.opened, (QList<QUrl>{QUrl(QStringLiteral("mailto:desk@example.net")),
                                             QUrl(QStringLiteral("https://pelmora.example.net/start"))}));
    }

    // First checks the built-in address, then one from the settings.
    void onlineHelpOpensTheHelpPage()
    {
        ProgramWindow main(testServices());
        main.action(QStringLiteral("mnuHelpOnline"))->trigger();
        QCOMPARE(m_urls.opened.size(), 1);
        QVERIFY(m_urls.opened.first().toString().endsWith(QStringLiteral("Help/index.htm")));
        QCOMPARE(m_urls.opened.first(), QUrl(HelpLinks::onlineHelp(testServices().settings)));

        setLink("Online Help", QStringLiteral("https://docs.example.net/Help/index.htm"));
        // The same window is used after the setting has changed, so the address has to be read on
        // each call and not once at start.
        main.action(QStringLiteral("mnuHelpOnline"))->trigger();
        QCOMPARE(m_urls.opened.last(), QUrl(QStringLiteral("https://docs.example.net/Help/index.htm")));
        QVERIFY(scriptedPrompter().calls.isEmpty());
    }
};

// Supplies main() for the test class. The moc file is included below because the Q_OBJECT classes
// are declared in this source file and not in a header.
PELMORA_TEST_MAIN(HelpTest)
#include "tst_help.moc"
