#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

// A real FTP server (tests/ftp/ftpserver.py under /usr/bin/python3) on 127.0.0.1 and a
// port the system picks, serving its own temporary root folder. Stopped by its
// process id when the fixture goes.
class FtpServerFixture
{
public:
    struct Options
    {
        QString user = QStringLiteral("tester");
        QString password = QStringLiteral("secret");
        bool noMlsd = false;        // only LIST
        bool silent = false;        // accepts connections, then says nothing
        qint64 breakAfter = -1;     // data connections closed after this many bytes
        qint64 stallAfter = -1;     // data stops after this many bytes
        QString startDir;           // login directory inside the root ("" = "/")
        bool refuseRenameOnto = false; // RNTO onto an existing name is refused (553)
        bool refuseRename = false;     // every RNTO is refused (553)
        qint64 truncateAfter = -1;  // downloads end after this many bytes, confirmed with 226
        qint64 storeShort = -1;     // uploads keep only this many bytes, confirmed with 226
        bool announceSize = false;  // the reply to RETR names the size ("(N bytes)")
        bool noSize = false;        // the server does not know SIZE
        bool noMdtm = false;        // the server does not know MDTM
        bool drops = false;         // setDropAfter() can make the server hang up mid-transfer
        QString tlsCert;            // FTP over TLS with this certificate and key (PEM files)
        QString tlsKey;
        bool tls12 = false;         // FTP over TLS speaks TLS 1.2 at most
    };

    FtpServerFixture();
    explicit FtpServerFixture(const Options &options);
    ~FtpServerFixture();
    FtpServerFixture(const FtpServerFixture &) = delete;
    FtpServerFixture &operator=(const FtpServerFixture &) = delete;

    // Starts the server and waits until it listens; false (see errorString) when it did not.
    bool start();
    void stop();
    bool isRunning() const;

    QString host() const { return QStringLiteral("127.0.0.1"); }
    int port() const { return m_port; }
    // "127.0.0.1:port", as a site's URL box would hold it.
    QString hostPort() const;
    QString user() const { return m_options.user; }
    QString password() const { return m_options.password; }
    // The folder served as "/".
    QString root() const;
    QString errorString() const { return m_error; }

    // Helpers to lay out the served tree; paths are relative to the root.
    bool makeDir(const QString &relPath) const;
    bool writeFile(const QString &relPath, const QByteArray &data) const;
    QByteArray readFile(const QString &relPath) const;
    QString pathOf(const QString &relPath) const;

    // With Options::drops: from the next transfer on, the server hangs up the data and the
    // control connection together, without a reply, once n bytes have moved (n < 0: never).
    bool setDropAfter(qint64 n) const;

private:
    Options m_options;
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
    int m_port = 0;
    QString m_error;
};
