/*
 * Drives the compare-and-sync feature end to end against servers run by the tests, and judges
 * results by the bytes on both sides instead of by what the program reports. Most window tests go
 * through SyncFixture: set up a server, a local folder and a window, compare to get a preview,
 * press a button in it, then compare again. One test builds its comparison by hand and needs no
 * server. The dropped-connection and killed-process tests work below the window, with SiteSync,
 * SyncRecord and either SyncRun or a child process, and check the stored record against hashes of
 * what really arrived. User questions are answered by the shared scripted prompter, so answers
 * must be queued before the click that asks.
 */
#include "AnyServerFixture.h"
#include "FtpServerFixture.h"
#include "SiteTestSupport.h"

#include "core/ftp/Keyring.h"
#include "core/ftp/Scrambler.h"
#include "core/ftp/SiteList.h"
#include "core/transfer/SiteSync.h"
#include "core/transfer/SyncRun.h"
#include "core/transfer/TransferEngine.h"
#include "ftp/SitePanel.h"
#include "ftp/SitePanelCommands.h"
#include "ftp/SyncCommands.h"
#include "ftp/SyncPreviewDialog.h"
#include "core/ftp/RemoteTreeModel.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QProcess>
#include <QProgressDialog>
#include <QTimer>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <csignal>

namespace {

// Creates the missing parent folders first, so callers can name nested paths freely. A failed open
// or a short write gives false, and an existing file is replaced as a whole.
bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// An unreadable file gives a marker instead of an empty array, so that a missing file cannot pass
// for one that arrived empty.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Each listed file's state as the preview shows it, and whether it is ticked.
QMap<QString, QPair<QString, bool>> rows(SyncPreviewDialog &preview)
{
    // The map sorts by path, so callers can compare keys() with a sorted list whatever order the
    // tree shows.
    QMap<QString, QPair<QString, bool>> result;
    auto *list = preview.findChild<QTreeWidget *>(QStringLiteral("syncList"));
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = list->topLevelItem(i);
        result.insert(row->text(0), {row->text(1), row->checkState(0) == Qt::Checked});
    }
    return result;
}

// Answers host questions for the tests that drive sessions and clients directly, with no window to
// ask in. Sessions, engines and clients are given a pointer to it, so it is declared ahead of them
// and destroyed after them.
class TrustAllHosts : public HostTrust
{
public:
    bool trustNewHost(const QString &) override { return true; }
    void refusedChangedHost(const QString &) override {}
    std::optional<QString> keyPassphrase(const QString &) override { return std::nullopt; }
};

} // namespace

class TestSyncCommands : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls a slot ending in _data before the test of the same name to fill its table, and
    // then runs that test once for each row.
    void syncMovesExactlyWhatChanged_data();
    void syncMovesExactlyWhatChanged();
    void previewShowsTotalsAndLetsTheUserChoose();
    void sitePanelComparesItsSite();
    void loginWaitsWithACancel();
    void cancelledSyncShowsOnlyWhatIsLeft();
    void droppedConnectionsLeaveARecordTrueOfWhatArrived();
    void killedSyncLeavesARecordTrueOfWhatArrived_data();
    void killedSyncLeavesARecordTrueOfWhatArrived();
};

// Holds one server, one local folder and one window for the length of a test. Nothing but setUp()
// may be called until setUp() has returned true, because the window pointer is null before that.
class SyncFixture
{
public:
    bool setUp(RemoteProtocol protocol)
    {
        if (!server.start(protocol))
            return false;
        QDir().mkpath(server.local(QStringLiteral("site")));
        SiteList::SiteDetails details;
        details.startFolder = QStringLiteral("site");
        details.localFolder = local.path();
        window = freshSiteTestWindow(QPoint(0, 0));
        // The lambda runs for prompts of any kind and reacts to the word in the text. Yes is put
        // at the front of the queue, ahead of answers a test has queued for its own questions.
        server.storeSite(details);
        // The test's own server's certificate is trusted when asked about.
        scriptedPrompter().onCall = [](const ScriptedPrompter::Call &call) {
            if (call.text.contains(QLatin1String("certificate")))
                scriptedPrompter().messageAnswers.prepend(MsgAnswer::Yes);
        };
        return window != nullptr;
    }
    // The prompter is shared and outlives the fixture; a hook left behind would go on answering
    // certificate questions in later tests.
    ~SyncFixture() { scriptedPrompter().onCall = nullptr; }

    SyncCommands &sync() { return *window->syncCommands(); }

    // Compares; the preview it opens, or null (a failed compare fails the test).
    SyncPreviewDialog *compare()
    {
        // The spy is connected before the compare starts, so that the signal cannot be missed.
        QSignalSpy done(&sync(), &SyncCommands::compareFinished);
        sync().compareSite(0);
        // The order of the two conditions matters: after a timeout the spy is empty, and first()
        // must not be called on it. The signal's first argument tells whether the compare
        // succeeded.
        if (!done.wait(60000) || !done.first().first().toBool()) {
            QTest::qFail("the compare did not finish", __FILE__, __LINE__);
            return nullptr;
        }
        // Null here means the compare succeeded and found no difference. A failed compare also
        // returns null, but has already marked the test as failed, so a caller that expects null
        // is not fooled by it.
        return sync().preview();
    }
    // Presses a preview button and waits for the transfers it queued.
    bool press(SyncPreviewDialog &preview, const char *button)
    {
        QSignalSpy finished(&sync(), &SyncCommands::syncFinished);
        preview.findChild<QPushButton *>(QString::fromLatin1(button))->click();
        // A sync can end inside click() itself. wait() notices just the signals that come after it
        // is called, so the count is looked at first; otherwise such a sync would cost a minute
        // and return false.
        return finished.count() > 0 || finished.wait(60000);
    }
    QString here(const QString &rel) const { return local.filePath(rel); }
    QString there(const QString &rel) const { return server.local(QStringLiteral("site/") + rel); }

    // Members are destroyed in reverse order: the window goes first, while the folder and the
    // server it works with still exist.
    AnyServer server;
    QTemporaryDir local;
    std::unique_ptr<ProgramWindow> window;
};

void TestSyncCommands::syncMovesExactlyWhatChanged_data()
{
    addEveryProtocol();
}

// A first sync sends everything; after edits on both sides the compare sorts each file by the
// record, the defaults move exactly the one-sided changes, a conflict is never overwritten
// unticked, and a deletion happens only when ticked and confirmed.
void TestSyncCommands::syncMovesExactlyWhatChanged()
{
    // Read by column name from the table that the _data slot filled.
    QFETCH(RemoteProtocol, protocol);
    SyncFixture f;
    QVERIFY(f.setUp(protocol));
    const QStringList files{QStringLiteral("index.html"), QStringLiteral("css/site.css"), QStringLiteral("js/app.js"),
                            QStringLiteral("old.txt"), QStringLiteral("deep/er/page.html")};
    // The content carries the path, so a file sent to the wrong place is noticed. The nested paths
    // also make the sync create folders on the server, two levels deep for deep/er.
    for (const QString &rel : files)
        QVERIFY(writeFile(f.here(rel), "first " + rel.toUtf8()));
    QVERIFY(writeFile(f.here(QStringLiteral(".git/config")), "excluded"));

    SyncPreviewDialog *preview = f.compare();
    QVERIFY(preview);
    auto shown = rows(*preview);
    // Five files were listed but six written: the equal count proves that .git/config was left out
    // of the preview.
    QCOMPARE(shown.size(), files.size());
    for (const QString &rel : files)
        QCOMPARE(shown.value(rel), qMakePair(SyncCompare::stateText(SyncState::NewHere), true));
    QVERIFY(f.press(*preview, "syncUploadChanges"));
    for (const QString &rel : files)
        QCOMPARE(readFile(f.there(rel)), "first " + rel.toUtf8());
    QVERIFY(!QFileInfo::exists(f.there(QStringLiteral(".git/config"))));

    // Nothing differs once everything arrived and was recorded: a plain answer, no empty preview.
    scriptedPrompter().clear();
    // compare() returning null is the expected result here, since there is nothing to preview.
    QVERIFY(!f.compare());
    const QString same = QStringLiteral("The site and %1 hold the same files.").arg(f.server.site());
    QVERIFY(scriptedPrompter().messages().contains(qMakePair(QStringLiteral("Compare With Server"), same)));
    QCOMPARE(scriptedPrompter().calls.last().icon, MsgIcon::Information);
    QCOMPARE(f.window->findChild<QLabel *>(QStringLiteral("lblResults"))->text(), same);

    // Both the old "first index.html" and the new text are 16 bytes long, so a compare by size
    // alone would miss this edit.
    QVERIFY(writeFile(f.here(QStringLiteral("index.html")), "FIRST index.html"));                 // same size, here
    QVERIFY(writeFile(f.there(QStringLiteral("css/site.css")), "changed on the server, longer")); // there
    // The record holds "first js/app.js", and now neither side matches it. That makes the file a
    // conflict, while index.html and css/site.css each still match the record on one side.
    QVERIFY(writeFile(f.here(QStringLiteral("js/app.js")), "mine"));                              // both
    QVERIFY(writeFile(f.there(QStringLiteral("js/app.js")), "theirs, kept"));
    // The record still knows old.txt and the server copy is untouched, so it counts as deleted
    // here. new.html below is not in the record, so it counts as new on the server.
    QVERIFY(QFile::remove(f.here(QStringLiteral("old.txt"))));                                    // gone here
    QVERIFY(writeFile(f.there(QStringLiteral("new.html")), "new on the server"));

    preview = f.compare();
    QVERIFY(preview);
    shown = rows(*preview);
    const QMap<QString, QPair<QString, bool>> expected{
        {QStringLiteral("index.html"), {SyncCompare::stateText(SyncState::ChangedHere), true}},
        {QStringLiteral("css/site.css"), {SyncCompare::stateText(SyncState::ChangedOnServer), true}},
        {QStringLiteral("js/app.js"), {SyncCompare::stateText(SyncState::Conflict), false}},
        {QStringLiteral("old.txt"), {SyncCompare::stateText(SyncState::DeletedHere), false}},
        {QStringLiteral("new.html"), {SyncCompare::stateText(SyncState::NewOnServer), true}},
    };
    // Comparing the whole map also catches a row too many or too few.
    QCOMPARE(shown, expected);
    QVERIFY(f.press(*preview, "syncApplySelected"));
    // The three are index.html sent up, and css/site.css and new.html brought down. The unticked
    // conflict and deletion are not counted.
    QCOMPARE(f.window->findChild<QLabel *>(QStringLiteral("lblResults"))->text(),
             f.server.site() + QStringLiteral(": 3 files synchronized."));
    QCOMPARE(readFile(f.there(QStringLiteral("index.html"))), QByteArray("FIRST index.html"));
    QCOMPARE(readFile(f.here(QStringLiteral("css/site.css"))), QByteArray("changed on the server, longer"));
    QCOMPARE(readFile(f.here(QStringLiteral("new.html"))), QByteArray("new on the server"));
    QCOMPARE(readFile(f.there(QStringLiteral("js/app.js"))), QByteArray("theirs, kept"));
    QCOMPARE(readFile(f.here(QStringLiteral("js/app.js"))), QByteArray("mine"));
    QVERIFY(QFileInfo::exists(f.there(QStringLiteral("old.txt"))));

    // What is left is what only the user can decide; a deletion is asked once more, with the count.
    preview = f.compare();
    QVERIFY(preview);
    shown = rows(*preview);
    QCOMPARE(shown.keys(), (QStringList{QStringLiteral("js/app.js"), QStringLiteral("old.txt")}));
    auto *list = preview->findChild<QTreeWidget *>(QStringLiteral("syncList"));
    // Row 1 is old.txt as long as the tree lists its files by path. The check above goes through a
    // sorted map, so it does not prove that order.
    list->topLevelItem(1)->setCheckState(0, Qt::Checked);
    scriptedPrompter().clear();
    scriptedPrompter().messageAnswers = {MsgAnswer::No};
    // Clicked directly instead of through press(), which waits for a sync to finish; the No
    // answered here is expected to start none.
    preview->findChild<QPushButton *>(QStringLiteral("syncApplySelected"))->click();
    QCOMPARE(scriptedPrompter().messageTexts(),
             QStringList{QStringLiteral("Delete 1 file on the server?")});
    QCOMPARE(scriptedPrompter().calls.first().buttons, MsgButtons::YesNoEscapeCancels);
    QVERIFY(QFileInfo::exists(f.there(QStringLiteral("old.txt"))));
    scriptedPrompter().messageAnswers = {MsgAnswer::Yes};
    // The same preview is used again: after a No it must still be open with old.txt ticked, or
    // this second press would have nothing to delete.
    QVERIFY(f.press(*preview, "syncApplySelected"));
    QVERIFY(!QFileInfo::exists(f.there(QStringLiteral("old.txt"))));
    QCOMPARE(f.window->findChild<QLabel *>(QStringLiteral("lblResults"))->text(),
             f.server.site() + QStringLiteral(": 1 file synchronized."));

    preview = f.compare();
    QVERIFY(preview);
    // old.txt must be gone from the record as well as from both sides, or it would show up here
    // again.
    QCOMPARE(rows(*preview).keys(), QStringList{QStringLiteral("js/app.js")});
    QCOMPARE(f.window->findChild<QLabel *>(QStringLiteral("lblResults"))->text(),
             QStringLiteral("1 file differs from %1.").arg(f.server.site()));
}

// A server that takes the connection and says nothing: the login waits in a window with a
// Cancel, and a Cancel is no failure to report.
void TestSyncCommands::loginWaitsWithACancel()
{
    FtpServerFixture::Options o;
    o.silent = true;
    FtpServerFixture silent(o);
    QVERIFY(silent.start());
    QTemporaryDir local;
    std::unique_ptr<ProgramWindow> window = freshSiteTestWindow(QPoint(0, 0));
    QVERIFY(window);
    {
        // The site is stored through a list of the test's own that uses the same store and key as
        // the program. It is the site that compareSite(0) means below.
        const Keyring keyring;
        SiteList sites(testServices().store, keyring);
        SiteList::SiteDetails d;
        d.localFolder = local.path();
        sites.storeNewSite(silent.hostPort(), silent.user(), QString(), false, scrambleKey(testServices().settings), d);
    }
    int presses = 0;
    {
        // The canceller must exist before the compare starts. No event loop is run after
        // compareSite(), so the press has to land while that call is still waiting for the login.
        ConnectingCanceller user;
        window->syncCommands()->compareSite(0);
        presses = user.presses();
    }
    // At least one press proves that the waiting window was there. Without this, the checks below
    // would also pass for a compare that never tried to log in.
    QVERIFY(presses >= 1);
    QCOMPARE(scriptedPrompter().calls.size(), 0);
    QVERIFY(!window->syncCommands()->preview());
    QVERIFY(!window->syncCommands()->isComparing());
}

// The site panel's Compare, and the menu command while the panel has a site, compare that site.
void TestSyncCommands::sitePanelComparesItsSite()
{
    SyncFixture f;
    QVERIFY(f.setUp(RemoteProtocol::Ftp));
    QVERIFY(writeFile(f.here(QStringLiteral("index.html")), "page"));
    SitePanelCommands &panel = *f.window->findChild<SitePanelCommands *>();
    panel.loadSites();
    panel.chooseSite(0);
    // One spy serves both compares of this test. Each wait() returns on the next signal, so the
    // one left from the first compare does not satisfy the second.
    QSignalSpy done(&f.sync(), &SyncCommands::compareFinished);
    panel.panel()->findChild<QPushButton *>(QStringLiteral("cmdSitePanelCompare"))->click();
    QVERIFY(done.wait(60000));
    QVERIFY(f.sync().preview());
    QCOMPARE(rows(*f.sync().preview()).keys(), QStringList{QStringLiteral("index.html")});
    // What the sync sent shows in the panel's server tree once it is over.
    panel.panel()->show();
    // Waits for the panel's own connection before anything is sent, as connecting goes on in the
    // background.
    QTRY_VERIFY(panel.isConnected());
    QVERIFY(f.press(*f.sync().preview(), "syncUploadChanges"));
    // Polled, because press() returns when the sync is over, and the panel's new listing may come
    // later.
    QTRY_COMPARE(panel.panel()->remoteModel().namesIn({}), QStringList{QStringLiteral("index.html")});
    // Everything sent: the menu's compare of the panel's site says so (no empty preview).
    scriptedPrompter().clear();
    f.window->action(QStringLiteral("mnuUploadCompare"))->trigger();
    QVERIFY(done.wait(60000));
    QVERIFY(!f.sync().preview());
    QVERIFY(scriptedPrompter().messageTexts().contains(
        QStringLiteral("The site and %1 hold the same files.").arg(f.server.site())));
}

void TestSyncCommands::previewShowsTotalsAndLetsTheUserChoose()
{
    SyncComparison c;
    // A negative size stands for "no copy on this side": the stamp is left unset, as for b.css,
    // which exists just on the server.
    const auto item = [](const char *path, SyncState state, SyncDirection d, bool checked, qint64 here, qint64 there) {
        SyncItem i;
        i.path = QString::fromLatin1(path);
        i.state = state;
        i.direction = d;
        i.checkedByDefault = checked;
        if (here >= 0)
            i.local = LocalFileStamp{i.path, here, 0};
        if (there >= 0)
            i.remote = RemoteFileStamp{i.path, there, {}};
        return i;
    };
    c.items = {item("a.html", SyncState::ChangedHere, SyncDirection::Upload, true, 1000, 900),
               item("b.css", SyncState::NewOnServer, SyncDirection::Download, true, -1, 250),
               item("c.js", SyncState::Conflict, SyncDirection::None, false, 10, 20),
               item("d.png", SyncState::Same, SyncDirection::None, false, 5, 5)};
    SyncPreviewDialog preview(QStringLiteral("example.org"), c, nullptr);
    QCOMPARE(preview.windowTitle(), QStringLiteral("Compare With Server - example.org"));
    QCOMPARE(rows(preview).size(), 3); // the same file is not a difference
    // Totals count the ticked rows with the size of the copy that will travel: a.html is 1,000
    // bytes here, not the 900 there. The unticked conflict adds nothing.
    QCOMPARE(preview.totalsText(),
             QStringLiteral("To upload: 1 file (1,000 bytes). To download: 1 file (250 bytes). To delete: 0 files."));
    // The first flag asks for uploads and the second for downloads: a.html alone, then b.css
    // alone.
    QCOMPARE(preview.chosen(true, false).size(), 1);
    QCOMPARE(preview.chosen(false, true).size(), 1);

    // A conflict goes nowhere until the user says which copy wins.
    auto *list = preview.findChild<QTreeWidget *>(QStringLiteral("syncList"));
    list->topLevelItem(2)->setCheckState(0, Qt::Checked);
    // Still two, a.html and b.css: the conflict is ticked now but has no direction yet.
    QCOMPARE(preview.chosen(true, true).size(), 2);
    list->setCurrentItem(list->topLevelItem(2));
    list->topLevelItem(2)->setSelected(true);
    preview.findChild<QPushButton *>(QStringLiteral("syncUseServer"))->click();
    QCOMPARE(list->topLevelItem(2)->text(2), QStringLiteral("Download"));
    QCOMPARE(preview.chosen(false, true).size(), 2);
    // The conflict now adds its server size to the downloads: 250 + 20 = 270 bytes.
    QCOMPARE(preview.totalsText(),
             QStringLiteral("To upload: 1 file (1,000 bytes). To download: 2 files (270 bytes). To delete: 0 files."));
    QSignalSpy applied(&preview, &SyncPreviewDialog::applyRequested);
    preview.findChild<QPushButton *>(QStringLiteral("syncDownloadChanges"))->click();
    QCOMPARE(applied.count(), 1);
    // The signal carries the items to act on: b.css and c.js. a.html is ticked too, but it is an
    // upload and this button leaves it out.
    QCOMPARE(applied.first().first().value<QList<SyncItem>>().size(), 2);
}

// Cancel All in the middle of a sync: the next compare offers exactly the files that did not
// arrive, and nothing that did.
void TestSyncCommands::cancelledSyncShowsOnlyWhatIsLeft()
{
    SyncFixture f;
    QVERIFY(f.setUp(RemoteProtocol::Ftp));
    const int files = 30;
    for (int i = 0; i < files; ++i)
        QVERIFY(writeFile(f.here(QStringLiteral("p%1.html").arg(i)), QByteArray(40 * 1024, char('a' + i % 26))));
    SyncPreviewDialog *preview = f.compare();
    QVERIFY(preview);
    TransferEngine &engine = f.window->workspace().transfers();
    int finished = 0;
    // The lambda refers to locals of this function, while its context object, the test class,
    // outlives them. The connection is therefore cut by hand once the sync is over.
    QMetaObject::Connection stop = connect(&engine, &TransferEngine::jobFinished, this, [&] {
        // Tested for equality so that cancelAll() is called once, even if further jobs report
        // their end after it.
        if (++finished == 3)
            engine.cancelAll();
    });
    QVERIFY(f.press(*preview, "syncUploadChanges"));
    disconnect(stop);

    preview = f.compare();
    QVERIFY(preview);
    const auto left = rows(*preview);
    int missing = 0;
    for (int i = 0; i < files; ++i) {
        const QString name = QStringLiteral("p%1.html").arg(i);
        // Judged by content: a file that is missing or cut short on the server counts as not
        // arrived.
        const bool arrived = readFile(f.there(name)) == readFile(f.here(name));
        missing += !arrived;
        QCOMPARE(left.contains(name), !arrived);
        // A cancelled upload must still show as new here, not as differing, so it may leave no
        // partial copy under its final name.
        if (!arrived)
            QCOMPARE(left.value(name), qMakePair(SyncCompare::stateText(SyncState::NewHere), true));
    }
    // Guards against a cancel that came too late: with all 30 files sent, the loop above would
    // prove nothing about cancelling.
    QVERIFY(missing > 0);
}

// The server hangs up in the middle of every transfer longer than a random size: those files
// fail with their reasons, the others arrive, the record holds exactly what arrived, and the
// next compare offers exactly the rest (50 times in the long run).
void TestSyncCommands::droppedConnectionsLeaveARecordTrueOfWhatArrived()
{
    FtpServerFixture::Options o;
    o.drops = true;
    FtpServerFixture server(o);
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    QVERIFY(server.makeDir(QStringLiteral("site")));
    // An unset or non-numeric variable reads as 0, which gives the single short round.
    const int rounds = qEnvironmentVariableIntValue("PELMORA_LONG_RUN") ? 50 : 1;
    for (int round = 0; round < rounds; ++round) {
        // A new folder and a new record for each round, so no entry from an earlier round can
        // explain a result.
        QTemporaryDir local, state;
        for (int i = 0; i < 20; ++i) {
            // One file longer than any point the server hangs up at, so at least one is cut.
            const int size = i == 0 ? 96 * 1024 : 8 * 1024 + QRandomGenerator::global()->bounded(56 * 1024);
            QByteArray bytes(size, Qt::Uninitialized);
            for (auto &b : bytes)
                b = char(QRandomGenerator::global()->bounded(256));
            // Spread over three folders by remainder: file 4 becomes d1/f4.bin. The random bytes
            // make a cut or mixed-up copy show in its hash.
            QVERIFY(writeFile(local.filePath(QStringLiteral("d%1/f%2.bin").arg(i % 3).arg(i)), bytes));
        }
        SyncRecord record(state.filePath(QStringLiteral("sync.db")), QStringLiteral("drop-test"));
        SiteSync sync(record, local.path(), QStringLiteral("/site"), {});
        TransferSite site;
        site.login = SiteLogin{server.hostPort(), server.user(), server.password(), {}};
        site.mode = TransferMode::Binary;
        TrustAllHosts trust;
        std::vector<std::unique_ptr<RemoteSession>> sessions;
        sessions.push_back(std::make_unique<RemoteSession>(site.login, &trust));
        QVERIFY(sessions.front()->ensureConnected());
        QString error;
        const auto comparison = sync.compare({&sessions.front()->client()}, &error);
        QVERIFY2(comparison, qPrintable(error));
        QList<SyncItem> uploads;
        for (const SyncItem &item : comparison->items)
            uploads.append(item);
        // Set after the first compare, so that its listing is not cut off. The limit lies from 16
        // KiB to just under 56 KiB, and file 0 has 96 KiB, so that one is cut in every round,
        // while the others range from 8 KiB to just under 64 KiB.
        QVERIFY(server.setDropAfter(16 * 1024 + QRandomGenerator::global()->bounded(40 * 1024)));
        TransferEngine engine(&trust);
        SyncRun run(engine, site, sync);
        QSignalSpy finished(&run, &SyncRun::finished);
        // The logged-in sessions are handed over here and must not be used afterwards; the second
        // compare opens a client of its own.
        run.apply(uploads, *comparison, std::move(sessions));
        QVERIFY(finished.wait(120000));
        // Dropping is switched off before the checks, which need whole listings.
        QVERIFY(server.setDropAfter(-1));
        int failed = 0;
        for (int row = 0; row < engine.jobCount(); ++row) {
            const auto job = engine.job(engine.jobIdAt(row));
            if (job->state != TransferState::Finished) {
                ++failed;
                QVERIFY2(!job->reason.isEmpty(), qPrintable(job->localPath));
            }
        }
        QVERIFY(failed > 0); // at least the longest file was cut
        QCOMPARE(run.failedCount(), failed);

        const auto entries = record.entries();
        QVERIFY(entries);
        // Each recorded hash is checked against the bytes on the server, so an entry written for a
        // cut upload would be caught.
        for (const SyncEntry &e : *entries)
            QCOMPARE(QCryptographicHash::hash(server.readFile(QStringLiteral("site/") + e.path), QCryptographicHash::Sha256),
                     e.sha256);
        FtpClient client;
        QVERIFY(client.connect(server.hostPort(), server.user(), server.password()));
        const auto again = sync.compare({&client}, &error);
        QVERIFY2(again, qPrintable(error));
        int missing = 0, toSend = 0;
        for (const SyncItem &item : again->items) {
            const bool arrived = server.readFile(QStringLiteral("site/") + item.path) == readFile(local.filePath(item.path));
            missing += !arrived;
            toSend += item.state == SyncState::NewHere;
            // Holds in both directions: a file that arrived must be the same, and one that did not
            // must never be called so.
            QCOMPARE(item.state == SyncState::Same, arrived);
        }
        // Every file that did not arrive must be offered as new, not as a conflict or a deletion.
        QCOMPARE(toSend, missing);
        // The next round has an empty record, so files left on the server would no longer be
        // compared as a first sync.
        QVERIFY(QDir(server.root() + QStringLiteral("/site")).removeRecursively());
        QVERIFY(server.makeDir(QStringLiteral("site")));
    }
}

void TestSyncCommands::killedSyncLeavesARecordTrueOfWhatArrived_data()
{
    addEveryProtocol();
}

// The program killed at a random moment of a sync: every file the record holds arrived whole
// and as recorded, and the next compare calls nothing the same that is not.
void TestSyncCommands::killedSyncLeavesARecordTrueOfWhatArrived()
{
    QFETCH(RemoteProtocol, protocol);
    AnyServer server;
    QVERIFY(server.start(protocol));
    // The folder as the protocol names it, for the child and the compare; server.local() gives the
    // same folder on disk, for direct checks.
    const QString root = server.remote(QStringLiteral("site"));
    QDir().mkpath(server.local(QStringLiteral("site")));
    const int rounds = qEnvironmentVariableIntValue("PELMORA_LONG_RUN") ? 50 : 1;
    const int files = 40;
    for (int round = 0; round < rounds; ++round) {
        QTemporaryDir local;
        QTemporaryDir state;
        for (int i = 0; i < files; ++i) {
            QByteArray bytes(16 * 1024 + QRandomGenerator::global()->bounded(48 * 1024), Qt::Uninitialized);
            for (auto &b : bytes)
                b = char(QRandomGenerator::global()->bounded(256));
            QVERIFY(writeFile(local.filePath(QStringLiteral("d%1/f%2.bin").arg(i % 4).arg(i)), bytes));
        }
        const QString recordFile = state.filePath(QStringLiteral("sync.db"));
        const QString key = QStringLiteral("kill-test");
        // Which of the two servers is set depends on the protocol; the ssh one is used with an
        // empty password.
        const QString host = server.ssh ? server.ssh->hostPort() : server.ftp->hostPort();
        const QString user = server.ssh ? server.ssh->user() : server.ftp->user();
        const QString password = server.ssh ? QString() : server.ftp->password();
        // The sync runs in a process of its own, so that the kill ends it with no destructor or
        // cleanup run, while the test lives on to inspect what is left.
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QStringLiteral(PELMORA_SYNC_CHILD),
                    {SiteList::protocolName(protocol), host, user, password, local.path(), root, recordFile, key});
        QVERIFY(child.waitForStarted());
        // Killed once a random number of files arrived (or at its end, for the last rows).
        const int killAt = QRandomGenerator::global()->bounded(1, files);
        const auto arrived = [&] {
            int n = 0;
            QDirIterator it(server.local(QStringLiteral("site")), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                it.next();
                // Uploads still under way carry this suffix and do not count as arrived.
                n += !it.fileName().endsWith(QLatin1String(".pelmora-upload"));
            }
            return n;
        };
        // The second condition ends the wait when the child finishes or fails before the count is
        // reached.
        QTRY_VERIFY_WITH_TIMEOUT(arrived() >= killAt || child.state() == QProcess::NotRunning, 60000);
        // Only a child still running is killed (a finished one has no id, and kill(0) would
        // reach the whole process group).
        if (const qint64 pid = child.processId(); pid > 0 && child.state() != QProcess::NotRunning)
            ::kill(pid_t(pid), SIGKILL);
        // The child must be gone before its record is opened below, so that nothing is still
        // writing to it.
        child.waitForFinished();

        SyncRecord record(recordFile, key);
        const auto entries = record.entries();
        QVERIFY(entries);
        // The hash must match both copies: the server's, to show it is whole, and the local one,
        // to show the entry belongs to the file that was sent.
        for (const SyncEntry &e : *entries) {
            const QByteArray there = readFile(server.local(QStringLiteral("site/") + e.path));
            QCOMPARE(QCryptographicHash::hash(there, QCryptographicHash::Sha256), e.sha256);
            QCOMPARE(QCryptographicHash::hash(readFile(local.filePath(e.path)), QCryptographicHash::Sha256), e.sha256);
        }
        TrustAllHosts trust;
        FtpClient client;
        client.setProtocol(protocol);
        client.setHostTrust(&trust);
        QVERIFY2(client.connect(host, user, password), qPrintable(client.lastError()));
        SiteSync sync(record, local.path(), root, {});
        QString error;
        const auto comparison = sync.compare({&client}, &error);
        QVERIFY2(comparison, qPrintable(error));
        for (const SyncItem &item : comparison->items) {
            const bool same = readFile(local.filePath(item.path)) == readFile(server.local(QStringLiteral("site/") + item.path));
            // A file may have arrived without its entry when the kill fell between the two steps.
            // It may then be called the same if the bytes agree, but whatever is not called the
            // same must be absent from the record.
            if (item.state == SyncState::Same)
                QVERIFY2(same, qPrintable(item.path));
            else
                QVERIFY2(!entries->contains(item.path), qPrintable(item.path));
            // Conflicts and deletions need an earlier record of the file, so none of those states
            // may come out of an interrupted first sync.
            QVERIFY(item.state == SyncState::Same || item.state == SyncState::NewHere || item.state == SyncState::Differ);
        }
        // What the next sync will send is exactly what did not arrive.
        int missing = 0, toSend = 0;
        for (const SyncItem &item : comparison->items) {
            // Existence is enough here, unlike in the dropped-connection test: a file that arrived
            // unrecorded is on the server and is not offered as new.
            missing += !QFileInfo::exists(server.local(QStringLiteral("site/") + item.path));
            toSend += item.state == SyncState::NewHere;
        }
        QCOMPARE(toSend, missing);
        QDir(server.local(QStringLiteral("site"))).removeRecursively();
        QDir().mkpath(server.local(QStringLiteral("site")));
    }
}

// The Q_OBJECT class is defined in a .cpp file, so the code moc generates for it is included
// below, after the class is complete.
PELMORA_TEST_MAIN(TestSyncCommands)
#include "tst_sync_commands.moc"
