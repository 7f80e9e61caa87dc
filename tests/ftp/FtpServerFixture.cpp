/*
 * Runs a Python FTP server as a child process for the tests and manages the temporary folder it
 * serves. The constructor makes the folder, so a test can lay out files before or after start().
 * start() turns the options into command-line arguments, launches the script and waits until the
 * port file holds a usable port; only then does hostPort() give an address a client can use.
 * stop() ends the process but keeps the folder, so a later start() serves the same files, possibly
 * on another port.
 */
#include "FtpServerFixture.h"

#include "ServerProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

FtpServerFixture::FtpServerFixture()
    : FtpServerFixture(Options())
{
}

FtpServerFixture::FtpServerFixture(const Options &options)
    : m_options(options)
    , m_dir(QDir::tempPath() + QStringLiteral("/pelmora-ftp-XXXXXX"))
{
    QDir().mkpath(root());
}

FtpServerFixture::~FtpServerFixture()
{
    // The server has to end before m_dir is destroyed, since that deletes the folder being served.
    stop();
}

QString FtpServerFixture::root() const
{
    return m_dir.path() + QStringLiteral("/root");
}

QString FtpServerFixture::hostPort() const
{
    return host() + QLatin1Char(':') + QString::number(m_port);
}

QString FtpServerFixture::pathOf(const QString &relPath) const
{
    return root() + QLatin1Char('/') + relPath;
}

bool FtpServerFixture::makeDir(const QString &relPath) const
{
    return QDir().mkpath(pathOf(relPath));
}

bool FtpServerFixture::writeFile(const QString &relPath, const QByteArray &data) const
{
    QDir().mkpath(QFileInfo(pathOf(relPath)).absolutePath());
    QFile f(pathOf(relPath));
    // A short write counts as failure, so true means that all of data was accepted.
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

QByteArray FtpServerFixture::readFile(const QString &relPath) const
{
    QFile f(pathOf(relPath));
    // A missing file and an empty one both read as an empty array here.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool FtpServerFixture::setDropAfter(qint64 n) const
{
    // Outside the served root, so that no listing shows it.
    QFile f(m_dir.path() + QStringLiteral("/drop-after"));
    // For example, 1000 writes "1000", while -1 leaves the file empty, which means no drop.
    const QByteArray text = n < 0 ? QByteArray() : QByteArray::number(n);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
}

bool FtpServerFixture::start()
{
    // Makes start() usable as a restart: a server still running is ended before its port file is
    // removed.
    stop();
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    const QString portFile = m_dir.path() + QStringLiteral("/port");
    // A port file left by an earlier run would satisfy the wait below at once, with a port that is
    // out of date.
    QFile::remove(portFile);
    QStringList args{QStringLiteral(PELMORA_FTPSERVER_SCRIPT),
                     QStringLiteral("--root"), root(),
                     QStringLiteral("--user"), m_options.user,
                     QStringLiteral("--port-file"), portFile,
                     QStringLiteral("--parent-pid"), QString::number(QCoreApplication::applicationPid())};
    if (m_options.noMlsd)
        args << QStringLiteral("--no-mlsd");
    if (m_options.silent)
        args << QStringLiteral("--silent");
    // In the numeric options a negative value means off and 0 is a real limit: breakAfter = 0
    // passes "--break-after 0", the default -1 passes nothing.
    if (m_options.breakAfter >= 0)
        args << QStringLiteral("--break-after") << QString::number(m_options.breakAfter);
    if (m_options.stallAfter >= 0)
        args << QStringLiteral("--stall-after") << QString::number(m_options.stallAfter);
    if (!m_options.startDir.isEmpty())
        args << QStringLiteral("--start-dir") << m_options.startDir;
    if (m_options.refuseRenameOnto)
        args << QStringLiteral("--refuse-rename-onto");
    if (m_options.refuseRename)
        args << QStringLiteral("--refuse-rename");
    if (m_options.truncateAfter >= 0)
        args << QStringLiteral("--truncate-after") << QString::number(m_options.truncateAfter);
    if (m_options.storeShort >= 0)
        args << QStringLiteral("--store-short") << QString::number(m_options.storeShort);
    if (m_options.announceSize)
        args << QStringLiteral("--announce-size");
    if (m_options.noSize)
        args << QStringLiteral("--no-size");
    if (m_options.noMdtm)
        args << QStringLiteral("--no-mdtm");
    if (!m_options.tlsCert.isEmpty())
        args << QStringLiteral("--tls-cert") << m_options.tlsCert << QStringLiteral("--tls-key") << m_options.tlsKey;
    if (m_options.tls12)
        args << QStringLiteral("--tls12");
    // Must be the path that setDropAfter() writes; without drops the script is not given it.
    if (m_options.drops)
        args << QStringLiteral("--drop-after-file") << m_dir.path() + QStringLiteral("/drop-after");

    m_process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Passed in the environment, so the password does not show in the argument list.
    env.insert(QStringLiteral("FTP_TEST_PASSWORD"), m_options.password);
    m_process->setProcessEnvironment(env);
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->setStandardOutputFile(QProcess::nullDevice());
    // Debian's packages (pyftpdlib) live under the system interpreter.
    m_process->start(QStringLiteral("/usr/bin/python3"), args);
    if (!m_process->waitForStarted(10000)) {
        // The error text has to be read before reset() destroys the process.
        m_error = QStringLiteral("the FTP server did not start: ") + m_process->errorString();
        m_process.reset();
        return false;
    }
    m_error = ServerProcess::waitForPortFile(*m_process, portFile, 20000, QStringLiteral("the FTP server"),
                                             [this](const QByteArray &text) {
                                                 // Accepting the text also stores the port: "40213"
                                                 // is taken, while empty text, "abc" or "0" is
                                                 // refused.
                                                 bool ok = false;
                                                 m_port = text.toInt(&ok);
                                                 return ok && m_port > 0;
                                             });
    if (m_error.isEmpty())
        return true;
    // Clears the process and any port already stored, but leaves m_error for errorString().
    stop();
    return false;
}

void FtpServerFixture::stop()
{
    if (!m_process)
        return;
    ServerProcess::stop(*m_process);
    m_process.reset();
    m_port = 0;
}

bool FtpServerFixture::isRunning() const
{
    return m_process && m_process->state() == QProcess::Running;
}
