#include "AnyServerFixture.h"
#include "core/ftp/HostTrust.h"
#include "core/transfer/ExclusionList.h"
#include "core/transfer/TransferEngine.h"
#include "support/TestMain.h"

#include <QDirIterator>
#include <QMap>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

class TrustAll : public HostTrust
{
public:
    bool trustNewHost(const QString &) override { return true; }
    void refusedChangedHost(const QString &) override {}
    std::optional<QString> keyPassphrase(const QString &) override { return std::nullopt; }
};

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
    void exclusions_data();
    void exclusions();
    void treeGoesUpAndDownWhole_data() { addEveryProtocol(); }
    void treeGoesUpAndDownWhole();
};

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
        // The SFTP layer cannot tell an empty file's size from none.
        if (QFileInfo(job.localPath).size() > 0)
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

PELMORA_CORE_TEST_MAIN(TestTransferEngine)
#include "tst_transfer_engine.moc"
