#pragma once

#include "core/ftp/FtpClient.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

class HostTrust;
class QFile;
class QIODevice;

// One libcurl handle and what it takes to reach one FTP server, plain or over TLS: the
// login (certificates), the options every request carries, the commands, and the server's
// bytes for names. Every reply must answer the command it follows: one out of step ends
// the session. The library stays inside this
// class's source. Paths are absolute and already checked by the caller; every failure
// leaves its reason in error(). One request at a time: isBusy() while one runs.
class CurlSession
{
public:
    CurlSession();
    ~CurlSession();
    CurlSession(const CurlSession &) = delete;
    CurlSession &operator=(const CurlSession &) = delete;

    // The library's handle; false (with the error set) when it cannot be had.
    bool open();
    // Logs in to host:port; *entryPath is the directory the server put the user in, as it
    // said it ("" when it did not). Calls open() when needed.
    bool logIn(const QString &host, int port, const QByteArray &user, const QByteArray &password,
               QString *entryPath);
    // Ends the connection (QUIT after a login) and forgets the secrets. Nothing while busy.
    void close();
    bool isBusy() const;
    // False once the session has ended, by close() or because its replies fell out of step.
    bool isLoggedIn() const;

    // Whether the directory exists, asked of the server.
    bool checkDirectory(const QString &path);

    // A directory's listing as the server sent it: machine facts (MLSD) where the server
    // has them, else its LIST. A listing of more than lineLimit lines is cut there (cut).
    struct Listing
    {
        QByteArray text;
        bool machine = false;
        bool cut = false;
    };
    std::optional<Listing> list(const QString &dir, qsizetype lineLimit);
    bool lastListingCut() const;

    enum class Command { MakeDirectory, RemoveDirectory, DeleteFile };
    bool run(Command command, const QString &path);
    bool rename(const QString &from, const QString &to);

    // Writes the file into sink (text: the FTP text type). *arrived counts the
    // bytes as they came over the wire, before any line-end conversion; *announced is the
    // largest size the server announced (SIZE, the transfer's own, its 150 reply), -1 for none.
    bool download(const QString &path, QIODevice *sink, bool text, qint64 *arrived, qint64 *announced);
    bool upload(QFile *source, const QString &path, bool text);
    // One file's size and time: MLST where the server has it, else SIZE and MDTM.
    std::optional<RemoteStamp> stat(const QString &path);

    void setProtocol(RemoteProtocol protocol);
    RemoteProtocol protocol() const;
    void setPassive(bool passive);
    void setAuthorityFolder(const QString &folder);
    void setHostTrust(HostTrust *trust);
    void setTimeouts(int connectSeconds, int responseSeconds, int stallSeconds);
    void setProgress(FtpProgress *progress);
    FtpProgress *progress() const;

    QString error() const;
    // The last call was stopped by the progress reporter: not a failure of the server's.
    bool errorCancelled() const;
    void setError(const QString &error, bool cancelled = false);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
