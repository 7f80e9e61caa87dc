#pragma once

#include "core/common/Services.h"
#include "core/files/EditorSettings.h"
#include "support/CoreTestMain.h"
#include "FtpServerFixture.h"
#include <QTest>
#include "SshServerFixture.h"
#include "core/ftp/HostTrust.h"
#include "core/ftp/Scrambler.h"
#include "core/ftp/Keyring.h"
#include "core/ftp/SiteList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

// The rows of a test that runs once per protocol: FTP, FTP over TLS and SFTP.
inline void addEveryProtocol()
{
    QTest::addColumn<RemoteProtocol>("protocol");
    QTest::newRow("FTP") << RemoteProtocol::Ftp;
    QTest::newRow("FTP over TLS") << RemoteProtocol::FtpTls;
    QTest::newRow("SFTP") << RemoteProtocol::Sftp;
}

// One of the loopback servers, whichever protocol a row asks for.
struct AnyServer
{
    std::unique_ptr<FtpServerFixture> ftp;
    std::unique_ptr<SshServerFixture> ssh;
    QString keyFile;
    QTemporaryDir certificates;
    bool tls = false;

    // FTP's misbehaviour options (the server's own, for FTP and FTP over TLS) in o.
    bool start(RemoteProtocol protocol, FtpServerFixture::Options o = {})
    {
        if (protocol == RemoteProtocol::Sftp) {
            ssh = std::make_unique<SshServerFixture>();
            if (!ssh->start())
                return false;
            // Key login, with the host already trusted: the questions are another test's.
            QDir().mkpath(QDir::homePath() + QStringLiteral("/.ssh"));
            keyFile = QDir::homePath() + QStringLiteral("/.ssh/id_ed25519");
            QFile::remove(keyFile);
            QFile::copy(ssh->clientKey(), keyFile);
            QFile::setPermissions(keyFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            QFile known(ownKnownHostsFile());
            QDir().mkpath(QFileInfo(known).path());
            if (!known.open(QIODevice::WriteOnly))
                return false;
            known.write("[127.0.0.1]:" + QByteArray::number(ssh->port()) + ' ' + ssh->hostKeyLine() + '\n');
            return true;
        }
        if (protocol == RemoteProtocol::FtpTls) {
            // A self-signed certificate: the browser's first login asks about it.
            tls = true;
            o.tlsCert = certificates.filePath(QStringLiteral("server.pem"));
            o.tlsKey = certificates.filePath(QStringLiteral("server.key"));
            QProcess openssl;
            openssl.start(QStringLiteral("openssl"),
                          {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                           QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                           QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-keyout"), o.tlsKey, QStringLiteral("-out"),
                           o.tlsCert});
            if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
                return false;
            QFile::remove(trustedCertificatesFile());
        }
        ftp = std::make_unique<FtpServerFixture>(o);
        return ftp->start();
    }
    void reset()
    {
        if (!keyFile.isEmpty())
            QFile::remove(keyFile);
        keyFile.clear();
        ssh.reset();
        ftp.reset();
        tls = false;
    }
    // The site as captions name it: who logs in, the host and its port.
    QString site() const { return ssh ? ssh->user() + QLatin1Char('@') + ssh->hostPort() : ftp->user() + QLatin1Char('@') + ftp->hostPort(); }
    // The folder the site starts in, absolute on the server.
    QString base() const { return ssh ? ssh->home() : QStringLiteral("/"); }
    QString remote(const QString &rel) const { return QDir::cleanPath(base() + QLatin1Char('/') + rel); }
    bool write(const QString &rel, const QByteArray &data) const
    {
        QDir().mkpath(QFileInfo(local(rel)).path());
        return ssh ? ssh->writeFile(rel, data) : ftp->writeFile(rel, data);
    }
    QByteArray read(const QString &rel) const { return ssh ? ssh->readFile(rel) : ftp->readFile(rel); }
    QString local(const QString &rel) const { return ssh ? ssh->pathOf(rel) : ftp->pathOf(rel); }
    void storeSite(SiteList::SiteDetails details = {})
    {
        // The list as the program keeps it: the same settings, a keyring when one runs.
        const Keyring keyring;
        SiteList sites(testServices().store, keyring);
        // Paths below the start folder are given relative to it.
        if (ssh) {
            details.protocol = RemoteProtocol::Sftp;
            details.startFolder = QDir::cleanPath(ssh->home() + QLatin1Char('/') + details.startFolder);
            sites.storeNewSite(ssh->hostPort(), ssh->user(), QString(), false, scrambleKey(testServices().settings), details);
        } else {
            if (tls)
                details.protocol = RemoteProtocol::FtpTls;
            sites.storeNewSite(ftp->hostPort(), ftp->user(), ftp->password(), true, scrambleKey(testServices().settings),
                               details);
        }
    }
    void stop()
    {
        if (ssh)
            ssh->stop();
        else
            ftp->stop();
    }
};

