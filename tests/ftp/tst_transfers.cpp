/*
 * Runs real transfers between a site browser window and an FTP server fixture and checks what the
 * user meets meanwhile: typing, cancelling, closing the program. A test triggers a command whose
 * call returns only when the transfer has ended, so whatever must happen during it is done by a 5
 * ms QTimer that fires inside that call. The timer's lambda looks for the progress panel, acts
 * once and leaves what it saw in locals, which the test checks afterwards. Questions and messages
 * go to the scripted prompter, so the answers have to be set before the command is triggered.
 */
#include "core/common/Services.h"
#include "FtpServerFixture.h"
#include "core/files/EditorSettings.h"
#include "SiteTestSupport.h"
#include "app/ProgramWindow.h"
#include "core/files/AppSettings.h"
#include "core/ftp/Scrambler.h"
#include "core/ftp/SiteList.h"
#include "files/FileCommands.h"
#include "core/common/TransferActivity.h"
#include "ftp/FtpProgressDialog.h"
#include "core/transfer/TransferEngine.h"
#include "ftp/RemoteBrowserWindow.h"
#include "ftp/SiteCommands.h"
#include "shell/PageEditor.h"
#include "shell/PageWindow.h"
#include "shell/Workspace.h"
#include "support/Controls.h"
#include "support/ScriptedPrompter.h"
#include "support/TestMain.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace {
SiteList &siteList()
{
    return testServices().sites;
}
} // namespace


namespace {
// 200 * 1,048,576 = 209,715,200 bytes, so that the 5 ms timers get their ticks while the transfer
// is still under way.
constexpr qint64 bigSize = 200LL << 20;
}

// The server with its big.bin and the local folder last for the whole run; only the window is new
// for each test. What one test saves is still there for the next, so each uses a file name or
// subfolder of its own.
class TestTransfers : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramWindow> main;
    std::unique_ptr<FtpServerFixture> server;
    QTemporaryDir local;

    // Returns null when no window opens or it has no connection, so callers verify the result
    // first. Index 0 is meant to be the site just stored, which is why init() removes the site
    // sections an earlier test left in the settings.
    RemoteBrowserWindow *openBrowser()
    {
        siteList().storeNewSite(server->hostPort(), server->user(), server->password(), true, scrambleKey(testServices().settings));
        RemoteBrowserWindow *b = main->siteCommands()->openBrowser(0);
        return b && !b->notConnected() ? b : nullptr;
    }
    // Hidden files are listed too, so a temporary file under a dot name would also count as a
    // leftover.
    static QStringList filesIn(const QString &dir)
    {
        return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private slots:
    void initTestCase()
    {
        // With no delay the panel is there early in a transfer; the timers do nothing until they
        // find it.
        testServices().transfers.setPanelDelay(0);
        server = std::make_unique<FtpServerFixture>();
        QVERIFY(server->start());
        QFile big(server->pathOf(QStringLiteral("big.bin")));
        QVERIFY(big.open(QIODevice::WriteOnly));
        // Sets the length without the test having to write 200 MB itself.
        QVERIFY(big.resize(bigSize));
    }
    void init()
    {
        main = freshSiteTestWindow(QPoint(40, 40));
        QVERIFY(main);
        for (const QString &s : SiteList::detailSections)
            testAppSettings().remove(s);
    }
    void cleanup()
    {
        // A test that closed the program may have no browser left, hence the null check.
        if (RemoteBrowserWindow *b = main->siteCommands()->browser())
            b->closeBrowser();
        main.reset();
    }
    void cleanupTestCase() { server.reset(); }

    // While a long download runs the panel is not modal: keys typed into a page arrive
    // at once, and the command's message comes only when the file is whole.
    void pagesTakeKeysDuringADownload()
    {
        PageWindow *page = main->fileCommands()->newDocument();
        // Starting from an empty page lets the whole text be compared with "hi" later.
        page->editor()->setText(QString());
        RemoteBrowserWindow *b = openBrowser();
        QVERIFY(b);
        control<RemoteFileList>(b, "lstRemoteFiles")->setCurrentItem(control<RemoteFileList>(b, "lstRemoteFiles")->findItems(QStringLiteral("big.bin"), Qt::MatchExactly).value(0));
        QVERIFY(control<RemoteFileList>(b, "lstRemoteFiles")->currentItem());
        const QString target = local.filePath(QStringLiteral("big.bin"));
        scriptedPrompter().fileAnswers = {target};
        qint64 sizeAtMessage = -1;
        // A later call overwrites the value, so what remains is the file's size at the last call,
        // the completion message.
        scriptedPrompter().onCall = [&](const ScriptedPrompter::Call &) { sizeAtMessage = QFileInfo(target).size(); };
        page->editor()->setFocus();
        QString typedDuring;
        // Starts as true so that a panel that never appears fails the test.
        bool panelWasModal = true;
        QTimer typist;
        connect(&typist, &QTimer::timeout, this, [&] {
            QProgressDialog *panel = b->progress().dialog();
            if (!panel || !typedDuring.isEmpty())
                return;
            panelWasModal = panel->isModal();
            // Through the window system, as a person's keys come: a modal window would stop them.
            QTest::keyClick(main->windowHandle(), Qt::Key_H);
            QTest::keyClick(main->windowHandle(), Qt::Key_I);
            // Read here, still inside the download, to show that the keys did not wait for its
            // end.
            typedDuring = page->editor()->text();
        });
        typist.start(5);
        control<QAction>(b, "mnuRClist_2")->trigger();
        typist.stop();
        // The lambda refers to locals of this test, so it must be gone before they are.
        scriptedPrompter().onCall = nullptr;
        QVERIFY(!panelWasModal);
        QCOMPARE(typedDuring, QStringLiteral("hi"));
        QCOMPARE(scriptedPrompter().messageTexts(), QStringList{QStringLiteral("Download of big.bin is complete.")});
        QCOMPARE(sizeAtMessage, bigSize);
        QVERIFY(b->isEnabled());
    }

    void cancelLeavesNoPartialFile_data()
    {
        QTest::addColumn<bool>("upload");
        QTest::newRow("download") << false;
        QTest::newRow("upload") << true;
    }
    // Cancel in the panel: nothing half-written on either side.
    void cancelLeavesNoPartialFile()
    {
        QFETCH(bool, upload);
        // An empty folder, because the root already holds big.bin. The server serves both rows, so
        // on the second one the folder exists and the call must still succeed.
        QVERIFY(server->makeDir(QStringLiteral("in")));
        RemoteBrowserWindow *b = openBrowser();
        QVERIFY(b);
        const QString folder = local.filePath(upload ? QStringLiteral("up") : QStringLiteral("down"));
        QVERIFY(QDir().mkpath(folder));
        int presses = 0;
        QTimer canceller;
        connect(&canceller, &QTimer::timeout, this, [&] {
            QProgressDialog *panel = b->progress().dialog();
            if (!panel || !panel->labelText().startsWith(upload ? "Uploading" : "Downloading"))
                return;
            // Well inside the transfer: a Cancel as the last bytes arrive may rightly come too late.
            const QString count = panel->labelText().section(QLatin1Char('\n'), 1).section(QLatin1Char(' '), 0, 0);
            const qint64 done = QLocale().toLongLong(count);
            const bool started = done > 0 && done < bigSize / 2;
            if (panel && presses == 0 && started) {
                // The count also keeps later ticks from cancelling again while the command winds
                // down.
                ++presses;
                panel->cancel();
            }
        });
        // The big transfer's own panel once bytes flow, not the one of a listing or a lookup.
        canceller.start(5);
        if (upload) {
            const QString source = folder + QStringLiteral("/big.htm");
            QVERIFY(QFile::copy(server->pathOf(QStringLiteral("big.bin")), source));
            PageWindow *page = main->fileCommands()->openPath(source);
            QVERIFY(page);
            control<RemoteFileList>(b, "lstRemoteFiles")->setCurrentItem(control<RemoteFileList>(b, "lstRemoteFiles")->findItems(QStringLiteral("in/"), Qt::MatchExactly).value(0));
            // The upload goes to the directory the browser shows, so the folder has to be entered
            // first.
            b->openEntry();
            QCOMPARE(b->currentDir(), QStringLiteral("/in"));
            control<QPushButton>(b, "cmdUp")->click();
        } else {
            control<RemoteFileList>(b, "lstRemoteFiles")->setCurrentItem(control<RemoteFileList>(b, "lstRemoteFiles")->findItems(QStringLiteral("big.bin"), Qt::MatchExactly).value(0));
            scriptedPrompter().fileAnswers = {folder + QStringLiteral("/big.bin")};
            control<QAction>(b, "mnuRClist_2")->trigger();
        }
        canceller.stop();
        // With no press the transfer would have run to its end and the checks below would say
        // nothing about cancelling.
        QCOMPARE(presses, 1);
        QVERIFY(!scriptedPrompter().messageTexts().isEmpty());
        QVERIFY(scriptedPrompter().messageTexts().last().contains(QStringLiteral("fail"), Qt::CaseInsensitive)
                || scriptedPrompter().messageTexts().last().startsWith(QStringLiteral("Unable")));
        if (upload) {
            // Retried, as the server may still be removing the file when the command returns. The
            // local folder is checked at once, and for an upload the source must still be in it.
            QTRY_COMPARE(filesIn(server->pathOf(QStringLiteral("in"))), QStringList());
            QCOMPARE(filesIn(folder), QStringList{QStringLiteral("big.htm")});
        } else {
            QCOMPARE(filesIn(folder), QStringList());
        }
    }

    // Closing the program while a transfer runs asks first; Yes cancels it and closes
    // once it has ended.
    void closingDuringATransferAsks()
    {
        RemoteBrowserWindow *b = openBrowser();
        QVERIFY(b);
        control<RemoteFileList>(b, "lstRemoteFiles")->setCurrentItem(control<RemoteFileList>(b, "lstRemoteFiles")->findItems(QStringLiteral("big.bin"), Qt::MatchExactly).value(0));
        scriptedPrompter().fileAnswers = {local.filePath(QStringLiteral("closing.bin"))};
        scriptedPrompter().messageAnswers = {MsgAnswer::Yes};
        bool asked = false;
        QTimer closer;
        connect(&closer, &QTimer::timeout, this, [&] {
            if (b->progress().dialog() && !asked) {
                // Set before close(), so that a tick arriving while the question is handled does
                // not ask again.
                asked = true;
                main->close();
                // The Yes only cancels the transfer at this point: the command's call is still
                // running beneath this tick, so the window has to outlive it.
                QVERIFY(main->isVisible());
            }
        });
        closer.start(5);
        control<QAction>(b, "mnuRClist_2")->trigger();
        closer.stop();
        QVERIFY(asked);
        // Only the first message is compared, because the cancelled command may report its failure
        // after it.
        QCOMPARE(scriptedPrompter().messageTexts().first(),
                 QStringLiteral("A transfer is still running.\r\nCancel it and close the program?"));
        QVERIFY(!QFile::exists(local.filePath(QStringLiteral("closing.bin"))));
        QTRY_VERIFY(!main->isVisible());
        // Asked once: the queue, idle, has nothing to ask about.
        for (const QString &text : scriptedPrompter().messageTexts().mid(1))
            QVERIFY2(!text.contains(QStringLiteral("close the program")), qPrintable(text));
        QTRY_VERIFY(!main->isVisible());
    }

    // Both a one-file command and the queue running: one question, in the queue's words; Yes
    // cancels both and the program closes once the command's call has ended.
    void closingDuringBothAsksOnce()
    {
        FtpServerFixture::Options o;
        // The queued file has 256 KB, so a stall after 16 KB leaves its job unfinished until it is
        // cancelled. The big download uses the shared server and keeps flowing.
        o.stallAfter = 16 * 1024;
        FtpServerFixture stalling(o);
        QVERIFY2(stalling.start(), qPrintable(stalling.errorString()));
        QFile queued(local.filePath(QStringLiteral("queued.bin")));
        QVERIFY(queued.open(QIODevice::WriteOnly) && queued.write(QByteArray(256 * 1024, 'q')) == 256 * 1024);
        queued.close();
        TransferEngine &engine = main->workspace().transfers();
        TransferSite site;
        site.login = {stalling.hostPort(), stalling.user(), stalling.password(), {}};
        engine.upload(site, {queued.fileName()}, QStringLiteral("/"));

        RemoteBrowserWindow *b = openBrowser();
        QVERIFY(b);
        control<RemoteFileList>(b, "lstRemoteFiles")->setCurrentItem(control<RemoteFileList>(b, "lstRemoteFiles")->findItems(QStringLiteral("big.bin"), Qt::MatchExactly).value(0));
        // Drops what was recorded so far, so that the first message below is the question about
        // closing.
        scriptedPrompter().clear();
        scriptedPrompter().fileAnswers = {local.filePath(QStringLiteral("both.bin"))};
        scriptedPrompter().messageAnswers = {MsgAnswer::Yes};
        bool asked = false;
        QTimer closer;
        connect(&closer, &QTimer::timeout, this, [&] {
            if (b->progress().dialog() && !asked) {
                asked = true;
                main->close();
                QVERIFY(main->isVisible());
            }
        });
        closer.start(5);
        control<QAction>(b, "mnuRClist_2")->trigger();
        closer.stop();
        QVERIFY(asked);
        QTRY_VERIFY(!main->isVisible());
        // Two transfers run but the text says 1: the count covers the queue's job, not the
        // command's download.
        QCOMPARE(scriptedPrompter().messageTexts().first(),
                 QStringLiteral("1 transfer is still queued or running.\r\nCancel them and close the program?"));
        // The command's failure may be told; no second question about closing is asked.
        for (const QString &text : scriptedPrompter().messageTexts().mid(1))
            QVERIFY2(!text.contains(QStringLiteral("close the program")), qPrintable(text));
        QVERIFY(!QFile::exists(local.filePath(QStringLiteral("both.bin"))));
        // The stalling server ends with this function, before cleanup() destroys the window, so
        // the queue must have let go of it by now.
        QTRY_COMPARE(engine.unfinishedCount(), 0);
    }
};

PELMORA_TEST_MAIN(TestTransfers)
#include "tst_transfers.moc"
