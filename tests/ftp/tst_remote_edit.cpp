/*
 * Drives the editing of server files through the real windows: a file picked in the remote browser
 * is fetched into a private local copy, opened as a page and stored back on Save. A scripted
 * prompter supplies the answers and records the questions, so the tests can compare both the
 * dialogs and the bytes on the server. Between Edit and Save the server's side may be changed,
 * deleted, stalled or stopped. Two further tests cover the ownership of the cache folder and
 * recovery after a killed process.
 */
#include "core/common/Services.h"
#include "AnyServerFixture.h"
#include "SiteTestSupport.h"
#include "SshServerFixture.h"
#include "app/ProgramWindow.h"
#include "core/files/AppSettings.h"
#include "core/ftp/HostTrust.h"
#include "core/ftp/RemoteCache.h"
#include "core/ftp/Scrambler.h"
#include "core/ftp/SiteList.h"
#include "core/files/RecoveryStore.h"
#include "core/common/TransferActivity.h"
#include "ftp/FtpProgressDialog.h"
#include "ftp/RemoteBrowserWindow.h"
#include "ftp/RemotePages.h"
#include "ftp/SiteCommands.h"
#include "ftp/UploadCommands.h"
#include "shell/PageEditor.h"
#include "shell/PageWindow.h"
#include "shell/Workspace.h"
#include "support/Controls.h"
#include "support/ScriptedPrompter.h"
#include "support/TestMain.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>


namespace {

// Gives the permission bits alone, without the file type. A failed stat gives -1, which equals no
// real mode, so a missing file fails the comparison instead of passing as mode 0. Links are
// followed.
int modeOf(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 0777);
}

} // namespace

class TestRemoteEdit : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramWindow> main;
    AnyServer server;

    RemotePages &pages() { return main->uploadCommands()->remotePages(); }
    // The text of the main window's result label, where the outcome of an upload is reported.
    QString status() { return main->findChild<QLabel *>(QStringLiteral("lblResults"))->text(); }

    // The browser on the stored site, with entry selected.
    RemoteBrowserWindow *browserOn(const QString &entry)
    {
        // Index 0 is the first stored site, so storeSite must have run before. Null covers both a
        // failed connection and a missing entry; callers have to check it.
        RemoteBrowserWindow *b = main->siteCommands()->openBrowser(0);
        if (!b || b->notConnected())
            return nullptr;
        const auto items = control<RemoteFileList>(b, "lstRemoteFiles")->findItems(entry, Qt::MatchExactly);
        if (items.isEmpty())
            return nullptr;
        control<RemoteFileList>(b, "lstRemoteFiles")->setCurrentItem(items.first());
        return b;
    }
    // Presses Edit and finds the new page by comparing the page count before and after. Null
    // therefore also means that Edit opened no new page, as when the file is already open, and the
    // recovery test relies on this.
    PageWindow *editViaBrowser(const QString &entry)
    {
        RemoteBrowserWindow *b = browserOn(entry);
        if (!b)
            return nullptr;
        const int before = int(main->workspace().pages().size());
        control<QPushButton>(b, "cmdEdit")->click();
        // The browser is closed before the page is returned, so later saves run without it.
        b->closeBrowser();
        const auto all = main->workspace().pages();
        return all.size() > before ? all.last() : nullptr;
    }
    // The menu action is not told which page to save, so the page is made the active one first.
    void save(PageWindow *page)
    {
        main->workspace().activatePage(page);
        main->action(QStringLiteral("mnuFileSave"))->trigger();
    }

private slots:
    void init()
    {
        main = freshSiteTestWindow(QPoint(60, 40));
        QVERIFY(main);
        // Stored settings and private copies both outlive a window. Clearing them here keeps one
        // test's sites and cached files out of the next.
        for (const QString &s : SiteList::detailSections)
            testAppSettings().remove(s);
        QDir(RemoteCache::root()).removeRecursively();
    }
    void cleanup()
    {
        // The recovery test drops the window itself, so a check that fails before the new one
        // exists leaves main null here.
        if (RemoteBrowserWindow *b = main ? main->siteCommands()->browser() : nullptr)
            b->closeBrowser();
        // The window goes before the server, so its connections end while the server still runs.
        main.reset();
        server.reset();
    }

    // The private copies never go into a folder another user owns, nor through a link to one.
    void cacheFolderOfAnotherUserIsNotUsed_data()
    {
        QTest::addColumn<QString>("taken");
        QTest::addColumn<bool>("link");
        // The three rows put the foreign folder at the upper level, at the lower level, and behind
        // a link whose own owner is still the current user.
        QTest::newRow("pelmora folder of another user") << QStringLiteral("pelmora") << false;
        QTest::newRow("remote folder of another user") << QStringLiteral("pelmora/remote") << false;
        QTest::newRow("remote folder a link to another user's") << QStringLiteral("pelmora/remote") << true;
    }
    void cacheFolderOfAnotherUserIsNotUsed()
    {
        // Giving a folder away with chown takes root's rights, so other users skip the test.
        if (::geteuid() != 0)
            QSKIP("needs root to give a folder to another user");
        QFETCH(QString, taken);
        QFETCH(bool, link);
        const QString cacheHome = qEnvironmentVariable("XDG_CACHE_HOME");
        // Removed at the start as well as at the end, because a failed check returns early and
        // would leave the folders to the next row.
        QDir(cacheHome + QStringLiteral("/pelmora")).removeRecursively();
        const QString theirs = cacheHome + QStringLiteral("/theirs");
        QDir(theirs).removeRecursively();
        QVERIFY(QDir().mkpath(theirs));
        // Creates the parent alone. For pelmora/remote that is pelmora, owned by the current user,
        // so the last component is the one thing that can be refused.
        QVERIFY(QDir().mkpath(QFileInfo(cacheHome + QLatin1Char('/') + taken).path()));
        const QString folder = cacheHome + QLatin1Char('/') + taken;
        if (link)
            QVERIFY(QFile::link(theirs, folder));
        else
            QVERIFY(QDir().mkdir(folder));
        // In the link row the target changes hands, not the link, so the owner of the link alone
        // would not give the case away.
        QCOMPARE(QProcess::execute(QStringLiteral("chown"), {QStringLiteral("nobody"), link ? theirs : folder}), 0);
        QString reason;
        // An empty optional is the refusal, and the reason is then filled in for the user.
        QCOMPARE(RemoteCache::prepare(QStringLiteral("tester@127.0.0.1"), QStringLiteral("/a.htm"), 1, &reason),
                 std::optional<QString>());
        QVERIFY2(reason.contains(QStringLiteral("is not a folder of this user")), qPrintable(reason));
        // Shows that nothing was written through the link before the refusal.
        QVERIFY(QDir(theirs).isEmpty());
        QDir(cacheHome + QStringLiteral("/pelmora")).removeRecursively();
        QDir(theirs).removeRecursively();
    }

    void editAndSaveBack_data()
    {
        addEveryProtocol();
    }
    // Edit brings the file into a private copy, the page's caption names the server's
    // file, and Save stores the exact bytes back.
    void editAndSaveBack()
    {
        QFETCH(RemoteProtocol, protocol);
        QVERIFY(server.start(protocol));
        // The file has CRLF line ends on purpose: the editor shows a plain line feed, and Save has
        // to bring the CRLF back.
        QVERIFY(server.write(QStringLiteral("site/page.htm"), "<p>old</p>\r\n"));
        server.storeSite();
        // Trusted once at the browser's login; the page's own connection then knows it.
        if (protocol == RemoteProtocol::FtpTls)
            scriptedPrompter().messageAnswers = {MsgAnswer::Yes};
        // Opened by hand instead of through browserOn, because the test has to enter a folder
        // first and then try openEntry on a file.
        RemoteBrowserWindow *b = main->siteCommands()->openBrowser(0);
        QVERIFY(b && !b->notConnected());
        // Forgets the login's questions, so that the empty record checked further down speaks for
        // the page's own connection.
        scriptedPrompter().clear();
        const auto dir = control<RemoteFileList>(b, "lstRemoteFiles")->findItems(QStringLiteral("site/"), Qt::MatchExactly);
        QCOMPARE(dir.size(), 1);
        control<RemoteFileList>(b, "lstRemoteFiles")->setCurrentItem(dir.first());
        // On a folder this enters it, so page.htm is looked up in a new listing.
        b->openEntry();
        const auto file = control<RemoteFileList>(b, "lstRemoteFiles")->findItems(QStringLiteral("page.htm"), Qt::MatchExactly);
        QCOMPARE(file.size(), 1);
        control<RemoteFileList>(b, "lstRemoteFiles")->setCurrentItem(file.first());
        // Double-click on a file still opens nothing.
        b->openEntry();
        QVERIFY(main->workspace().pages().isEmpty());
        control<QPushButton>(b, "cmdEdit")->click();
        QCOMPARE(main->workspace().pages().size(), 1);
        b->closeBrowser();
        PageWindow *page = main->workspace().pages().first();

        const QString remotePath = server.remote(QStringLiteral("site/page.htm"));
        QCOMPARE(page->windowTitle(), server.site() + QLatin1Char(':') + remotePath);
        QCOMPARE(page->editor()->text(), QStringLiteral("<p>old</p>\n"));
        const QString cache = page->filePath();
        // The loop below climbs from the copy until it reaches XDG_CACHE_HOME. This check makes
        // sure that the path starts there, since the loop would not end otherwise.
        QVERIFY2(cache.startsWith(qEnvironmentVariable("XDG_CACHE_HOME") + QStringLiteral("/pelmora/remote/")),
                 qPrintable(cache));
        QVERIFY(cache.endsWith(remotePath));
        QCOMPARE(modeOf(cache), 0600);
        // Checks each folder between the copy and the cache home, site/ included: with 0700 on all
        // of them, other users cannot even list the names.
        for (QString d = QFileInfo(cache).path(); d != qEnvironmentVariable("XDG_CACHE_HOME"); d = QFileInfo(d).path())
            QCOMPARE(modeOf(d), 0700);
        QVERIFY(scriptedPrompter().calls.isEmpty());

        // The text is set with a bare line feed; the CRLF expected on the server comes from Save.
        page->editor()->setText(QStringLiteral("<p>new</p>\n"));
        save(page);
        QVERIFY2(scriptedPrompter().calls.isEmpty(), qPrintable(scriptedPrompter().messageTexts().join('|')));
        // The page's own line breaks, byte for byte as the private copy holds them.
        QCOMPARE(server.read(QStringLiteral("site/page.htm")), QByteArray("<p>new</p>\r\n"));
        QVERIFY(!page->modified());
        // Save writes the private copy again, and this must not widen its mode.
        QCOMPARE(modeOf(cache), 0600);
        QCOMPARE(status(), QStringLiteral("Uploaded :  ") + server.site() + QLatin1Char(':') + remotePath);

        // A second save is not taken for a change on the server (the stamp follows our own store).
        page->editor()->setText(QStringLiteral("<p>newer, longer</p>\n"));
        save(page);
        QVERIFY(scriptedPrompter().calls.isEmpty());
        QCOMPARE(server.read(QStringLiteral("site/page.htm")), QByteArray("<p>newer, longer</p>\r\n"));

        // The private copy goes with its page.
        page->close();
        // The check is repeated for a while, because the copy may be removed after close has
        // returned.
        QTRY_VERIFY(!QFile::exists(cache));
    }

    void changedOnTheServer_data()
    {
        QTest::addColumn<RemoteProtocol>("protocol");
        QTest::addColumn<bool>("overwrite");
        // Overwriting is tried over FTP; keeping the server's file is tried over FTP and SFTP.
        QTest::newRow("FTP overwrite") << RemoteProtocol::Ftp << true;
        QTest::newRow("FTP keep theirs") << RemoteProtocol::Ftp << false;
        QTest::newRow("SFTP keep theirs") << RemoteProtocol::Sftp << false;
    }
    // A file changed on the server between Edit and Save: the question, and both answers.
    void changedOnTheServer()
    {
        QFETCH(RemoteProtocol, protocol);
        QFETCH(bool, overwrite);
        QVERIFY(server.start(protocol));
        QVERIFY(server.write(QStringLiteral("a.htm"), "mine"));
        server.storeSite();
        PageWindow *page = editViaBrowser(QStringLiteral("a.htm"));
        QVERIFY(page);
        // Written behind the page's back. The length goes from 4 to 14 bytes, so the change shows
        // in the size even if both writes carry the same time.
        QVERIFY(server.write(QStringLiteral("a.htm"), "someone else's"));
        page->editor()->setText(QStringLiteral("my edit"));
        scriptedPrompter().clear();
        // The second answer is for opening the server's version, a question that follows a No.
        // After a Yes it stays unused, as the count of one question below confirms.
        scriptedPrompter().messageAnswers = {overwrite ? MsgAnswer::Yes : MsgAnswer::No, MsgAnswer::Yes};
        save(page);
        const QString caption = server.site() + QLatin1Char(':') + server.remote(QStringLiteral("a.htm"));
        const QStringList asked = scriptedPrompter().messageTexts();
        QVERIFY(!asked.isEmpty());
        QCOMPARE(asked.first(), caption + QStringLiteral(" was changed on the server since it was opened.\r\n"
                                                         "Overwrite it with this page?"));
        QCOMPARE(scriptedPrompter().calls.first().buttons, MsgButtons::YesNo);
        if (overwrite) {
            QCOMPARE(asked.size(), 1);
            QCOMPARE(server.read(QStringLiteral("a.htm")), QByteArray("my edit"));
            QVERIFY(!page->modified());
            return;
        }
        // After No there are two questions, the server's file is untouched, and the page keeps
        // both its text and its modified mark.
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked.at(1), QStringLiteral("Open the server's version of %1 in another page?").arg(caption));
        QCOMPARE(server.read(QStringLiteral("a.htm")), QByteArray("someone else's"));
        QVERIFY(page->modified());
        QCOMPARE(page->editor()->text(), QStringLiteral("my edit"));
        // The server's version beside it, in a copy of its own, knowing the same file.
        const auto all = main->workspace().pages();
        QCOMPARE(all.size(), 2);
        PageWindow *theirs = all.last();
        QCOMPARE(theirs->editor()->text(), QStringLiteral("someone else's"));
        QCOMPARE(theirs->windowTitle(), caption);
        // Two pages now stand for one server file, so their local copies must differ or saving one
        // would overwrite the other's.
        QVERIFY(theirs->filePath() != page->filePath());
        QVERIFY(pages().originOf(theirs));
    }

    // Before a save stores over a file the server lost, or one it does not describe, the
    // user decides; No keeps the page modified and the server as it was.
    void serverCannotConfirmTheFile_data()
    {
        // With deleted set the file is removed after Edit; otherwise the server is told to
        // withhold what a comparison needs.
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<MsgAnswer>("answer");
        QTest::newRow("deleted since opened, Yes") << true << MsgAnswer::Yes;
        QTest::newRow("deleted since opened, No") << true << MsgAnswer::No;
        QTest::newRow("neither size nor time, No") << false << MsgAnswer::No;
        QTest::newRow("neither size nor time, Yes") << false << MsgAnswer::Yes;
    }
    void serverCannotConfirmTheFile()
    {
        QFETCH(bool, deleted);
        QFETCH(MsgAnswer, answer);
        FtpServerFixture::Options o;
        // All three are switched off together: with any one left, a size or a time could still
        // reach the client. In the deleted rows all three stay available, so the server can tell
        // that the file is gone.
        o.noSize = o.noMdtm = o.noMlsd = !deleted;
        QVERIFY(server.start(RemoteProtocol::Ftp, o));
        QVERIFY(server.write(QStringLiteral("c.htm"), "theirs"));
        server.storeSite();
        PageWindow *page = editViaBrowser(QStringLiteral("c.htm"));
        QVERIFY(page);
        if (deleted)
            QVERIFY(QFile::remove(server.local(QStringLiteral("c.htm"))));
        page->editor()->setText(QStringLiteral("mine"));
        scriptedPrompter().clear();
        // The first answer belongs to the question under test. The No after it declines to open
        // the server's version, which is offered if the file still exists.
        scriptedPrompter().messageAnswers = {answer, MsgAnswer::No};
        save(page);
        const QString caption = server.site() + QStringLiteral(":/c.htm");
        const QStringList asked = scriptedPrompter().messageTexts();
        QVERIFY(!asked.isEmpty());
        // The two cases have their own wording: a lost file is to be stored again, an unconfirmed
        // one to be overwritten.
        QCOMPARE(asked.first(),
                 deleted ? caption + QStringLiteral(" no longer exists on the server.\r\nStore this page there again?")
                         : QStringLiteral("The server does not tell whether ") + caption
                               + QStringLiteral(" was changed since it was opened.\r\nOverwrite it with this page?"));
        QCOMPARE(scriptedPrompter().calls.first().buttons, MsgButtons::YesNo);
        if (answer == MsgAnswer::Yes) {
            QCOMPARE(asked.size(), 1);
            QCOMPARE(server.read(QStringLiteral("c.htm")), QByteArray("mine"));
            QVERIFY(!page->modified());
            QCOMPARE(status(), QStringLiteral("Uploaded :  ") + caption);
            return;
        }
        // Nothing to open from the server when the file is gone.
        QCOMPARE(asked.size(), deleted ? 1 : 2);
        // After No a deleted file must not come back, and an existing one must keep its old bytes.
        QCOMPARE(QFile::exists(server.local(QStringLiteral("c.htm"))), !deleted);
        if (!deleted)
            QCOMPARE(server.read(QStringLiteral("c.htm")), QByteArray("theirs"));
        QVERIFY(page->modified());
        QCOMPARE(status(), QStringLiteral("Not uploaded :  ") + caption);
    }

    // A page whose upload runs stays open, with its copies, and the upload's failure is shown.
    void pageStaysOpenWhileItsUploadRuns()
    {
        FtpServerFixture::Options o;
        o.stallAfter = 1000; // the upload stops moving here and waits
        QVERIFY(server.start(RemoteProtocol::Ftp, o));
        QVERIFY(server.write(QStringLiteral("d.htm"), "small"));
        server.storeSite();
        PageWindow *page = editViaBrowser(QStringLiteral("d.htm"));
        QVERIFY(page);
        // Turns null when the page is deleted, so the timer and the checks can tell whether it is
        // still there.
        const QPointer<PageWindow> guard(page);
        const QString cache = page->filePath();
        const QString caption = server.site() + QStringLiteral(":/d.htm");
        // 28 characters repeated 200 times make 5600, well past the 1000 at which the server
        // stalls.
        page->editor()->setText(QStringLiteral("<p>long enough to stall</p>\n").repeated(200));
        scriptedPrompter().clear();
        // The test finds the upload by its progress panel, so the panel has to appear without the
        // usual wait.
        testServices().transfers.setPanelDelay(0);
        int closes = 0;
        bool cacheDuringUpload = false;
        QTimer closer;
        // Runs from the event loop while save is still waiting below. The first tick that sees the
        // upload panel tries to close the page and notes whether the copy is still there; a later
        // tick cancels the upload, without which save would keep waiting on the stalled server.
        connect(&closer, &QTimer::timeout, this, [&] {
            QProgressDialog *panel = nullptr;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<QProgressDialog *>(w); d && d->isVisible())
                    panel = d;
            // The label is checked as well, so that another progress dialog is neither counted nor
            // cancelled.
            if (!panel || !panel->labelText().startsWith(QStringLiteral("Uploading")) || !guard)
                return;
            // The count rises before close is called, so the attempt is made once. Ticks 1 and 2
            // leave closes at 2, the least that the check below accepts.
            if (closes++ == 0) {
                guard->close();
                cacheDuringUpload = QFile::exists(cache);
                return;
            }
            panel->cancel();
        });
        closer.start(20);
        save(page);
        closer.stop();
        // Put back before the checks, because a failed QVERIFY returns at once and would leave the
        // delay at 0 for later tests.
        testServices().transfers.setPanelDelay(500);
        QVERIFY(closes >= 2);
        QVERIFY(guard);
        QVERIFY(cacheDuringUpload);
        QVERIFY(QFile::exists(cache));
        QVERIFY(page->modified());
        const QStringList asked = scriptedPrompter().messageTexts();
        // One message comes from the refused close and one from the cancelled upload, in that
        // order.
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked.first(),
                 caption + QStringLiteral(" is being stored on the server.\nThe page can be closed when the upload has ended."));
        QCOMPARE(scriptedPrompter().calls.last().title, QStringLiteral("UPLOAD FAILURE"));
        QCOMPARE(asked.last(),
                 QStringLiteral("The page was saved here but could not be stored on the server as ") + caption
                     + QLatin1Char('.'));
        // The text that did not reach the server is kept against a crash too.
        const QDir recovery(RecoveryStore::defaultFolder());
        // The recovery file is written some time after the change, so the test waits up to ten
        // seconds for it.
        QTRY_VERIFY_WITH_TIMEOUT(!recovery.entryList({QStringLiteral("*.page")}, QDir::Files).isEmpty(), 10000);
        // Once the upload has ended the page closes as any other.
        scriptedPrompter().messageAnswers = {MsgAnswer::No};
        // The page is still modified, so closing it asks a question; No lets it go without another
        // save.
        page->close();
        QTRY_VERIFY(!guard);
        QTRY_VERIFY(!QFile::exists(cache));
    }

    // A program killed while a server page is modified: the next start brings the page back
    // linked to its site (Save stores it there, the browser finds it open), and private
    // copies no page holds go.
    void recoveredServerPageStoresBackToItsSite()
    {
        // The window from init has to be gone first, so that the killed process and the new window
        // are the only ones to use the recovery folder, which is emptied for the same reason.
        main.reset();
        QDir(RecoveryStore::defaultFolder()).removeRecursively();
        QVERIFY(server.start(RemoteProtocol::Ftp));
        QVERIFY(server.write(QStringLiteral("r.htm"), "<p>server</p>\r\n"));
        server.storeSite();
        // A leftover copy under another site's folder, held by no page. Startup has to remove both
        // the file and its folder.
        const QString stale = RemoteCache::root() + QStringLiteral("/tester@elsewhere/left.htm");
        QVERIFY(QDir().mkpath(QFileInfo(stale).path()));
        QFile staleFile(stale);
        QVERIFY(staleFile.open(QIODevice::WriteOnly));
        staleFile.close();

        QProcess child;
        // The child is a separate program that opens the page and changes it. It inherits this
        // process's environment, and with it the same cache folder.
        child.start(QStringLiteral(RECOVERY_CHILD), {QStringLiteral("/r.htm"), QStringLiteral("server")});
        QVERIFY(child.waitForStarted());
        QVERIFY2(child.waitForReadyRead(60000), child.readAllStandardError().constData());
        // The kill must wait for this line, or it could hit the child before the page was modified
        // and kept. SIGKILL cannot be caught, so no closing code runs in the child.
        QCOMPARE(child.readLine().trimmed(), QByteArray("ready"));
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(30000));

        scriptedPrompter().clear();
        main = std::make_unique<ProgramWindow>(testServices());
        main->workspace().setTempPath(QStringLiteral("/tmp/"));
        main->show();
        // Startup brings the page back; the test itself opens nothing.
        main->startup(QString());
        QCOMPARE(main->workspace().pages().size(), 1);
        PageWindow *page = main->workspace().pages().first();
        const QString caption = server.site() + QStringLiteral(":/r.htm");
        QCOMPARE(page->windowTitle(), caption);
        QVERIFY(page->modified());
        QCOMPARE(page->editor()->text(), QStringLiteral("typed before the kill <p>server</p>\n"));
        // The caption alone could be restored text, so the link to the site is checked separately.
        QVERIFY(pages().originOf(page));
        QVERIFY(QFile::exists(page->filePath()));
        QVERIFY(!QFile::exists(stale));
        QVERIFY(!QFileInfo::exists(QFileInfo(stale).path()));

        // Edit in the browser finds the page open: no second, unlinked page.
        QVERIFY(!editViaBrowser(QStringLiteral("r.htm")));
        QCOMPARE(main->workspace().pages().size(), 1);
        QCOMPARE(main->workspace().activePage(), page);

        scriptedPrompter().clear();
        save(page);
        // No question is asked, so the restored page still matches the server's file as it was
        // when the killed process opened it.
        QVERIFY2(scriptedPrompter().calls.isEmpty(), qPrintable(scriptedPrompter().messageTexts().join('|')));
        QCOMPARE(server.read(QStringLiteral("r.htm")), QByteArray("typed before the kill <p>server</p>\r\n"));
        QCOMPARE(status(), QStringLiteral("Uploaded :  ") + caption);
        QVERIFY(!page->modified());
    }

    // The server gone when saving: the page keeps its changes and the box says why.
    void failedUploadLeavesThePageModified()
    {
        QVERIFY(server.start(RemoteProtocol::Ftp));
        QVERIFY(server.write(QStringLiteral("b.htm"), "old"));
        server.storeSite();
        PageWindow *page = editViaBrowser(QStringLiteral("b.htm"));
        QVERIFY(page);
        const QString site = server.site();
        // Stopped after Edit, so the private copy exists and the upload is the step that fails.
        server.stop();
        page->editor()->setText(QStringLiteral("kept"));
        scriptedPrompter().clear();
        save(page);
        // A single message: with the server out of reach there is no question about overwriting,
        // just the failure.
        QCOMPARE(scriptedPrompter().calls.size(), 1);
        const auto &c = scriptedPrompter().calls.first();
        QCOMPARE(c.title, QStringLiteral("UPLOAD FAILURE"));
        QCOMPARE(c.text, QStringLiteral("The page was saved here but could not be stored on the server as ") + site + QStringLiteral(":/b.htm."));
        QVERIFY(!c.detail.isEmpty());
        QVERIFY(page->modified());
        QCOMPARE(status(), QStringLiteral("Not uploaded :  ") + site + QStringLiteral(":/b.htm"));
        // Saved locally all the same.
        QFile f(page->filePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("kept"));
    }
};

PELMORA_TEST_MAIN(TestRemoteEdit)
#include "tst_remote_edit.moc"
