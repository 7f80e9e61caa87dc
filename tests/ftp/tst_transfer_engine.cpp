#include "AnyServerFixture.h"
#include "DroppingServer.h"
#include "core/common/TransferActivity.h"
#include "core/ftp/HostTrust.h"
#include "core/transfer/ExclusionList.h"
#include "core/transfer/TransferEngine.h"
#include "support/CoreTestMain.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QMap>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray randomBytes(qsizetype size)
{
    QByteArray data(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        data[i] = char(QRandomGenerator::global()->bounded(256));
    return data;
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// Every folder ("name/") and file (with its bytes) under root, hidden ones too.
QMap<QString, QByteArray> snapshot(const QString &root)
{
    QMap<QString, QByteArray> tree;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = QDir(root).relativeFilePath(path);
        if (it.fileInfo().isDir()) {
            tree.insert(rel + QLatin1Char('/'), QByteArray());
        } else {
            QFile f(path);
            tree.insert(rel, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>"));
        }
    }
    return tree;
}

// A small site: pages, pictures, an empty file and an empty folder, and what the default
// exclusion list skips.
void makeSite(const QString &root)
{
    writeFile(root + QStringLiteral("/index.html"), "<html>\n<body>home</body>\n</html>\n");
    writeFile(root + QStringLiteral("/empty.txt"), QByteArray());
    writeFile(root + QStringLiteral("/img/logo.png"), randomBytes(70000));
    writeFile(root + QStringLiteral("/img/icons/a.gif"), randomBytes(1));
    writeFile(root + QStringLiteral("/css/site.css"), "body { margin: 0 }\n");
    QDir().mkpath(root + QStringLiteral("/fonts"));
    writeFile(root + QStringLiteral("/.git/config"), "[core]\n");
    writeFile(root + QStringLiteral("/node_modules/x/index.js"), "1;\n");
    writeFile(root + QStringLiteral("/index.html~"), "old\n");
    writeFile(root + QStringLiteral("/img/.DS_Store"), "junk");
}

QMap<QString, QByteArray> withoutExcluded(QMap<QString, QByteArray> tree)
{
    for (auto it = tree.begin(); it != tree.end();) {
        const QString &k = it.key();
        if (k.startsWith(QLatin1String(".git/")) || k.startsWith(QLatin1String("node_modules/")) || k.endsWith(QLatin1Char('~'))
            || k.endsWith(QLatin1String(".DS_Store")))
            it = tree.erase(it);
        else
            ++it;
    }
    return tree;
}

TransferSite siteOf(const AnyServer &server)
{
    TransferSite site;
    if (server.ssh) {
        site.login.url = server.ssh->hostPort();
        site.login.user = server.ssh->user();
        site.login.details.protocol = RemoteProtocol::Sftp;
        site.login.details.startFolder = server.ssh->home();
    } else {
        site.login.url = server.ftp->hostPort();
        site.login.user = server.ftp->user();
        site.login.password = server.ftp->password();
        site.login.details.protocol = server.tls ? RemoteProtocol::FtpTls : RemoteProtocol::Ftp;
    }
    site.exclusions = ExclusionList::defaults();
    site.mode = TransferMode::Binary;
    return site;
}

// Waits for the next batchFinished and gives its summary.
TransferBatchSummary waitForBatch(QSignalSpy &spy, int count = 1)
{
    if (!QTest::qWaitFor([&] { return spy.count() >= count; }, 120000))
        return {};
    return spy.at(count - 1).at(0).value<TransferBatchSummary>();
}

TransferSite siteOf(const DroppingServer &server)
{
    TransferSite site;
    site.login.url = server.address();
    site.login.user = server.user();
    site.login.password = server.password();
    site.login.details.protocol = server.protocol();
    site.login.details.startFolder = server.startFolder();
    site.mode = TransferMode::Binary;
    return site;
}

// Files of a batch, big enough that a drop falls inside each.
QMap<QString, QByteArray> makeBatch(const QString &folder, int count, qsizetype size)
{
    QMap<QString, QByteArray> files;
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("file%1.bin").arg(i);
        files.insert(name, randomBytes(size));
        writeFile(folder + QLatin1Char('/') + name, files.value(name));
    }
    return files;
}

QStringList reasonsOf(const TransferEngine &engine, TransferState state)
{
    QStringList reasons;
    for (int row = 0; row < engine.jobCount(); ++row) {
        const std::optional<TransferJob> job = engine.job(engine.jobIdAt(row));
        if (job && job->state == state)
            reasons << job->remotePath + QStringLiteral(": ") + job->reason;
    }
    return reasons;
}

} // namespace

class TestTransferEngine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void exclusions_data();
    void exclusions();
    void treeGoesUpAndDownWhole_data() { addEveryProtocol(); }
    void treeGoesUpAndDownWhole();
    void digestIsOfTheFileSentOrReceived_data();
    void digestIsOfTheFileSentOrReceived();
    void droppedConnectionFailsJobsCleanly_data();
    void droppedConnectionFailsJobsCleanly();
    void cancelAllStopsRunningAndQueuedJobs();
    void queuedWorkIsCountedWithEveryTransfer();
    void closingWhileJobsRunLeavesNothingBehind();

private:
    QTemporaryDir m_certs;
};

void TestTransferEngine::initTestCase()
{
    QVERIFY(m_certs.isValid());
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                   QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-keyout"), m_certs.filePath(QStringLiteral("server.key")),
                   QStringLiteral("-out"), m_certs.filePath(QStringLiteral("server.pem"))});
    QVERIFY(openssl.waitForFinished(60000) && openssl.exitCode() == 0);
    qunsetenv("SSH_AUTH_SOCK");
}

void TestTransferEngine::exclusions_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<bool>("excluded");
    QTest::newRow("git folder") << ".git" << true << true;
    QTest::newRow("git folder deep down") << "a/b/.git" << true << true;
    QTest::newRow("a file named like a folder pattern") << "notes/.git" << false << false;
    QTest::newRow("node_modules") << "node_modules" << true << true;
    QTest::newRow("backup file") << "pages/index.html~" << false << true;
    QTest::newRow("finder file") << "img/.DS_Store" << false << true;
    QTest::newRow("finder file of another case") << "img/.ds_store" << false << false;
    QTest::newRow("page") << "index.html" << false << false;
    QTest::newRow("tilde inside a name") << "a~b.html" << false << false;
}

void TestTransferEngine::exclusions()
{
    QFETCH(QString, path);
    QFETCH(bool, folder);
    QFETCH(bool, excluded);
    QCOMPARE(ExclusionList(ExclusionList::defaults()).excludes(path, folder), excluded);
    // A pattern with a folder inside names that path from the transferred folder down.
    const ExclusionList own({QStringLiteral("img/raw/"), QStringLiteral("*.psd")});
    QVERIFY(own.excludes(QStringLiteral("img/raw"), true));
    QVERIFY(!own.excludes(QStringLiteral("other/img/raw"), true));
    QVERIFY(own.excludes(QStringLiteral("img/cover.psd"), false));
}

void TestTransferEngine::treeGoesUpAndDownWhole()
{
    QFETCH(RemoteProtocol, protocol);
    AnyServer server;
    QVERIFY(server.start(protocol));
    TrustAll trust;
    TransferEngine engine(&trust);
    QSignalSpy batches(&engine, &TransferEngine::batchFinished);
    const TransferSite site = siteOf(server);

    QTemporaryDir local;
    const QString source = local.filePath(QStringLiteral("site"));
    makeSite(source);
    // An older copy of a page on the server is replaced.
    QVERIFY(server.write(QStringLiteral("www/site/index.html"), "stale"));
    engine.upload(site, {source}, server.remote(QStringLiteral("www")));
    TransferBatchSummary summary = waitForBatch(batches);
    QVERIFY2(summary.failed == 0, qPrintable(reasonsOf(engine, TransferState::Failed).join(QLatin1Char('\n'))));
    QCOMPARE(summary.finished, 5);
    QCOMPARE(engine.unfinishedCount(), 0);
    const QMap<QString, QByteArray> expected = withoutExcluded(snapshot(source));
    QCOMPARE(snapshot(server.local(QStringLiteral("www/site"))), expected);

    // Every finished upload says what the server now holds.
    for (int row = 0; row < engine.jobCount(); ++row) {
        const TransferJob job = *engine.job(engine.jobIdAt(row));
        QCOMPARE(job.state, TransferState::Finished);
        if (job.folder)
            continue;
        QVERIFY(job.serverStamp.modified.isValid());
        QCOMPARE(job.serverStamp.size, QFileInfo(job.localPath).size());
    }

    // Back down, into a folder of its own: the same tree, byte for byte, less what the
    // exclusion list names on the server side too.
    QVERIFY(server.write(QStringLiteral("www/site/.git/HEAD"), "ref"));
    const QString target = local.filePath(QStringLiteral("back"));
    QVERIFY(QDir().mkpath(target));
    TransferItem folder;
    folder.remotePath = server.remote(QStringLiteral("www/site"));
    folder.folder = true;
    engine.download(site, {folder}, target);
    summary = waitForBatch(batches, 2);
    QVERIFY2(summary.failed == 0, qPrintable(reasonsOf(engine, TransferState::Failed).join(QLatin1Char('\n'))));
    QCOMPARE(summary.finished, 5);
    QCOMPARE(snapshot(target + QStringLiteral("/site")), expected);
}

void TestTransferEngine::digestIsOfTheFileSentOrReceived_data()
{
    // (The TLS test server loses the end of large uploads: FTP and SFTP carry the large file.)
    QTest::addColumn<RemoteProtocol>("protocol");
    QTest::newRow("FTP") << RemoteProtocol::Ftp;
    QTest::newRow("SFTP") << RemoteProtocol::Sftp;
}

// A sync records the hash of what it sent or received: the engine reads it with the job, for
// a large file beside the transfer, for every file of a folder asked for with it.
void TestTransferEngine::digestIsOfTheFileSentOrReceived()
{
    QFETCH(RemoteProtocol, protocol);
    AnyServer server;
    QVERIFY(server.start(protocol));
    TrustAll trust;
    TransferEngine engine(&trust);
    QSignalSpy batches(&engine, &TransferEngine::batchFinished);
    const TransferSite site = siteOf(server);
    QTemporaryDir local;
    const QString source = local.filePath(QStringLiteral("site"));
    writeFile(source + QStringLiteral("/big.bin"), randomBytes(5 << 20));
    writeFile(source + QStringLiteral("/page.html"), "<p>\n");
    writeFile(source + QStringLiteral("/empty.txt"), QByteArray());
    const auto checkDigests = [&](int fromRow, const QString &root) {
        int files = 0;
        for (int row = fromRow; row < engine.jobCount(); ++row) {
            const TransferJob job = *engine.job(engine.jobIdAt(row));
            QCOMPARE(job.state, TransferState::Finished);
            if (job.folder)
                continue;
            QFile f(job.localPath);
            QVERIFY(job.localPath.startsWith(root) && f.open(QIODevice::ReadOnly));
            QCOMPARE(job.sha256, QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256));
            ++files;
        }
        QCOMPARE(files, 3);
    };

    engine.enqueue(site, TransferKind::Upload,
                   {TransferItem{source, server.remote(QStringLiteral("site")), true, -1, {}, true}});
    QCOMPARE(waitForBatch(batches).finished, 3);
    checkDigests(0, source);

    const int downFrom = engine.jobCount();
    const QString back = local.filePath(QStringLiteral("back"));
    engine.enqueue(site, TransferKind::Download,
                   {TransferItem{back, server.remote(QStringLiteral("site")), true, -1, {}, true}});
    QCOMPARE(waitForBatch(batches, 2).finished, 3);
    checkDigests(downFrom, back);
    QCOMPARE(snapshot(back), snapshot(source));

    // Not asked for: nothing is read for it.
    engine.enqueue(site, TransferKind::Upload,
                   {TransferItem{source + QStringLiteral("/page.html"), server.remote(QStringLiteral("page.html"))}});
    QVERIFY(waitForBatch(batches, 3).finished == 1);
    QVERIFY(engine.job(engine.jobIdAt(engine.jobCount() - 1))->sha256.isEmpty());
}

void TestTransferEngine::droppedConnectionFailsJobsCleanly_data()
{
    QTest::addColumn<RemoteProtocol>("protocol");
    QTest::addColumn<bool>("upload");
    QTest::newRow("FTP upload") << RemoteProtocol::Ftp << true;
    QTest::newRow("FTP download") << RemoteProtocol::Ftp << false;
    QTest::newRow("FTP over TLS upload") << RemoteProtocol::FtpTls << true;
    QTest::newRow("FTP over TLS download") << RemoteProtocol::FtpTls << false;
    QTest::newRow("SFTP upload") << RemoteProtocol::Sftp << true;
    QTest::newRow("SFTP download") << RemoteProtocol::Sftp << false;
}

// The server goes away in the middle of a batch: the jobs it cut fail with their reasons,
// nothing half-written or temporary stays on either side, and Retry Failed finishes.
void TestTransferEngine::droppedConnectionFailsJobsCleanly()
{
    QFETCH(RemoteProtocol, protocol);
    QFETCH(bool, upload);
    // Each row's server has a key of its own, and its port may be one an earlier row used.
    QFile::remove(ownKnownHostsFile());
    DroppingServer server(protocol, m_certs.path());
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    server.installClientKey();
    TrustAll trust;
    TransferEngine engine(&trust);
    QSignalSpy batches(&engine, &TransferEngine::batchFinished);
    QSignalSpy finished(&engine, &TransferEngine::jobFinished);
    const TransferSite site = siteOf(server);

    QTemporaryDir local;
    const QString sent = local.filePath(QStringLiteral("batch"));
    const QString serverFolder = server.folder() + QStringLiteral("/batch");
    // Under 112 KiB each: the TLS test server loses the tail of larger uploads now and then.
    const QMap<QString, QByteArray> files = makeBatch(upload ? sent : serverFolder, 6, 90 * 1024);
    const QString received = upload ? serverFolder : sent;
    QVERIFY(QDir().mkpath(received));

    // Armed before the batch: the first transfers are cut a third of the way in.
    QVERIFY(server.armDrop(upload, 30 * 1024));
    QList<TransferItem> items;
    for (const QString &name : files.keys()) {
        TransferItem item;
        item.localPath = sent + QLatin1Char('/') + name;
        item.remotePath = server.remotePath(QStringLiteral("batch/") + name);
        item.size = files.value(name).size();
        items << item;
    }
    engine.enqueue(site, upload ? TransferKind::Upload : TransferKind::Download, items);
    QVERIFY(QTest::qWaitFor([&] { return !finished.isEmpty(); }, 60000));
    QVERIFY(server.disarm());
    TransferBatchSummary summary = waitForBatch(batches);
    QCOMPARE(summary.finished + summary.failed, 6);
    QVERIFY(summary.failed >= 1);
    const QStringList failures = reasonsOf(engine, TransferState::Failed);
    for (const QString &failure : failures)
        QVERIFY2(!failure.endsWith(QLatin1String(": ")), qPrintable(failure));

    // What arrived is whole; what did not left nothing, not even a temporary name.
    const QMap<QString, QByteArray> arrived = snapshot(received);
    for (auto it = arrived.begin(); it != arrived.end(); ++it)
        QVERIFY2(files.value(it.key()) == it.value(), qPrintable(it.key() + QStringLiteral(" is not whole")));
    QCOMPARE(arrived.size(), summary.finished);

    engine.retryFailed();
    summary = waitForBatch(batches, 2);
    QVERIFY2(summary.failed == 0, qPrintable(reasonsOf(engine, TransferState::Failed).join(QLatin1Char('\n'))));
    QCOMPARE(summary.finished, 6);
    QCOMPARE(snapshot(received), files);
}

void TestTransferEngine::cancelAllStopsRunningAndQueuedJobs()
{
    FtpServerFixture::Options o;
    o.stallAfter = 64 * 1024;
    FtpServerFixture server(o);
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    TransferEngine engine;
    QSignalSpy batches(&engine, &TransferEngine::batchFinished);
    TransferSite site;
    site.login.url = server.hostPort();
    site.login.user = server.user();
    site.login.password = server.password();
    site.mode = TransferMode::Binary;

    QTemporaryDir local;
    makeBatch(local.path(), 5, 256 * 1024);
    QStringList paths;
    for (const QString &name : QDir(local.path()).entryList(QDir::Files))
        paths << local.filePath(name);
    engine.upload(site, paths, QStringLiteral("/"));
    // Both connections stall in the middle of their files; three wait their turn.
    QVERIFY(QTest::qWaitFor(
        [&] {
            int stalled = 0;
            for (int row = 0; row < engine.jobCount(); ++row)
                stalled += engine.job(engine.jobIdAt(row))->done > 0 ? 1 : 0;
            return stalled == 2;
        },
        60000));
    engine.cancelAll();
    const TransferBatchSummary summary = waitForBatch(batches);
    QCOMPARE(summary.cancelled, 5);
    QCOMPARE(summary.finished + summary.failed, 0);
    QCOMPARE(engine.unfinishedCount(), 0);
    for (int row = 0; row < engine.jobCount(); ++row)
        QCOMPARE(engine.job(engine.jobIdAt(row))->reason, QStringLiteral("Cancelled."));
    QVERIFY2(snapshot(server.root()).isEmpty(), qPrintable(snapshot(server.root()).keys().join(QLatin1Char(' '))));

    // Cleared, they are gone from the list; a retried one runs again.
    engine.retry(engine.jobIdAt(0));
    QCOMPARE(engine.unfinishedCount(), 1);
    engine.cancelAll();
    waitForBatch(batches, 2);
    engine.clearFinished();
    QCOMPARE(engine.jobCount(), 0);
}

// While jobs are queued or running the engine counts as one transfer of the program's
// record, one that runs on its own threads: work that waits for calls to end is not held up
// by it, and the program's cancel reaches every job, also those queued while it closes.
void TestTransferEngine::queuedWorkIsCountedWithEveryTransfer()
{
    FtpServerFixture::Options o;
    o.stallAfter = 64 * 1024;
    FtpServerFixture server(o);
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    TransferActivity activity;
    TransferEngine engine;
    engine.countIn(activity);
    QSignalSpy batches(&engine, &TransferEngine::batchFinished);
    TransferSite site;
    site.login.url = server.hostPort();
    site.login.user = server.user();
    site.login.password = server.password();
    QTemporaryDir local;
    makeBatch(local.path(), 3, 256 * 1024);
    QStringList paths;
    for (const QString &name : QDir(local.path()).entryList(QDir::Files))
        paths << local.filePath(name);

    QCOMPARE(activity.running(), 0);
    engine.upload(site, paths, QStringLiteral("/"));
    QCOMPARE(activity.running(), 1); // at once: a close right after the drop must ask
    QVERIFY(!activity.inCall());
    bool ran = false;
    activity.whenIdle(&engine, [&] { ran = true; });
    QVERIFY(ran);
    QVERIFY(QTest::qWaitFor([&] { return engine.count(TransferState::Running) > 0; }, 60000));

    activity.cancelAll();
    // Queued while the program closes: cancelled at once.
    engine.makeFolder(site, QStringLiteral("/late"));
    waitForBatch(batches, 2);
    int cancelled = 0, finished = 0;
    for (const QList<QVariant> &b : std::as_const(batches)) {
        cancelled += b.at(0).value<TransferBatchSummary>().cancelled;
        finished += b.at(0).value<TransferBatchSummary>().finished;
    }
    QCOMPARE(cancelled, 4);
    QCOMPARE(finished, 0);
    QTRY_COMPARE(activity.running(), 0);
    QVERIFY(!QFileInfo::exists(server.pathOf(QStringLiteral("late"))));

    // The close called off: the queue runs again.
    activity.resumeAll();
    engine.makeFolder(site, QStringLiteral("/later"));
    QCOMPARE(waitForBatch(batches, 3).finished, 1);
    QTRY_COMPARE(activity.running(), 0);
    QVERIFY(QFileInfo(server.pathOf(QStringLiteral("later"))).isDir());
}

void TestTransferEngine::closingWhileJobsRunLeavesNothingBehind()
{
    FtpServerFixture::Options o;
    o.stallAfter = 64 * 1024;
    FtpServerFixture server(o);
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    TransferSite site;
    site.login.url = server.hostPort();
    site.login.user = server.user();
    site.login.password = server.password();
    site.mode = TransferMode::Binary;
    QTemporaryDir local;
    makeBatch(local.path(), 4, 256 * 1024);
    {
        TransferEngine engine;
        engine.upload(site, {local.path()}, QStringLiteral("/"));
        QVERIFY(QTest::qWaitFor(
            [&] {
                for (int row = 0; row < engine.jobCount(); ++row) {
                    if (engine.job(engine.jobIdAt(row))->done > 0)
                        return true;
                }
                return false;
            },
            60000));
    }
    // The folder was made; the files that were under way are gone, temporary names too.
    QCOMPARE(snapshot(server.root()).keys(), QStringList{QFileInfo(local.path()).fileName() + QLatin1Char('/')});
}

PELMORA_CORE_TEST_MAIN(TestTransferEngine)
#include "tst_transfer_engine.moc"
