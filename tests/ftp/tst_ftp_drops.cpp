#include "FtpServerFixture.h"
#include "SshServerFixture.h"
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
    return qEnvironmentVariableIntValue("PELMORA_LONG_RUN") ? 50 : 1;
}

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

QByteArray randomBytes(qsizetype size)
{
    QByteArray data(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        data[i] = char(dropRandom().bounded(256));
    return data;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool writeAll(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

bool run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Every name in a folder, hidden ones too.
QStringList namesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

class TrustAll : public HostTrust
{
public:
    bool trustNewHost(const QString &) override { return true; }
    void refusedChangedHost(const QString &) override {}
    std::optional<QString> keyPassphrase(const QString &) override { return std::nullopt; }
};

// tests/ftp/droprelay.py between the client and a server: cuts every connection once a
// number of bytes has gone one way. Stopped by its process id.
class DropRelay
{
public:
    ~DropRelay()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5000)) {
                m_process.kill();
                m_process.waitForFinished(5000);
            }
        }
    }

    bool start(int target)
    {
        const QString portFile = m_dir.filePath(QStringLiteral("port"));
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        {QStringLiteral(PELMORA_DROPRELAY_SCRIPT), QStringLiteral("--target"), QString::number(target),
                         QStringLiteral("--port-file"), portFile, QStringLiteral("--arm-file"), armFile(),
                         QStringLiteral("--parent-pid"), QString::number(QCoreApplication::applicationPid())});
        if (!m_process.waitForStarted(10000))
            return false;
        QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
            m_port = readAll(portFile).trimmed().toInt();
            if (m_port > 0)
                return true;
            QThread::msleep(20);
        }
        return false;
    }
    int port() const { return m_port; }

    // From the next data on: every connection is cut once n more bytes have gone from the
    // client (up) or to it (down); n < 0 for no cut.
    bool arm(bool up, qint64 n)
    {
        QSaveFile f(armFile());
        const QByteArray text = n < 0 ? QByteArray() : (up ? "up " : "down ") + QByteArray::number(n);
        return f.open(QIODevice::WriteOnly) && f.write(text) == text.size() && f.commit();
    }

private:
    QString armFile() const { return m_dir.filePath(QStringLiteral("arm")); }

    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
};

// One of the three servers, with the means to make it drop a transfer at a byte.
class DroppingServer
{
public:
    DroppingServer(RemoteProtocol protocol, const QString &certDir)
        : m_protocol(protocol)
    {
        if (protocol == RemoteProtocol::Sftp) {
            m_ssh = std::make_unique<SshServerFixture>();
            return;
        }
        FtpServerFixture::Options o;
        o.drops = true;
        if (protocol == RemoteProtocol::FtpTls) {
            o.tlsCert = certDir + QStringLiteral("/server.pem");
            o.tlsKey = certDir + QStringLiteral("/server.key");
        }
        m_ftp = std::make_unique<FtpServerFixture>(o);
    }

    bool start()
    {
        if (!m_ssh)
            return m_ftp->start();
        return m_ssh->start() && m_relay.start(m_ssh->port());
    }
    QString errorString() const { return m_ssh ? m_ssh->errorString() : m_ftp->errorString(); }

    bool connect(FtpClient &client, TrustAll &trust)
    {
        client.setProtocol(m_protocol);
        client.setHostTrust(&trust);
        client.setTimeouts(10, 10, 10);
        if (m_ssh) {
            // The fixture's key as the user's own key file.
            const QString key = QDir::homePath() + QStringLiteral("/.ssh/id_ed25519");
            QDir().mkpath(QDir::homePath() + QStringLiteral("/.ssh"));
            QFile::remove(key);
            QFile::copy(m_ssh->clientKey(), key);
            QFile::setPermissions(key, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            client.setStartFolder(m_ssh->home());
            return client.connect(m_ssh->host() + QLatin1Char(':') + QString::number(m_relay.port()), m_ssh->user(),
                                  QString());
        }
        return client.connect(m_ftp->hostPort(), m_ftp->user(), m_ftp->password());
    }

    // The served folder the tests use, and the remote path of a name in it.
    QString folder() const { return m_ssh ? m_ssh->home() : m_ftp->root(); }
    QString remotePath(const QString &name) const { return m_ssh ? m_ssh->pathOf(name) : QLatin1Char('/') + name; }
    bool write(const QString &name, const QByteArray &data) const
    {
        return m_ssh ? m_ssh->writeFile(name, data) : m_ftp->writeFile(name, data);
    }

    // The next transfer is dropped once `at` bytes of it have gone: the FTP server hangs up
    // by itself; sshd's connection is cut by the relay in front of it.
    bool armDrop(bool upload, qint64 at) { return m_ssh ? m_relay.arm(upload, at) : m_ftp->setDropAfter(at); }
    bool disarm() { return m_ssh ? m_relay.arm(false, -1) : m_ftp->setDropAfter(-1); }

private:
    RemoteProtocol m_protocol;
    std::unique_ptr<FtpServerFixture> m_ftp;
    std::unique_ptr<SshServerFixture> m_ssh;
    DropRelay m_relay;
};

} // namespace

class TestFtpDrops : public QObject
{
    Q_OBJECT

    QTemporaryDir m_certs;

private slots:
    void initTestCase()
    {
        QVERIFY(m_certs.isValid());
        QVERIFY(run(QStringLiteral("openssl"),
                    {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                     QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                     QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-keyout"), m_certs.filePath(QStringLiteral("server.key")),
                     QStringLiteral("-out"), m_certs.filePath(QStringLiteral("server.pem"))}));
        qunsetenv("SSH_AUTH_SOCK");
        // A temporary folder of this process's own, so that what is left in it is ours.
        const QString temp = testRootFolder() + QStringLiteral("/tmp");
        QVERIFY(QDir().mkpath(temp));
        qputenv("TMPDIR", QFile::encodeName(temp));
        QCOMPARE(QDir::tempPath(), temp);
    }

    void droppedTransferChangesNothing_data()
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
        QStringList faults;
        for (int round = 0; round < rounds(); ++round) {
            // A text upload goes from a copy in the temporary folder; that must go too.
            const QStringList tempBefore = namesIn(QDir::tempPath());
            QTemporaryDir local;
            QVERIFY(local.isValid());
            QStringList tempExpected = tempBefore + QStringList{QFileInfo(local.path()).fileName()};
            tempExpected.sort();
            const QString localFile = local.filePath(name);
            const QByteArray onServer = randomBytes(64 * 1024 + dropRandom().bounded(1024 * 1024));
            const QByteArray onDisk = randomBytes(64 * 1024 + dropRandom().bounded(1024 * 1024));
            QVERIFY(server.write(name, onServer));
            QVERIFY(writeAll(localFile, onDisk));
            const qsizetype size = upload ? onDisk.size() : onServer.size();
            const qint64 at = dropRandom().bounded(qint64(size));

            // Text mode first: a page goes up that way. The drop byte counts what goes over
            // the wire, which text mode only makes longer, so it always falls inside.
            const TransferType type = round % 2 == 0 ? TransferType::Ascii : TransferType::Binary;

            QVERIFY(server.armDrop(upload, at));
            bool ok = false;
            QString reason;
            if (upload) {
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
            const QByteArray serverNow = readAll(server.folder() + QLatin1Char('/') + name);
            // No transfer can finish (checked below), so both sides must be as they were.
            const bool localOk = localNow == onDisk;
            const bool serverOk = serverNow == onServer;
            const bool clean = namesIn(local.path()) == QStringList{name} && namesIn(server.folder()) == QStringList{name}
                               && namesIn(QDir::tempPath()) == tempExpected;
            localAltered += localOk ? 0 : 1;
            serverAltered += serverOk ? 0 : 1;
            leftBehind += clean ? 0 : 1;
            if (!ok && reason.isEmpty())
                faults << QStringLiteral("drop at %1 of %2: failed without a reason").arg(at).arg(size);
            if (!localOk || !serverOk || !clean)
                faults << QStringLiteral("drop at %1 of %2 (%3): local %4, server %5, names %6")
                              .arg(at).arg(size).arg(ok ? QStringLiteral("finished") : reason)
                              .arg(localOk ? "kept" : "altered", serverOk ? "kept" : "altered")
                              .arg((namesIn(local.path()) + namesIn(server.folder()) + namesIn(QDir::tempPath())).join(QLatin1Char(' ')));
            // The session carries on after the drop.
            const auto listed = client.find();
            if (!listed)
                faults << QStringLiteral("no listing after the drop at %1: %2").arg(at).arg(client.lastError());
        }
        qInfo("%s: runs %d, local files altered %d, server files altered %d, partial or temporary files left %d, "
              "reported as done %d",
              QTest::currentDataTag(), runs, localAltered, serverAltered, leftBehind, completed);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        // Every drop comes before the last byte: no transfer may look finished.
        QCOMPARE(completed, 0);
    }
};

PELMORA_CORE_TEST_MAIN(TestFtpDrops)
#include "tst_ftp_drops.moc"
