#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <optional>

class FtpProgress;
class HostTrust;
class QIODevice;

// One SSH connection with its SFTP channel: libssh for the connection and the login, the
// file protocol (version 3) spoken here, so that reads and writes go many at a time and
// every wait counts from the last byte the server sent. Paths are the server's bytes;
// what they mean as text is the caller's business. Not thread-safe; one call at a time.
class SftpSession
{
public:
    struct Login
    {
        QString host;
        int port = 22;
        QByteArray user;
        QByteArray password;        // "" for none: never sent empty
        QString siteKeyFile;        // a key file the site names, tried before the usual ones
        int connectSeconds = 20;
        int responseSeconds = 30;
        int stallSeconds = 30;
    };

    struct Entry
    {
        QByteArray name;
        bool directory = false;
        bool link = false;          // a symbolic link; the other fields are its target's
        bool dangling = false;      // a link whose target cannot be read (fields are the link's own)
        qint64 size = -1;
        QDateTime modified;         // UTC; invalid when unknown
    };

    struct Stat
    {
        bool directory = false;
        qint64 size = -1;
        QDateTime modified;
    };

    SftpSession();
    ~SftpSession();
    SftpSession(const SftpSession &) = delete;
    SftpSession &operator=(const SftpSession &) = delete;

    // Connects, has acceptHostKey decide about the server's key (its blob in SSH wire form)
    // before anything of the login is sent, then logs in: the SSH agent, the site's key
    // file, the user's key files, then the password. trust gives key passphrases.
    bool connect(const Login &login, const std::function<bool(const QByteArray &keyBlob)> &acceptHostKey,
                 HostTrust &trust);
    // Connects again with the login, host key decision and passphrases of the last
    // connect(): a connection the server or the network dropped is made anew.
    bool reconnect();
    // Ends the connection and forgets the login's secrets.
    void close();
    bool isConnected() const;

    // Null for none; told about every wait and transfer, false cancels the call. Set before
    // each call: it starts the call uncancelled.
    void setProgress(FtpProgress *progress);
    // The last call ended because the reporter said stop.
    bool wasCancelled() const;

    // The absolute form of a path ("." for the login folder); empty on failure.
    QByteArray realPath(const QByteArray &path);
    // Follows links; nullopt when missing or on failure.
    std::optional<Stat> stat(const QByteArray &path);
    // Every entry but "." and "..", links followed for their kind and size. At most
    // maxEntries; *cut tells when there were more.
    std::optional<QList<Entry>> list(const QByteArray &dir, int maxEntries, bool *cut);
    bool makeDirectory(const QByteArray &path);
    bool removeDirectory(const QByteArray &path);
    bool removeFile(const QByteArray &path);
    bool rename(const QByteArray &from, const QByteArray &to);
    // The whole file into sink; fails when fewer bytes arrive than the file held when
    // opened (or than expectedSize, when that is larger).
    bool download(const QByteArray &path, QIODevice &sink, qint64 expectedSize = -1);
    // The whole of source (size bytes) to path, created or truncated. With written, the
    // attributes of the file as the server holds it once the last write is done (asked with
    // the close, at no extra wait); left empty when the server did not tell them.
    bool upload(QIODevice &source, qint64 size, const QByteArray &path, std::optional<Stat> *written = nullptr);

    QString errorString() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
