#pragma once

#include "FtpServerFixture.h"
#include "SshServerFixture.h"
#include "core/ftp/FtpClient.h"
#include "core/ftp/HostTrust.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QThread>
#include <memory>

// Servers that hang up in the middle of a transfer, over each protocol, for the tests of
// what a dropped connection leaves behind.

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
            QFile f(portFile);
            m_port = f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toInt() : 0;
            if (m_port > 0)
                return true;
            QThread::msleep(20);
        }
        return false;
    }
    int port() const { return m_port; }

    // From the next data on: every connection is cut once n more bytes have gone from the
    // client (up) or to it (down); n < 0 for no cut.
    // Once n more bytes have gone that way, that direction is held still for ms, then goes on.
    bool pause(bool up, qint64 n, int ms)
    {
        QSaveFile f(armFile());
        const QByteArray text = (up ? "up " : "down ") + QByteArray::number(n) + " pause " + QByteArray::number(ms);
        return f.open(QIODevice::WriteOnly) && f.write(text) == text.size() && f.commit();
    }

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

    // Where a client logs in: over SFTP the relay in front of sshd, by the fixture's key,
    // which installClientKey() makes the user's own.
    QString address() const
    {
        return m_ssh ? m_ssh->host() + QLatin1Char(':') + QString::number(m_relay.port()) : m_ftp->hostPort();
    }
    QString user() const { return m_ssh ? m_ssh->user() : m_ftp->user(); }
    QString password() const { return m_ssh ? QString() : m_ftp->password(); }
    QString startFolder() const { return m_ssh ? m_ssh->home() : QString(); }
    RemoteProtocol protocol() const { return m_protocol; }
    void installClientKey() const
    {
        if (!m_ssh)
            return;
        const QString key = QDir::homePath() + QStringLiteral("/.ssh/id_ed25519");
        QDir().mkpath(QDir::homePath() + QStringLiteral("/.ssh"));
        QFile::remove(key);
        QFile::copy(m_ssh->clientKey(), key);
        QFile::setPermissions(key, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    bool connect(FtpClient &client, TrustAll &trust)
    {
        client.setProtocol(m_protocol);
        client.setHostTrust(&trust);
        client.setTimeouts(10, 10, 10);
        installClientKey();
        if (m_ssh)
            client.setStartFolder(m_ssh->home());
        return client.connect(address(), user(), password());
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
    // SFTP: the relay holds the next transfer still for ms once `at` bytes have gone.
    bool armPause(bool upload, qint64 at, int ms) { return m_ssh && m_relay.pause(upload, at, ms); }

private:
    RemoteProtocol m_protocol;
    std::unique_ptr<FtpServerFixture> m_ftp;
    std::unique_ptr<SshServerFixture> m_ssh;
    DropRelay m_relay;
};

