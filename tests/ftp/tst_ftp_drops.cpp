/*
 * Qt Test cases that cut or hold a transfer part of the way through and then check the error text
 * and the files on both sides. initTestCase must run first, since it makes the key and certificate
 * in m_certs whose folder each DroppingServer is given, and moves the temporary folder. A case
 * then connects a client, writes known files to both sides, arms the fault, transfers, disarms and
 * only then judges the outcome. File contents, sizes and drop positions come from one shared
 * random generator, so they depend on its seed and on the order of the draws.
 */
#include "DroppingServer.h"
#include "core/ftp/FtpClient.h"
#include "core/ftp/HostTrust.h"
#include "core/ftp/Uploads.h"
#include "support/CoreTestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QDeadlineTimer>
#include <QSaveFile>
#include <QThread>

// The server goes away in the middle of a download or an upload, at a random byte: nothing
// that was whole before may be changed or left half-written, on either side.

namespace {

// The long run (label "long") drops each transfer 50 times; the default run once.
int rounds()
{
    // An unset variable or one that isn't a number reads as 0 and gives one round; any other
    // number gives 50.
    return qEnvironmentVariableIntValue("PELMORA_LONG_RUN") ? 50 : 1;
}

// Created on the first call, which also logs the seed. Adding, removing or reordering a draw
// changes what every later caller gets from the same seed.
QRandomGenerator &dropRandom()
{
    static QRandomGenerator generator = [] {
        const quint32 seed = qEnvironmentVariableIsSet("PELMORA_SEED") ? quint32(qEnvironmentVariableIntValue("PELMORA_SEED"))
                                                                     : QRandomGenerator::global()->generate();
        qInfo("PELMORA_SEED=%u", seed);
        return QRandomGenerator(seed);
    }();
    return generator;
}

// Takes one draw per byte, so a different size also shifts all later random values. The bound 256
// is exclusive, giving 0 to 255.
QByteArray randomBytes(qsizetype size)
{
    QByteArray data(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        data[i] = char(dropRandom().bounded(256));
    return data;
}

// The marker keeps a file that can't be opened distinct from an empty one, so a lost file shows up
// as altered in the comparisons.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A short write counts as failure. The folder must already exist, as opening the file doesn't
// create it.
bool writeAll(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// False if the program can't start, runs past 60 seconds, crashes or returns a code other than 0.
// The exit status is tested first because the exit code means nothing after a crash.
bool run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Every name in a folder, hidden ones too.
QStringList namesIn(const QString &dir)
{
    // Sorted by name, so that two listings can be compared with ==. Hidden and system entries
    // matter because a leftover partial file may have a dot name or be of an unusual kind.
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TestFtpDrops : public QObject
{
    Q_OBJECT

    static void addProtocolsBothWays()
    {
        QTest::addColumn<RemoteProtocol>("protocol");
        QTest::addColumn<bool>("upload");
        QTest::newRow("FTP download") << RemoteProtocol::Ftp << false;
        QTest::newRow("FTP upload") << RemoteProtocol::Ftp << true;
        QTest::newRow("FTP over TLS download") << RemoteProtocol::FtpTls << false;
        QTest::newRow("FTP over TLS upload") << RemoteProtocol::FtpTls << true;
        QTest::newRow("SFTP download") << RemoteProtocol::Sftp << false;
        QTest::newRow("SFTP upload") << RemoteProtocol::Sftp << true;
    }

    // Made together with the test object, before initTestCase changes TMPDIR, so it lies outside
    // the temporary folder that the cases list.
    QTemporaryDir m_certs;

private slots:
    void initTestCase()
    {
        QVERIFY(m_certs.isValid());
        // -nodes leaves the key without a passphrase, so nothing has to be typed when it is
        // loaded.
        QVERIFY(run(QStringLiteral("openssl"),
                    {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                     QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                     QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-keyout"), m_certs.filePath(QStringLiteral("server.key")),
                     QStringLiteral("-out"), m_certs.filePath(QStringLiteral("server.pem"))}));
        // Without this variable an SSH library finds no agent, so the keys of whoever runs the
        // tests play no part.
        qunsetenv("SSH_AUTH_SOCK");
        // A temporary folder of this process's own, so that what is left in it is ours.
        const QString temp = testRootFolder() + QStringLiteral("/tmp");
        QVERIFY(QDir().mkpath(temp));
        // QDir::tempPath() reads TMPDIR, and QTemporaryDir follows it, so this must come before a
        // case makes its local folder.
        qputenv("TMPDIR", QFile::encodeName(temp));
        QCOMPARE(QDir::tempPath(), temp);
    }

    // Through the relay, an SFTP transfer held still for longer than the stall limit fails
    // as a stall, however fast the bytes before came; the local file stays as it was.
    void sftpSilenceLongerThanTheLimitIsAStall_data()
    {
        QTest::addColumn<bool>("upload");
        QTest::newRow("download") << false;
        QTest::newRow("upload") << true;
    }
    void sftpSilenceLongerThanTheLimitIsAStall()
    {
        QFETCH(bool, upload);
        DroppingServer server(RemoteProtocol::Sftp, m_certs.path());
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        TrustAll trust;
        FtpClient client;
        client.setProtocol(RemoteProtocol::Sftp);
        client.setHostTrust(&trust);
        // The last limit is the one the error must name, as "3 seconds" below.
        client.setTimeouts(10, 10, 3);
        server.installClientKey();
        client.setStartFolder(server.startFolder());
        QVERIFY2(client.connect(server.address(), server.user(), server.password()), qPrintable(client.lastError()));
        const QByteArray data = randomBytes(4 << 20);
        QTemporaryDir local;
        const QString localFile = local.filePath(QStringLiteral("page.htm"));
        // The receiving side starts as "old" and the sending side holds the random data, so an
        // overwritten target can't be mistaken for an untouched one.
        QVERIFY(writeAll(localFile, upload ? data : QByteArray("old")));
        QVERIFY(server.write(QStringLiteral("page.htm"), upload ? QByteArray("old") : data));
        // The hold is set at 1 MiB of 4 MiB, leaving plenty to send, and its 6000 ms are twice the
        // 3 second limit.
        QVERIFY(server.armPause(upload, 1 << 20, 6000));
        const bool ok = upload ? client.putFile(localFile, server.remotePath(QStringLiteral("page.htm")), TransferType::Binary)
                               : client.getFile(server.remotePath(QStringLiteral("page.htm")), localFile, TransferType::Binary);
        QVERIFY(server.disarm());
        QVERIFY(!ok);
        QVERIFY2(client.lastError().contains(QLatin1String("3 seconds")), qPrintable(client.lastError()));
        // In an upload the local file is only the source, so this check is for downloads.
        if (!upload)
            QCOMPARE(readAll(localFile), QByteArray("old"));
    }

    // A server that hangs up mid-transfer is reported in a person's words, over every
    // protocol and both ways (the library's own go to the log).
    void droppedServerIsSaidPlainly_data() { addProtocolsBothWays(); }
    void droppedServerIsSaidPlainly()
    {
        QFETCH(RemoteProtocol, protocol);
        QFETCH(bool, upload);
        DroppingServer server(protocol, m_certs.path());
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        TrustAll trust;
        FtpClient client;
        QVERIFY2(server.connect(client, trust), qPrintable(client.lastError()));
        const QByteArray data = randomBytes(1 << 20);
        QTemporaryDir local;
        const QString localFile = local.filePath(QStringLiteral("page.htm"));
        QVERIFY(writeAll(localFile, data));
        QVERIFY(server.write(QStringLiteral("page.htm"), data));
        // 256 KiB is a quarter of the 1 MiB file, so the drop falls well inside the transfer. Both
        // sides may hold the same data because only the wording is tested here.
        QVERIFY(server.armDrop(upload, 256 * 1024));
        const QString remote = server.remotePath(QStringLiteral("page.htm"));
        const bool ok = upload ? client.putFile(localFile, remote, TransferType::Binary)
                               : client.getFile(remote, localFile, TransferType::Binary);
        QVERIFY(server.disarm());
        QVERIFY(!ok);
        // A lost connection must not pass for the user's Cancel.
        QVERIFY(!client.lastCancelled());
        // The whole text is compared, so library wording added to it would fail too.
        QCOMPARE(client.lastError(), QStringLiteral("The server closed the connection."));
    }

    void droppedTransferChangesNothing_data() { addProtocolsBothWays(); }

    void droppedTransferChangesNothing()
    {
        QFETCH(RemoteProtocol, protocol);
        QFETCH(bool, upload);
        DroppingServer server(protocol, m_certs.path());
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        TrustAll trust;
        FtpClient client;
        QVERIFY2(server.connect(client, trust), qPrintable(client.lastError()));

        const QString name = QStringLiteral("page.htm");
        int runs = 0, localAltered = 0, serverAltered = 0, leftBehind = 0, completed = 0;
        // Faults are collected instead of ending the case at once, so the remaining rounds still
        // run and are counted. A failed setup step still ends it through QVERIFY.
        QStringList faults;
        // One client serves all rounds, so from the second on a round starts with a session that
        // has already been through a drop. A single round tests text mode only; 50 rounds give 25
        // of each mode.
        for (int round = 0; round < rounds(); ++round) {
            // A text upload goes from a copy in the temporary folder; that must go too.
            const QStringList tempBefore = namesIn(QDir::tempPath());
            QTemporaryDir local;
            QVERIFY(local.isValid());
            // The round's own local folder is itself made in the temporary folder, after the first
            // listing, so its name has to be added and the list sorted again to match namesIn.
            QStringList tempExpected = tempBefore + QStringList{QFileInfo(local.path()).fileName()};
            tempExpected.sort();
            const QString localFile = local.filePath(name);
            // Between 65536 and 1114111 bytes, as the upper bound is exclusive. The size is never
            // 0, which the draw of the drop position relies on. The two sides get separate draws,
            // so a copy of one over the other shows.
            const QByteArray onServer = randomBytes(64 * 1024 + dropRandom().bounded(1024 * 1024));
            const QByteArray onDisk = randomBytes(64 * 1024 + dropRandom().bounded(1024 * 1024));
            QVERIFY(server.write(name, onServer));
            QVERIFY(writeAll(localFile, onDisk));
            const qsizetype size = upload ? onDisk.size() : onServer.size();
            // Lies between 0 and size - 1: for 65536 bytes the highest is 65535, still before the
            // last byte.
            const qint64 at = dropRandom().bounded(qint64(size));

            // Text mode first: a page goes up that way. The drop byte counts what goes over
            // the wire, which text mode only makes longer, so it always falls inside.
            const TransferType type = round % 2 == 0 ? TransferType::Ascii : TransferType::Binary;

            QVERIFY(server.armDrop(upload, at));
            bool ok = false;
            QString reason;
            if (upload) {
                // The upload goes through storeFileSafely, not a bare putFile, because the
                // server's old page has to survive the drop. Its result carries its own reason,
                // while a download leaves it in lastError().
                const SafeStoreResult stored = storeFileSafely(client, localFile, server.remotePath(name), type);
                ok = stored.stored;
                reason = stored.reason;
            } else {
                ok = client.getFile(server.remotePath(name), localFile, type, size);
                reason = client.lastError();
            }
            if (qEnvironmentVariableIsSet("PELMORA_DROP_REASONS"))
                qInfo("drop at %lld of %lld: %s", at, qint64(size), qPrintable(ok ? QStringLiteral("done") : reason));
            QVERIFY(server.disarm());
            ++runs;

            if (ok)
                ++completed;
            const QByteArray localNow = readAll(localFile);
            // Read straight from the server's folder on disk, so the check doesn't depend on the
            // client under test.
            const QByteArray serverNow = readAll(server.folder() + QLatin1Char('/') + name);
            // No transfer can finish (checked below), so both sides must be as they were.
            const bool localOk = localNow == onDisk;
            const bool serverOk = serverNow == onServer;
            // Each side may hold page.htm and nothing else, and the temporary folder only what it
            // held before plus this round's folder. A partial file left in one of the three fails
            // the round even if both pages are intact.
            const bool clean = namesIn(local.path()) == QStringList{name} && namesIn(server.folder()) == QStringList{name}
                               && namesIn(QDir::tempPath()) == tempExpected;
            localAltered += localOk ? 0 : 1;
            serverAltered += serverOk ? 0 : 1;
            leftBehind += clean ? 0 : 1;
            // A failure without a reason is a fault in itself, even when the files are unharmed.
            if (!ok && reason.isEmpty())
                faults << QStringLiteral("drop at %1 of %2: failed without a reason").arg(at).arg(size);
            if (!localOk || !serverOk || !clean)
                faults << QStringLiteral("drop at %1 of %2 (%3): local %4, server %5, names %6")
                              .arg(at).arg(size).arg(ok ? QStringLiteral("finished") : reason)
                              .arg(localOk ? "kept" : "altered", serverOk ? "kept" : "altered")
                              .arg((namesIn(local.path()) + namesIn(server.folder()) + namesIn(QDir::tempPath())).join(QLatin1Char(' ')));
            // The session carries on after the drop.
            const auto listed = client.find();
            // find() runs after disarm() and after the files were compared, so the listing can't
            // affect those results.
            if (!listed)
                faults << QStringLiteral("no listing after the drop at %1: %2").arg(at).arg(client.lastError());
        }
        // Printed before the verdict, so the counts are in the log for a failing run too.
        qInfo("%s: runs %d, local files altered %d, server files altered %d, partial or temporary files left %d, "
              "reported as done %d",
              QTest::currentDataTag(), runs, localAltered, serverAltered, leftBehind, completed);
        // Comes before the check of completed, so a failure shows the drop positions and names
        // rather than just a number.
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        // Every drop comes before the last byte: no transfer may look finished.
        QCOMPARE(completed, 0);
    }
};

// Q_OBJECT is used in a .cpp file, so the moc output has to be included below the class it
// describes.
PELMORA_CORE_TEST_MAIN(TestFtpDrops)
#include "tst_ftp_drops.moc"
