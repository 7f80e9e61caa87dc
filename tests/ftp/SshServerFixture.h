#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

// A real SFTP server: OpenSSH's sshd (through tests/ftp/sshserver.py) on 127.0.0.1 and a
// free port, with its own configuration, a host key made for it and an authorized client
// key. As root it serves a user of its own that can also log in by password; otherwise the
// user running the tests, by key only. Stopped by its process id when the fixture goes.
class SshServerFixture
{
public:
    SshServerFixture();
    ~SshServerFixture();
    SshServerFixture(const SshServerFixture &) = delete;
    SshServerFixture &operator=(const SshServerFixture &) = delete;

    // The command sshd runs as its file server, in place of its own; "" for its own. Set
    // before start().
    void setSftpSubsystem(const QString &command) { m_subsystem = command; }
    bool start();
    void stop();
    QString errorString() const { return m_error; }

    QString host() const { return QStringLiteral("127.0.0.1"); }
    int port() const { return m_port; }
    QString hostPort() const;
    QString user() const { return m_user; }
    QString password() const { return QStringLiteral("sftp secret"); }
    // Whether this server can check passwords (only when run as root).
    bool passwordLogin() const { return m_passwordLogin; }

    // The served folder (absolute); the client is pointed at it as its start folder.
    QString home() const;
    QString pathOf(const QString &relPath) const;
    bool writeFile(const QString &relPath, const QByteArray &data) const;
    QByteArray readFile(const QString &relPath) const;

    // The authorized client key pair (no passphrase): private key file, ".pub" beside it.
    QString clientKey() const;
    // The server's public host key as a known_hosts line's "type base64" part.
    QByteArray hostKeyLine() const;

    // Makes an ed25519 key pair at path (passphrase may be ""); false when ssh-keygen failed.
    static bool makeKey(const QString &path, const QString &passphrase);

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
    int m_port = 0;
    QString m_user;
    bool m_passwordLogin = false;
    QString m_subsystem;
    QString m_error;
};
