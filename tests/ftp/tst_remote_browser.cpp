/*
 * Tests the remote browser window against a local FTP server filled with a fixed tree of files.
 * The usual path is startServer, storeSite, then open: the site's address is the server's host and
 * port, so the server must exist first, and open takes an index into the stored sites. From there
 * a test clicks the browser's controls and compares the list and path it shows with what a
 * separate client gets from the same server. Messages are recorded by a scripted prompter, so an
 * empty record is itself a check that the user was not disturbed.
 */
#include "core/common/Services.h"
#include "core/files/EditorSettings.h"
#include "shell/Mnemonics.h"
#include "shell/ScreenFit.h"
#include "FtpServerFixture.h"
#include "SiteTestSupport.h"
#include "shell/PageEditor.h"
#include "shell/PageWindow.h"
#include "app/ProgramWindow.h"
#include "shell/Workspace.h"
#include "core/files/AppSettings.h"
#include "files/FileCommands.h"
#include "core/ftp/Scrambler.h"
#include "ftp/SiteCommands.h"
#include "core/ftp/SiteList.h"
#include "ftp/ConnectionStatusWindow.h"
#include "ftp/RemoteBrowserWindow.h"
#include "support/Controls.h"
#include "support/ScriptedPrompter.h"
#include "support/TestMain.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace {
// The list lives in the shared test services, so what a test stores here is what the assertions on
// markers and passwords read back.
SiteList &siteList()
{
    return testServices().sites;
}
} // namespace


namespace {

// Collects the entries in the order of the widget and does not sort them, because the order is
// part of what is compared with serverOrder.
QStringList shown(const RemoteBrowserWindow *b)
{
    QStringList l;
    for (int i = 0; i < control<RemoteFileList>(b, "lstRemoteFiles")->count(); ++i)
        l << control<RemoteFileList>(b, "lstRemoteFiles")->item(i)->text();
    return l;
}

// The text must match in full, with the "/" that directories carry: "images/" is found where
// "images" is not. False means that no entry matched and the selection is as before.
bool select(RemoteBrowserWindow *b, const QString &text)
{
    const auto items = control<RemoteFileList>(b, "lstRemoteFiles")->findItems(text, Qt::MatchExactly);
    if (items.isEmpty())
        return false;
    control<RemoteFileList>(b, "lstRemoteFiles")->setCurrentItem(items.first());
    return true;
}

// Calls the open step directly on the selected entry, without mouse events. A failed check in here
// returns from this helper only: the test is marked as failed, but the calling function runs on.
void doubleClick(RemoteBrowserWindow *b, const QString &text)
{
    QVERIFY2(select(b, text), qPrintable(text));
    b->openEntry();
}

} // namespace

class TestRemoteBrowser : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramWindow> main;
    // Created by startServer, since the options have to be known at construction. It stays null in
    // a test that needs no server.
    std::unique_ptr<FtpServerFixture> server;

    // Builds the tree and then starts the server; false means it could not start. The names are
    // chosen for the browser's rules: v1.0 is a directory with a dot, README a file without one,
    // and my page.htm holds a space.
    bool startServer(FtpServerFixture::Options o = {})
    {
        server = std::make_unique<FtpServerFixture>(o);
        server->makeDir("images");
        server->writeFile("images/logo.gif", "GIF89a");
        server->makeDir("v1.0");
        server->makeDir("empty");
        server->makeDir("sub/deeper");
        server->writeFile("sub/deeper/page.htm", "x");
        server->writeFile("index.html", "<html></html>");
        server->writeFile("README", "text");
        server->writeFile("my page.htm", "x");
        // A link to a directory, which the listing is expected to show as "www/" like a real one.
        QFile::link(server->pathOf("images"), server->pathOf("www"));
        if (!server->start()) {
            qWarning() << server->errorString();
            return false;
        }
        return true;
    }
    // An empty password argument stands for the server's right one, so a wrong password has to be
    // given as non-empty text. Whether it is kept with the site is decided by savePassword; when
    // it is not, the browser has to ask for it.
    void storeSite(bool savePassword, const QString &password = QString())
    {
        siteList().storeNewSite(server->hostPort(), server->user(), password.isEmpty() ? server->password() : password,
                     savePassword, scrambleKey(testServices().settings));
        // Rebuilds the menu from the list, so that siteActions has an entry for the new site.
        main->siteCommands()->loadSiteMenu();
    }
    // Gives null when no browser stays open, as after a failed login with a stored password. The
    // browser belongs to the site commands and must not be deleted by a test.
    RemoteBrowserWindow *open(int index = 0)
    {
        return main->siteCommands()->openBrowser(index);
    }
    // The listing as the server gives it, with "/" after directories.
    QStringList serverOrder(const QString &dir)
    {
        // Logs in with a client of its own, so the expected list does not come from the browser
        // under test.
        FtpClient c;
        // A failed login gives a list with one odd entry, so a comparison fails with a readable
        // reason instead of matching an empty browser.
        if (!c.connect(server->hostPort(), server->user(), server->password()))
            return {"<no login>"};
        const auto list = c.listDirectory(dir);
        QStringList l;
        // The link www is given its "/" by name, so the expected list does not depend on how the
        // server describes a link.
        for (const auto &e : *list)
            l << (e.attributes == 16 || e.name == "www" ? e.name + "/" : e.name);
        return l;
    }
    void expectOnly(const QString &title, const QString &text, MsgIcon icon)
    {
        // Checked first because the next line takes the first call, which needs one to exist. The
        // count covers all calls since the record was last cleared, so a test with several
        // messages has to clear it in between.
        QCOMPARE(scriptedPrompter().calls.size(), 1);
        const auto &c = scriptedPrompter().calls.first();
        QCOMPARE(c.title, title);
        QCOMPARE(c.text, text);
        QCOMPARE(c.buttons, MsgButtons::Ok);
        QCOMPARE(c.icon, icon);
    }

private slots:
    void init()
    {
        main = freshSiteTestWindow(QPoint(50, 40));
        QVERIFY(main);
    }
    void cleanup()
    {
        // Closes the connection while the server is still there. The browser is looked up anew,
        // because a test may have closed it already or not have opened one.
        if (RemoteBrowserWindow *b = main->siteCommands()->browser())
            b->closeBrowser();
        main.reset();
        server.reset();
    }

    // Runs the same expectations over both ways of listing a directory, so the browser must show
    // the same entries whichever command the server knows.
    void storedPasswordLogsInAndListsInServerOrder_data()
    {
        QTest::addColumn<bool>("noMlsd");
        QTest::newRow("MLSD") << false;
        QTest::newRow("LIST only") << true;
    }
    void storedPasswordLogsInAndListsInServerOrder()
    {
        QFETCH(bool, noMlsd);
        FtpServerFixture::Options o;
        o.noMlsd = noMlsd;
        QVERIFY(startServer(o));
        storeSite(true);
        RemoteBrowserWindow *b = open();
        QVERIFY(b);
        // With a stored password, opening goes all the way to the listing without a question.
        QVERIFY(scriptedPrompter().calls.isEmpty());
        QVERIFY(b->isVisible());
        QCOMPARE(b->windowTitle(), QStringLiteral("Pelmora FTP - tester@") + server->hostPort());
        QCOMPARE(control<QLineEdit>(b, "txtCurDir")->text(), QStringLiteral("/"));
        QCOMPARE(b->currentDir(), QStringLiteral("/"));
        QCOMPARE(b->homeDir(), QStringLiteral("/"));

        const QStringList list = shown(b);
        QCOMPARE(list, serverOrder("/"));
        // Guards the comparison above: two empty lists would be equal too.
        for (const char *e : {"images/", "v1.0/", "empty/", "sub/", "www/", "index.html", "README", "my page.htm"})
            QVERIFY2(list.contains(QLatin1String(e)), e);

        // The login directory is also the current one, so there is nothing to move up to. Enter
        // Password is off for a similar reason, as the login is done.
        QVERIFY(!control<QPushButton>(b, "cmdUpDir")->isEnabled());
        QVERIFY(control<QPushButton>(b, "cmdMakeDir")->isEnabled());
        QVERIFY(control<QPushButton>(b, "cmdUp")->isEnabled());
        QVERIFY(!control<QPushButton>(b, "cmdPassword")->isEnabled());
        QVERIFY(control<QRadioButton>(b, "upType_0")->isChecked());
        QCOMPARE(b->transferMode(), 0);
        QVERIFY(b->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // The browser is placed with its top right corner on that of the main window.
        QCOMPARE(b->frameGeometry().right(), main->frameGeometry().right());
        QCOMPARE(b->frameGeometry().top(), main->frameGeometry().top());
        QVERIFY(!main->siteCommands()->statusWindow()->isVisible());
        QCOMPARE(main->siteCommands()->statusWindow()->windowTitle().size(), 68);
        QVERIFY(main->siteCommands()->statusWindow()->windowTitle().startsWith("........STATUS...."));
        // The marker is the index of the connected site, as text. It and the check mark in the
        // menu are set for a login with a stored password.
        QCOMPARE(siteList().marker(), QStringLiteral("0"));
        QVERIFY(main->siteCommands()->siteActions()[0]->isChecked());
    }

    void browserStaysOnTheScreenBesideANarrowMainWindow()
    {
        // Top-right on the main window's corner would put most of the browser left of
        // the screen; it is moved in as far as it needs.
        QVERIFY(startServer());
        storeSite(true);
        const QRect screen = main->screen()->availableGeometry();
        // With the main window 200 wide at the left edge, a browser of, say, 500 lined up on the
        // right would begin 300 left of the screen.
        main->resize(200, main->height());
        main->move(screen.topLeft());
        // Window systems may apply a move later, so the position is waited for before the browser
        // is placed by it.
        QTRY_COMPARE(main->frameGeometry().topLeft(), screen.topLeft());
        RemoteBrowserWindow *b = open();
        QVERIFY(b);
        QVERIFY2(screen.contains(b->frameGeometry()), qPrintable(QStringLiteral("%1,%2").arg(b->x()).arg(b->y())));
        QCOMPARE(b->frameGeometry().left(), screen.left());
        QCOMPARE(b->frameGeometry().top(), main->frameGeometry().top());
    }

    void controlsCarryTheirCaptions()
    {
        QVERIFY(startServer());
        storeSite(true);
        RemoteBrowserWindow *b = open();
        QVERIFY(b);
        QCOMPARE(control<QPushButton>(b, "cmdPassword")->text(), QStringLiteral("Enter Password"));
        QCOMPARE(control<QPushButton>(b, "cmdUpDir")->text(), QStringLiteral("Move Up a Directory"));
        QCOMPARE(control<QPushButton>(b, "cmdMakeDir")->text(), QStringLiteral("Create a New Directory"));
        QCOMPARE(control<QPushButton>(b, "cmdUp")->text(), QStringLiteral("Upload Current Document"));
        QCOMPARE(control<QPushButton>(b, "cmdRefresh")->text(), QStringLiteral("Refresh"));
        QCOMPARE(control<QPushButton>(b, "cmdShut")->text(), QStringLiteral("Close Connection"));
        QCOMPARE(control<QRadioButton>(b, "upType_1")->text(), QStringLiteral("Ascii"));
        QCOMPARE(control<QRadioButton>(b, "upType_2")->text(), QStringLiteral("Binary"));
        // An empty caption stands for a separator, here at 1 and 4. A separator's own text is
        // empty as well, so the text comparison in the loop holds for it too.
        const QStringList rc{"Check File Size", "", "Download", "Rename File", "", "Delete File"};
        for (int i = 0; i < 6; ++i) {
            // The name is built in a temporary that lives until the end of this statement, long
            // enough for the lookup to read it.
            const QAction *entry = control<QAction>(b, ("mnuRClist_" + QByteArray::number(i)).constData());
            QCOMPARE(entry->isSeparator(), rc[i].isEmpty());
            QCOMPARE(Mnemonics::visibleText(entry->text()), rc[i]);
        }
        QCOMPARE(Mnemonics::visibleText(control<QAction>(b, "mnuDirDelete")->text()), QStringLiteral("Delete Directory"));
    }

    void typedPasswordLogsInWithoutMarkingTheSite()
    {
        QVERIFY(startServer());
        storeSite(false);
        // Typing starts in a page; the password must not land there.
        PageWindow *page = main->fileCommands()->newDocument();
        QVERIFY(page);
        main->activateWindow();
        // Confirms that the page really has the keyboard first; otherwise the later focus check
        // would not show that the browser took it over.
        QTRY_COMPARE(QApplication::focusWidget(), page->editor()->widget());
        RemoteBrowserWindow *b = open();
        QVERIFY(b);
        QVERIFY(b->isVisible());
        // QCOMPARE wants both sides to be of the same type, hence the cast to QWidget.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(control<QLineEdit>(b, "txtCurDir")));
        QVERIFY(!b->noInfoNeeded());
        QCOMPARE(control<QLineEdit>(b, "txtCurDir")->text(), QStringLiteral("ENTER PASSWORD HERE"));
        // The prompt is the field's text, not a placeholder. Being selected, it is replaced by the
        // first key typed.
        QCOMPARE(control<QLineEdit>(b, "txtCurDir")->selectedText(), QStringLiteral("ENTER PASSWORD HERE"));
        QVERIFY(!control<QLineEdit>(b, "txtCurDir")->isReadOnly());
        QVERIFY(control<QPushButton>(b, "cmdPassword")->isEnabled());
        QVERIFY(!control<QPushButton>(b, "cmdMakeDir")->isEnabled());
        QVERIFY(!control<QPushButton>(b, "cmdUp")->isEnabled());
        QVERIFY(!b->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // The status window's place, moved in as far as the larger browser needs to be whole.
        const QRect wanted(main->siteCommands()->statusWindow()->pos(), b->frameGeometry().size());
        QCOMPARE(b->frameGeometry(), ScreenFit::fitted(wanted, b->screen()->availableGeometry()));

        // The field still holds the prompt, which counts as no password: the browser says so, and
        // the button stays on for another try.
        control<QPushButton>(b, "cmdPassword")->click();
        expectOnly("NO PASSWORD GIVEN", "Must enter PASSWORD to use FTP.", MsgIcon::None);
        QVERIFY(control<QPushButton>(b, "cmdPassword")->isEnabled());

        scriptedPrompter().clear();
        control<QLineEdit>(b, "txtCurDir")->selectAll();
        QTest::keyClicks(control<QLineEdit>(b, "txtCurDir"), server->password());
        // The display shows one star for each character typed, so a password of six characters
        // would read as six stars.
        QCOMPARE(control<QLineEdit>(b, "txtCurDir")->displayText(), QString(server->password().size(), QLatin1Char('*')));
        QTest::keyClick(control<QLineEdit>(b, "txtCurDir"), Qt::Key_Return);
        QVERIFY(scriptedPrompter().calls.isEmpty());
        QVERIFY(!b->notConnected());
        // The one field serves as password entry before the login and as path display after it, so
        // it must go back to plain, read-only text.
        QCOMPARE(control<QLineEdit>(b, "txtCurDir")->text(), QStringLiteral("/"));
        QCOMPARE(control<QLineEdit>(b, "txtCurDir")->echoMode(), QLineEdit::Normal);
        QVERIFY(control<QLineEdit>(b, "txtCurDir")->isReadOnly());
        QVERIFY(!control<QPushButton>(b, "cmdPassword")->isEnabled());
        QVERIFY(control<QPushButton>(b, "cmdMakeDir")->isEnabled());
        QVERIFY(control<QPushButton>(b, "cmdUp")->isEnabled());
        QCOMPARE(shown(b), serverOrder("/"));
        // Unlike a login with a stored password, this one leaves no marker and no check mark.
        QVERIFY(siteList().marker().isEmpty());
        QVERIFY(!main->siteCommands()->siteActions()[0]->isChecked());
        // The typed password is not stored.
        QCOMPARE(siteList().site(0).storedPassword, QString());

        // Logged in this way the login directory is unknown: Move Up is offered at the
        // root, but its parent comes out empty and nothing changes.
        QCOMPARE(b->homeDir(), QString());
        QVERIFY(control<QPushButton>(b, "cmdUpDir")->isEnabled());
        control<QPushButton>(b, "cmdUpDir")->click();
        QVERIFY(!control<QPushButton>(b, "cmdUpDir")->isEnabled());
        QCOMPARE(b->currentDir(), QStringLiteral("/"));
        QVERIFY(scriptedPrompter().calls.isEmpty());
    }

    void wrongStoredPasswordClosesTheBrowser()
    {
        QVERIFY(startServer());
        storeSite(true, "not-the-password");
        // A wrong stored password gives the user nothing to correct in the browser, so it is
        // closed and open returns null.
        QVERIFY(!open());
        expectOnly("NOT CONNECTED", "Cannot connect to FTP site...", MsgIcon::Information);
        QVERIFY(!main->siteCommands()->browser());
        QVERIFY(!main->siteCommands()->statusWindow()->isVisible());
        QVERIFY(siteList().marker().isEmpty());
        // The failure message must not give away the password that was tried.
        QVERIFY(!scriptedPrompter().calls.first().text.contains("not-the-password"));
    }

    void wrongTypedPasswordLeavesTheDroppedState()
    {
        QVERIFY(startServer());
        storeSite(false);
        RemoteBrowserWindow *b = open();
        QVERIFY(b);
        control<QLineEdit>(b, "txtCurDir")->setText("wrong");
        b->enterPassword();
        expectOnly("NOT CONNECTED", "Cannot connect to FTP site...", MsgIcon::Information);
        // With a typed password the browser stays after the failure, but in its unconnected state:
        // an empty list and a notice in the path field. Close Connection still has to work from
        // there.
        QCOMPARE(main->siteCommands()->browser(), b);
        QVERIFY(b->notConnected());
        QCOMPARE(control<QLineEdit>(b, "txtCurDir")->text(), QStringLiteral("NO SITE ACTIVE"));
        QCOMPARE(control<RemoteFileList>(b, "lstRemoteFiles")->count(), 0);
        control<QPushButton>(b, "cmdShut")->click();
        QVERIFY(!main->siteCommands()->browser());
    }

    void noSiteAtTheIndex()
    {
        // Works without a server, since no site is stored and index 3 is refused before a
        // connection could be made.
        QVERIFY(!open(3));
        expectOnly("NO SITES LISTED", "Must enter NEW FTP info before you can upload files.", MsgIcon::None);
        QVERIFY(!main->siteCommands()->browser());
        QVERIFY(!main->siteCommands()->statusWindow()->isVisible());
    }

    void openingAgainBringsTheSameBrowserForward()
    {
        QVERIFY(startServer());
        storeSite(true);
        RemoteBrowserWindow *b = open();
        QVERIFY(b);
        doubleClick(b, "images/");
        // No site is stored at index 5, yet no message comes: an open browser is returned as it
        // is, whatever the index. Standing in /images shows that it was not logged in anew, which
        // would have led back to the root.
        QCOMPARE(open(5), b);
        QCOMPARE(b->currentDir(), QStringLiteral("/images"));
        QVERIFY(scriptedPrompter().calls.isEmpty());
    }

    void doubleClickDownAndMoveUpBack()
    {
        QVERIFY(startServer());
        storeSite(true);
        RemoteBrowserWindow *b = open();
        QVERIFY(b);
        // Kept to show later that the root listing comes back the same after a failed open and
        // after the way down and up.
        const QStringList top = shown(b);

        // Names with "." are not opened; a name without one is tried and the listing returns.
        doubleClick(b, "v1.0/");
        QCOMPARE(b->currentDir(), QStringLiteral("/"));
        // README has no dot, so it is tried as a directory. The server refuses, and the path and
        // list must be as before.
        doubleClick(b, "README");
        QCOMPARE(b->currentDir(), QStringLiteral("/"));
        QCOMPARE(shown(b), top);

        doubleClick(b, "sub/");
        QCOMPARE(control<QLineEdit>(b, "txtCurDir")->text(), QStringLiteral("/sub"));
        QCOMPARE(shown(b), QStringList{"deeper/"});
        QVERIFY(control<QPushButton>(b, "cmdUpDir")->isEnabled());
        doubleClick(b, "deeper/");
        QCOMPARE(shown(b), QStringList{"page.htm"});
        QCOMPARE(b->currentDir(), QStringLiteral("/sub/deeper"));

        // The last part of the path is cut off: /sub/deeper becomes /sub. That is not the login
        // directory, so the button stays on.
        control<QPushButton>(b, "cmdUpDir")->click();
        QCOMPARE(b->currentDir(), QStringLiteral("/sub"));
        QVERIFY(control<QPushButton>(b, "cmdUpDir")->isEnabled());
        // One level below the root: the rest holds no "/", so the browser logs in again.
        control<QPushButton>(b, "cmdUpDir")->click();
        QCOMPARE(b->currentDir(), QStringLiteral("/"));
        QCOMPARE(control<QLineEdit>(b, "txtCurDir")->text(), QStringLiteral("/"));
        QVERIFY(!control<QPushButton>(b, "cmdUpDir")->isEnabled());
        QVERIFY(!b->notConnected());
        QCOMPARE(shown(b), top);
        control<QPushButton>(b, "cmdUpDir")->click();   // at the login directory: nothing happens
        QCOMPARE(b->currentDir(), QStringLiteral("/"));
        QVERIFY(scriptedPrompter().calls.isEmpty());
    }

    void moveUpStopsAtALoginDirectoryBelowTheRoot()
    {
        FtpServerFixture::Options o;
        // The session starts in /sub, which becomes the home directory. Moving up ends there,
        // although the server has a root above it.
        o.startDir = "/sub";
        QVERIFY(startServer(o));
        storeSite(true);
        RemoteBrowserWindow *b = open();
        QVERIFY(b);
        QCOMPARE(b->homeDir(), QStringLiteral("/sub"));
        QVERIFY(!control<QPushButton>(b, "cmdUpDir")->isEnabled());
        doubleClick(b, "deeper/");
        QVERIFY(control<QPushButton>(b, "cmdUpDir")->isEnabled());
        control<QPushButton>(b, "cmdUpDir")->click();
        QCOMPARE(b->currentDir(), QStringLiteral("/sub"));
        QVERIFY(!control<QPushButton>(b, "cmdUpDir")->isEnabled());
    }

    void emptyDirectoryShowsItsPath()
    {
        QVERIFY(startServer());
        storeSite(true);
        RemoteBrowserWindow *b = open();
        QVERIFY(b);
        doubleClick(b, "empty/");
        // With no entries to go by, the path field must still show that the directory was entered.
        QCOMPARE(control<RemoteFileList>(b, "lstRemoteFiles")->count(), 0);
        QCOMPARE(control<QLineEdit>(b, "txtCurDir")->text(), QStringLiteral("/empty"));
        // Added behind the browser's back while it is connected; the entry appears because Refresh
        // asks the server again.
        server->writeFile("empty/new.htm", "n");
        control<QPushButton>(b, "cmdRefresh")->click();
        QCOMPARE(shown(b), QStringList{"new.htm"});
    }

    void unsafeNamesAreNotListed()
    {
        QVERIFY(startServer());
        // A backslash or a line break in a name could be misread as part of a path or of a command
        // line, so such entries are left out of the list.
        server->writeFile("back\\slash.htm", "x");
        server->writeFile("line\nbreak.htm", "x");
        // The counterpart: a long name of 250 + 4 characters must still be listed.
        server->writeFile(QString(250, 'n') + ".htm", "x");   // 254 characters: fine
        storeSite(true);
        RemoteBrowserWindow *b = open();
        QVERIFY(b);
        const QStringList list = shown(b);
        QVERIFY(list.contains(QString(250, 'n') + ".htm"));
        for (const QString &n : list) {
            QVERIFY2(!n.contains('\\') && !n.contains('\n'), qPrintable(n));
        }
    }

    // The pop-up follows from the text of the entry: a "/" at the end gives the directory menu,
    // even with a dot in the name, and otherwise a dot gives the file menu. An empty menu name
    // means that no pop-up is expected.
    void popupsOpenByTheSelectedEntry_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("menu");
        QTest::newRow("directory") << "images/" << "mnuDir";
        QTest::newRow("directory with a dot") << "v1.0/" << "mnuDir";
        QTest::newRow("file") << "index.html" << "mnuRC";
        QTest::newRow("file without extension") << "README" << "";
        QTest::newRow("no selection") << "" << "";
    }
    void popupsOpenByTheSelectedEntry()
    {
        QFETCH(QString, entry);
        QFETCH(QString, menu);
        QVERIFY(startServer());
        storeSite(true);
        RemoteBrowserWindow *b = open();
        QVERIFY(b);
        if (!entry.isEmpty())
            QVERIFY(select(b, entry));
        QMenu *m = b->popupForSelection();
        // A null menu is turned into an empty name, so the rows without a pop-up go through the
        // same comparison.
        QCOMPARE(m ? m->objectName() : QString(), menu);
    }

    void popupsOpenFromTheKeyboard_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier);
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
    }
    void popupsOpenFromTheKeyboard()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QVERIFY(startServer());
        storeSite(true);
        RemoteBrowserWindow *b = open();
        QVERIFY(b);
        QVERIFY(QTest::qWaitForWindowExposed(b));
        b->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(b));
        // The keyboard moves onto the file; its pop-up comes up for it.
        const auto items = control<RemoteFileList>(b, "lstRemoteFiles")->findItems("index.html", Qt::MatchExactly);
        QVERIFY(!items.isEmpty());
        control<RemoteFileList>(b, "lstRemoteFiles")->setFocus();
        // Makes the item current without selecting it, as moving the keyboard position alone can
        // do. The key press itself then has to select it, which the check on selectedEntry shows.
        control<RemoteFileList>(b, "lstRemoteFiles")->setCurrentItem(items.first(), QItemSelectionModel::NoUpdate);
        QTest::keyClick(control<RemoteFileList>(b, "lstRemoteFiles"), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_VERIFY(control<QMenu>(b, "mnuRC")->isVisible());
        QCOMPARE(b->selectedEntry(), QStringLiteral("index.html"));
        // Named for screen readers, and each command has its letter.
        QCOMPARE(control<QMenu>(b, "mnuRC")->accessibleName(), QStringLiteral("File commands"));
        QCOMPARE(control<QMenu>(b, "mnuDir")->accessibleName(), QStringLiteral("Directory commands"));
        QCOMPARE(control<QAction>(b, "mnuRClist_2")->text(), QStringLiteral("&Download"));
        QCOMPARE(control<QAction>(b, "mnuRClist_3")->property("accessibleName").toString(), QStringLiteral("Rename File"));
        // Letters are collected in a set and commands counted beside it. If two commands shared a
        // letter, the set would be smaller than the count; lower case makes "D" and "d" the same.
        QSet<QChar> keys;
        int commands = 0;
        for (QAction *a : control<QMenu>(b, "mnuRC")->actions())
            if (!a->isSeparator()) {
                keys.insert(Mnemonics::keyOf(a->text()).toLower());
                ++commands;
            }
        QCOMPARE(keys.size(), commands);
        // A null character in the set would mean a command without a letter.
        QVERIFY(!keys.contains(QChar()));
        control<QMenu>(b, "mnuRC")->hide();
    }

    void tabFollowsTheLayout()
    {
        QVERIFY(startServer());
        storeSite(true);
        RemoteBrowserWindow *b = open();
        QVERIFY(b);
        b->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(b));
        const QList<QWidget *> expected = {control<QLineEdit>(b, "txtCurDir"), control<RemoteFileList>(b, "lstRemoteFiles"), control<QPushButton>(b, "cmdMakeDir"), control<QPushButton>(b, "cmdUp"),
                                           control<QPushButton>(b, "cmdRefresh"), control<QRadioButton>(b, "upType_0"), control<QRadioButton>(b, "upType_1"),
                                           control<QRadioButton>(b, "upType_2"), control<QPushButton>(b, "cmdShut")};
        control<QLineEdit>(b, "txtCurDir")->setFocus();
        QList<QWidget *> seen = {b->focusWidget()};
        // The first field is already in the list, so the loop presses Tab once for each of the
        // others. The key goes to whichever widget has the focus at that moment, so one wrong step
        // shows in the rest of the order.
        for (int i = 1; i < expected.size(); ++i) {
            QTest::keyClick(b->focusWidget(), Qt::Key_Tab);
            seen << b->focusWidget();
        }
        // The password and up buttons are off once logged in at the top; Tab skips them.
        QCOMPARE(seen, expected);
    }

    void rightClickOpensTheFilePopup()
    {
        QVERIFY(startServer());
        storeSite(true);
        RemoteBrowserWindow *b = open();
        QVERIFY(b);
        QVERIFY(QTest::qWaitForWindowExposed(b));
        const auto items = control<RemoteFileList>(b, "lstRemoteFiles")->findItems("index.html", Qt::MatchExactly);
        QVERIFY(!items.isEmpty());
        const QPoint at = control<RemoteFileList>(b, "lstRemoteFiles")->visualItemRect(items.first()).center();
        // The item's rectangle is given in the coordinates of the viewport, so the click goes
        // there and not to the list widget around it. The right click must select the entry as
        // well as open its menu.
        QTest::mouseClick(control<RemoteFileList>(b, "lstRemoteFiles")->viewport(), Qt::RightButton, {}, at);
        QCOMPARE(b->selectedEntry(), QStringLiteral("index.html"));
        QTRY_VERIFY(control<QMenu>(b, "mnuRC")->isVisible());
        control<QMenu>(b, "mnuRC")->hide();
        QVERIFY(!control<QMenu>(b, "mnuDir")->isVisible());
    }

    void silentServerFailsWithinTheTimeLimit()
    {
        FtpServerFixture::Options o;
        o.silent = true;
        QVERIFY(startServer(o));
        storeSite(true);
        // The signal comes before the login, early enough for the short limits to apply to it.
        // Without them the test would wait for the client's normal limits on a server that does
        // not answer.
        connect(main->siteCommands(), &SiteCommands::browserCreated, this,
                [](RemoteBrowserWindow *b) { b->client().setTimeouts(2, 2, 2); });
        QVERIFY(!open());
        expectOnly("NOT CONNECTED", "Cannot connect to FTP site...", MsgIcon::Information);
    }

    void progressDialogCancelsAStalledLogin()
    {
        FtpServerFixture::Options o;
        o.silent = true;
        QVERIFY(startServer(o));
        storeSite(true);
        // Becomes null by itself when the browser is deleted, so the timer below does not reach
        // into a browser that is gone.
        QPointer<RemoteBrowserWindow> browser;
        connect(main->siteCommands(), &SiteCommands::browserCreated, this, [&](RemoteBrowserWindow *b) { browser = b; });
        // A Cancel that did not take would meet the dialog again and be pressed again.
        int presses = 0;
        QTimer poll;
        // The timer fires while open is still running, because the waiting login keeps events
        // going. It presses Cancel as soon as a progress dialog exists.
        connect(&poll, &QTimer::timeout, this, [&] {
            if (browser && browser->progress().dialog()) {
                ++presses;
                QVERIFY(browser->progress().dialog()->labelText().startsWith("Connecting to " + server->hostPort()));
                browser->progress().dialog()->cancel();
            }
        });
        poll.start(50);
        QVERIFY(!open());
        poll.stop();
        QCOMPARE(presses, 1);
        // The user asked for it: no failure is reported.
        QCOMPARE(scriptedPrompter().calls.size(), 0);
    }

    void closingDropsTheSessionAndReturnsTheFocus()
    {
        QVERIFY(startServer());
        storeSite(true);
        PageWindow *page = main->fileCommands()->newDocument();
        QVERIFY(page);
        QPointer<RemoteBrowserWindow> b = open();
        QVERIFY(b);
        control<QPushButton>(b, "cmdShut")->click();
        // The site commands forget the browser at once, while the window object may be deleted a
        // little later; hence the wait on the guarded pointer.
        QVERIFY(!main->siteCommands()->browser());
        QTRY_VERIFY(!b);
        // The keyboard must return to the page that was in use, not stay with a window that has
        // closed.
        QTRY_COMPARE(QApplication::focusWidget(), page->editor()->widget());
        // A new browser opens a new session.
        QVERIFY(open());
    }
};

PELMORA_TEST_MAIN(TestRemoteBrowser)
#include "tst_remote_browser.moc"

