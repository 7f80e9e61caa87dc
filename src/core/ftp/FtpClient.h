#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>

// Our FTP client layer: the operations the remote browser and the uploads rely on,
// one synchronous call at a time on the user-interface thread. Failures come back
// as the operation's result (with lastError() for the record); the layer never
// shows a message itself and never puts the password into a URL, a log or a message.

enum class TransferType { Ascii = 1, Binary = 2 };

// How a site is reached. FtpTls is explicit TLS (AUTH TLS) on the FTP port, required for
// the control and the data connections.
enum class RemoteProtocol { Ftp, FtpTls, Sftp };

class HostTrust;

// One listed entry. attributes is 16 for a directory, 128 (normal) for a file;
// sizeLow is the low 32 bits of the size. The name is untrusted server data.
struct FtpFindData
{
    quint32 attributes = 0;
    quint32 sizeLow = 0;
    qint64 size = -1;       // whole size where known
    QString name;
    // The listing said plainly that this is a file (not a link, not of unknown type),
    // so there is no need to ask the server whether it is a directory.
    bool knownFile = false;
    // When the entry was last changed (UTC), where the listing says; invalid otherwise.
    QDateTime modified;
};

// What a remote file looked like at one moment: enough to tell that it changed since.
struct RemoteStamp
{
    qint64 size = -1;           // -1 when the server does not say
    QDateTime modified;         // UTC; invalid when the server does not say
    bool operator==(const RemoteStamp &o) const { return size == o.size && modified == o.modified; }
};

// Told about transfer progress; returns false to cancel the running call.
class FtpProgress
{
public:
    virtual ~FtpProgress() = default;
    virtual bool progress(qint64 done, qint64 total) = 0; // total < 0 when unknown
    virtual void finished() = 0;
};

class FtpClient
{
public:
    FtpClient();
    ~FtpClient();
    FtpClient(const FtpClient &) = delete;
    FtpClient &operator=(const FtpClient &) = delete;

    // Prepares the library's session handle; false when it cannot be had. connect()
    // calls it when needed.
    bool open();

    // Nothing to dial on this platform: always true.
    static bool autodial();

    // server is the site's URL text: a host, optionally "host:port" (the protocol's own
    // port when none: see setPort). Logs in; false on failure. Over SFTP the server's host key
    // is checked against known_hosts before anything of the login is sent; then the SSH
    // agent, the site's key file (setKeyFile), the user's key files and then the password
    // are tried, in that order; an empty password is never sent, and a failed login names
    // the methods that were tried. Active mode is refused over TLS (its data would go in
    // clear). A reply that does not answer its command ends the session.
    bool connect(const QString &server, const QString &user, const QString &password);
    void close();
    bool isConnected() const;

    // The current remote directory (absolute, kept by the layer and checked with the
    // server on every change); "" when not connected.
    QString currentDirectory();
    // The directory the server put the user in at login (absolute); "" when not connected.
    QString loginDirectory() const;
    // Relative or absolute; checked with the server.
    bool setCurrentDirectory(const QString &path);
    // Whether path (relative or absolute) is a folder, asked of the server with one request;
    // the current directory stays as it is.
    bool isDirectory(const QString &path);

    // The entries of the current directory (pattern "*") or of one path, in the
    // server's order. nullopt on failure; an empty list when nothing was found.
    // A path names one entry: the result holds that entry alone, or nothing. A last
    // part with "*" or "?" ("docs/*.htm") is matched against the names of its folder.
    std::optional<QList<FtpFindData>> find(const QString &pattern = QStringLiteral("*"));
    // The entries of a directory (relative or absolute path), in the server's order.
    // MLSD where the server has it, else LIST.
    std::optional<QList<FtpFindData>> listDirectory(const QString &path);
    // A listing stops after this many lines (a server may send one without end); the
    // entries up to there are the result, and lastListingCut() tells it was cut.
    static constexpr int kMaxListingLines = 100000;
    bool lastListingCut() const;

    // Names relative to the current directory, or absolute paths.
    bool createDirectory(const QString &name);
    bool removeDirectory(const QString &path);
    bool deleteFile(const QString &name);
    bool renameFile(const QString &oldPath, const QString &newName);
    // Overwrites local only when the transfer is complete (temporary file beside it).
    // A download that brings fewer bytes than the server announced (SIZE, its 150 reply,
    // or announcedSize from a listing when >= 0) fails and replaces nothing. With sha256, the
    // SHA-256 of the bytes written is put there (read as they arrive, on a thread of its own).
    bool getFile(const QString &remote, const QString &local, TransferType type, qint64 announcedSize = -1,
                 QByteArray *sha256 = nullptr);
    // With stored: over SFTP, the size and time of the file as the server holds it once
    // written come with the transfer itself (*stored set where the server tells them); over
    // FTP they would cost a request of their own, so *stored stays empty: ask stat().
    bool putFile(const QString &local, const QString &remote, TransferType type,
                 std::optional<RemoteStamp> *stored = nullptr);
    // The size and modification time of one file (SIZE and MDTM, or the SFTP attributes);
    // nullopt when the server cannot tell (the file is missing, or the call failed).
    std::optional<RemoteStamp> stat(const QString &remote);

    // Null for none. Not owned. Called during every request; returning false cancels it,
    // and the call then fails.
    void setProgress(FtpProgress *progress);
    FtpProgress *progressReporter() const;
    // True while a request runs (a progress reporter may let events run meanwhile);
    // any other call then fails at once rather than re-entering the library.
    bool isBusy() const;
    // Passive mode (EPSV, then PASV) is the default; active mode is a site's choice.
    void setPassive(bool passive);
    // Set before connect(). FTP is the default.
    void setProtocol(RemoteProtocol protocol);
    RemoteProtocol protocol() const;
    // The port used when the server text names none; 0 (the default) for the protocol's
    // own (21, or 22 for SFTP).
    void setPort(int port);
    // A folder (absolute, or relative to the login directory) made current right after
    // the login; "" for none. A start folder that cannot be opened fails the connect.
    void setStartFolder(const QString &folder);
    // A private key file the site names for SFTP, tried before the user's usual ones; ""
    // for none. Set before connect().
    void setKeyFile(const QString &file);
    // Decides about servers not seen before and asks for key passphrases. Null (the
    // default): no server that is not on file yet is trusted. Not owned.
    void setHostTrust(HostTrust *trust);
    static int defaultPort(RemoteProtocol protocol);
    // The authorities FTP over TLS trusts: a folder of certificates named by their hash
    // (the system's, /etc/ssl/certs, by default).
    void setAuthorityFolder(const QString &folder);
    // Seconds: connecting, waiting for a server reply, a transfer without progress.
    // Defaults 20, 30, 30.
    void setTimeouts(int connectSeconds, int responseSeconds, int stallSeconds);

    // dir + "/" + name resolved to one absolute path ("." and ".." applied); "" when
    // it would climb above the root.
    static QString joinPath(const QString &dir, const QString &name);

    QString lastError() const;
    // The last call failed because the progress reporter cancelled it (the user asked to
    // stop): not a fault of the server or the connection.
    bool lastCancelled() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
