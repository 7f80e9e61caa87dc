/*
 * Runs an SFTP server for the tests through a Python wrapper script, with its keys, served home
 * and port file all in one temporary folder. start() makes the client key pair if needed,
 * authorizes its public half, launches the wrapper and waits for a port file that also tells which
 * user to log in as. So port(), user() and passwordLogin() mean something only after start() has
 * succeeded. stop() ends the wrapper but keeps the folder, so files and the client key carry over
 * to the next start().
 */
#include "SshServerFixture.h"

#include "ServerProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

SshServerFixture::SshServerFixture()
    : m_dir(QDir::tempPath() + QStringLiteral("/pelmora-sftp-XXXXXX"))
{
    QDir().mkpath(home());
}

SshServerFixture::~SshServerFixture()
{
    stop();
}

QString SshServerFixture::hostPort() const
{
    return host() + QLatin1Char(':') + QString::number(m_port);
}

QString SshServerFixture::home() const
{
    return m_dir.path() + QStringLiteral("/home");
}

QString SshServerFixture::pathOf(const QString &relPath) const
{
    return home() + QLatin1Char('/') + relPath;
}

bool SshServerFixture::writeFile(const QString &relPath, const QByteArray &data) const
{
    QDir().mkpath(QFileInfo(pathOf(relPath)).absolutePath());
    QFile f(pathOf(relPath));
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

QByteArray SshServerFixture::readFile(const QString &relPath) const
{
    QFile f(pathOf(relPath));
    // The marker sets a file that cannot be opened apart from an empty one, which reads as "".
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QString SshServerFixture::clientKey() const
{
    return m_dir.path() + QStringLiteral("/client_ed25519");
}

QByteArray SshServerFixture::hostKeyLine() const
{
    QFile f(m_dir.path() + QStringLiteral("/server/host_ed25519.pub"));
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    // A public key file holds type, base64 key and an optional comment. "ssh-ed25519 AAAA me@box"
    // gives "ssh-ed25519 AAAA"; a caller puts the host in front to get a known_hosts line.
    const QList<QByteArray> parts = f.readAll().trimmed().split(' ');
    return parts.size() >= 2 ? parts[0] + ' ' + parts[1] : QByteArray();
}

bool SshServerFixture::makeKey(const QString &path, const QString &passphrase)
{
    // ssh-keygen asks before it overwrites a key file, and nobody is there to answer, so old files
    // go first.
    QFile::remove(path);
    QFile::remove(path + QStringLiteral(".pub"));
    QProcess p;
    p.start(QStringLiteral("ssh-keygen"), {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"),
                                            QStringLiteral("-N"), passphrase, QStringLiteral("-f"), path});
    // The exit code counts only after a normal exit, so a crash is ruled out first. A program that
    // cannot be started fails in waitForFinished().
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool SshServerFixture::start()
{
    stop();
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    // The pair is made once and reused on a restart, so a copy of the private key taken earlier
    // still matches.
    if (!QFileInfo::exists(clientKey()) && !makeKey(clientKey(), QString())) {
        m_error = QStringLiteral("ssh-keygen failed");
        return false;
    }
    const QString authorized = m_dir.path() + QStringLiteral("/authorized_keys");
    // QFile::copy() does not overwrite, so without this a second start() would fail at the copy.
    QFile::remove(authorized);
    if (!QFile::copy(clientKey() + QStringLiteral(".pub"), authorized)) {
        m_error = QStringLiteral("cannot write the authorized key");
        return false;
    }
    const QString portFile = m_dir.path() + QStringLiteral("/port");
    // Otherwise the wait below could accept the port and user of an earlier run.
    QFile::remove(portFile);
    m_process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SFTP_TEST_PASSWORD"), password());
    m_process->setProcessEnvironment(env);
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->setStandardOutputFile(QProcess::nullDevice());
    // The subsystem argument is added only when a command is set. It is read here, so a change
    // made while the server runs waits for the next start().
    m_process->start(QStringLiteral("/usr/bin/python3"),
                     QStringList{QStringLiteral(PELMORA_SSHSERVER_SCRIPT), QStringLiteral("--dir"), m_dir.path() + QStringLiteral("/server"),
                      QStringLiteral("--home"), home(), QStringLiteral("--authorized-keys"), authorized,
                      QStringLiteral("--port-file"), portFile, QStringLiteral("--parent-pid"),
                      QString::number(QCoreApplication::applicationPid())}
                         + (m_subsystem.isEmpty() ? QStringList() : QStringList{QStringLiteral("--sftp-subsystem"), m_subsystem}));
    if (!m_process->waitForStarted(10000)) {
        m_error = QStringLiteral("the SFTP server did not start: ") + m_process->errorString();
        m_process.reset();
        return false;
    }
    m_error = ServerProcess::waitForPortFile(*m_process, portFile, 30000, QStringLiteral("the SFTP server"),
                                             [this](const QByteArray &text) {
                                                 // Expects port, user and password flag, split by
                                                 // single spaces: "40022 tester 1" gives port 40022,
                                                 // user "tester" and password login. Any other number
                                                 // of parts is refused before a member is touched,
                                                 // and so is a port that does not parse, since
                                                 // toInt() then gives 0.
                                                 const QList<QByteArray> parts = text.split(' ');
                                                 if (parts.size() != 3)
                                                     return false;
                                                 m_port = parts[0].toInt();
                                                 m_user = QString::fromUtf8(parts[1]);
                                                 m_passwordLogin = parts[2] == "1";
                                                 return m_port > 0;
                                             });
    if (m_error.isEmpty())
        return true;
    // m_error is kept, so errorString() still tells why the start failed.
    stop();
    return false;
}

void SshServerFixture::stop()
{
    if (!m_process)
        return;
    // The wrapper stops its sshd when it ends.
    ServerProcess::stop(*m_process);
    m_process.reset();
    // Only the port is cleared; user() and passwordLogin() keep the last server's values until the
    // next port file is read.
    m_port = 0;
}
