/*
 * Runs one remote connection over either of two sessions, a curl one for FTP and FTP over TLS and
 * an SSH one for SFTP, behind a single set of operations. A server operation first passes
 * usable(), which turns it down while disconnected or while another request runs, then resolves
 * the caller's name against the kept current directory, and only then branches on overSsh. SSH
 * calls after the login go through overSshCall(), which reconnects, guards against re-entry and
 * reports the outcome. The failure reason of both protocols lands in the curl session, where
 * lastError() and lastCancelled() read it. connect() has to succeed first: it settles protocol,
 * host, port and login folder from the settings made before it.
 */
#include "core/ftp/FtpClient.h"
#include "core/ftp/SiteAddress.h"

#include "core/ftp/CurlSession.h"
#include "core/ftp/FtpListing.h"
#include "core/ftp/HostTrust.h"
#include "core/ftp/SftpSession.h"

#include "core/common/RegularFile.h"
#include "core/common/ReplacementFile.h"
#include "core/common/StreamDigest.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>

namespace {

// A path segment or a whole path may go into a URL or a command only without line
// breaks or NUL: those would end the command and start another.
bool safeForCommand(const QString &s)
{
    // An empty string passes, so a caller that needs a name tests for emptiness itself, as
    // absolute() does.
    for (const QChar c : s) {
        if (c.unicode() == 0 || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            return false;
    }
    return true;
}

// "/a/b/../c/" -> "/a/c"; relative paths are taken from base. "" when it climbs above the root.
QString resolvePath(const QString &base, const QString &path)
{
    // With base "/a/b" and path "../c" the joined text is "/a/b/../c"; the parts grow to a, b,
    // shrink to a, and end as a, c, giving "/a/c". Empty segments are skipped, so doubled and
    // trailing slashes vanish, and "/" alone leaves no parts and comes back as "/".
    const QString joined = path.startsWith(QLatin1Char('/')) ? path : base + QLatin1Char('/') + path;
    QStringList parts;
    for (const QString &seg : joined.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (seg == QLatin1String("."))
            continue;
        if (seg == QLatin1String("..")) {
            // No parts left means the path already stands at the root: "/a/../.." drops a, then
            // fails on the second "..". Stopping at the root instead would let a command act on
            // another path than the one named.
            if (parts.isEmpty())
                return QString();
            parts.removeLast();
            continue;
        }
        parts.append(seg);
    }
    return QLatin1Char('/') + parts.join(QLatin1Char('/'));
}

// The download's file, with every byte written also handed to a digest when one is wanted.
class DigestingSink : public QIODevice
{
public:
    // Neither the file nor the digest is owned, so both must outlive the sink. A null digest means
    // that none is wanted.
    DigestingSink(QFile &file, StreamDigest *digest) : m_file(file), m_digest(digest)
    {
        // QIODevice refuses writes on a device that is not open, so opening it here lets a session
        // write to the sink as soon as it is built.
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        // The digest gets only the n bytes the file took, not the size offered. If 4096 bytes are
        // offered and the file takes 1000, hashing all 4096 would count the rest twice once the
        // writer sends it again.
        const qint64 n = m_file.write(data, size);
        if (n < 0)
            setErrorString(m_file.errorString());
        else if (m_digest)
            m_digest->add(data, n);
        return n;
    }

private:
    QFile &m_file;
    StreamDigest *m_digest;
};

// 253 characters is the longest a DNS name can be. The colon is let through for IPv6 addresses,
// whose brackets connect() has removed by then; a slash, a space or an "@" left over from the
// address is refused.
bool validHost(const QString &h)
{
    if (h.isEmpty() || h.size() > 253)
        return false;
    for (const QChar c : h) {
        if (!(c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('_')
              || c == QLatin1Char(':')))
            return false;
    }
    return true;
}

} // namespace

// The layer keeps the current directory itself and hands the sessions only absolute
// paths, so the reused connection's own directory never matters. FTP and FTP over TLS go
// through libcurl's session, SFTP through an SSH session of its own; the curl session
// holds the settings and the last error for both.
struct FtpClient::Private
{
    CurlSession session;
    SftpSession ssh;
    bool overSsh = false;   // this connection is SFTP
    // Raised while an SSH request runs. A progress reporter may let events run, and a call
    // arriving that way must find busy() true and be turned away instead of entering the session a
    // second time.
    bool sshBusy = false;
    bool sshListingCut = false;
    // The server's names are not UTF-8: read one character per byte, sent back the same way.
    bool singleByteNames = false;
    // The bare host as connect() worked it out, without scheme, user, brackets or port; the SSH
    // login and the host key check both use it.
    QString host;
    int port = 0;
    QString home;
    // While connected this is absolute and already resolved, which absolute() relies on when it
    // takes relative names from it. It changes only after the server has confirmed the new folder.
    QString cwd;
    bool connected = false;
    int portSetting = 0;
    QString startFolder;
    QString keyFile;
    // The SSH login's own copy of the timeouts. They are read in logInOverSsh(), so a change
    // reaches SFTP with the next connect().
    int connectTimeout = 20;
    int responseTimeout = 30;
    int stallTimeout = 30;
    HostTrust *trust = nullptr;
    // Takes the place of a null trust in the SSH login, which needs an object to refer to.
    RefusingHostTrust noOneToAsk;
    FtpProgress *progress = nullptr;

    // An empty reason clears the last error; overSshCall() and logInOverSsh() record success that
    // way.
    void fail(const QString &reason, bool cancelled = false) { session.setError(reason, cancelled); }
    void failOverSsh() { fail(ssh.errorString(), ssh.wasCancelled()); }
    bool busy() const { return session.isBusy() || sshBusy; }

    // A path as the SSH server's bytes.
    QByteArray encode(const QString &text) const
    {
        // Latin-1 restores the one byte per character the name was read from: "é" goes out as E9,
        // where UTF-8 would send C3 A9 and name a different file. Text with a character above
        // U+00FF cannot have been read that way, so it goes out as UTF-8 even on such a server.
        if (singleByteNames) {
            bool fits = true;
            for (const QChar c : text)
                fits = fits && c.unicode() <= 0xff;
            if (fits)
                return text.toLatin1();
        }
        return text.toUtf8();
    }

    // One call on the SSH session: a dropped connection is made again first, the outcome
    // is reported as the curl session reports its requests.
    template<typename Call>
    auto overSshCall(Call call) -> decltype(call())
    {
        using Result = decltype(call());
        // Callers read a default-made Result as failure, which holds for bool and std::optional; a
        // call returning another type must also test false when default-made.
        if (!ssh.isConnected() && !ssh.reconnect()) {
            failOverSsh();
            return Result();
        }
        ssh.setProgress(progress);
        sshBusy = true;
        Result result = call();
        // Lowered before finished() is reported, so a reporter that calls the client from there is
        // not refused as busy.
        sshBusy = false;
        if (progress)
            progress->finished();
        if (result)
            fail(QString());
        else
            failOverSsh();
        return result;
    }

    bool logInOverSsh(const QByteArray &user, const QByteArray &password, QString *entryPath);
    std::optional<QList<FtpFindData>> listOverSsh(const QString &dir);

    // Absolute path for a name or path given by a caller, or "" when it cannot be used.
    QString absolute(const QString &path) const
    {
        if (path.isEmpty() || !safeForCommand(path))
            return QString();
        return resolvePath(cwd, path);
    }

    // Absolute path of an entry a command acts on (never the root), or "" with the error set.
    QString entryPath(const QString &name, const char *kind)
    {
        // The root is tested after resolving, so "/a/.." is caught as well as a plain "/". The
        // kind only words the message.
        const QString p = absolute(name);
        if (p.isEmpty() || p == QLatin1String("/")) {
            fail(QStringLiteral("Invalid %1 name.").arg(QLatin1String(kind)));
            return QString();
        }
        return p;
    }

    // Leaves the reason in the last error when it returns false, so callers just return. SFTP is
    // left out of the login test because overSshCall() makes a dropped SSH connection again, while
    // an FTP session that has ended needs a new connect().
    bool usable()
    {
        // A session that ended by itself (its replies fell out of step) is gone for good.
        if (connected && !overSsh && !session.isLoggedIn())
            connected = false;
        if (!connected) {
            fail(QStringLiteral("Not connected."));
            return false;
        }
        if (busy()) {
            fail(QStringLiteral("Another request is still running."));
            return false;
        }
        return true;
    }

    // One command on one entry: making or removing a folder, deleting a file.
    bool runOn(const QString &name, const char *kind, CurlSession::Command command)
    {
        if (!usable())
            return false;
        const QString p = entryPath(name, kind);
        if (p.isEmpty())
            return false;
        if (!overSsh)
            return session.run(command, p);
        // A new Command value needs its own case here; without one it ends in the false below and
        // fails over SFTP.
        return overSshCall([&] {
            switch (command) {
            case CurlSession::Command::MakeDirectory:
                return ssh.makeDirectory(encode(p));
            case CurlSession::Command::RemoveDirectory:
                return ssh.removeDirectory(encode(p));
            case CurlSession::Command::DeleteFile:
                return ssh.removeFile(encode(p));
            }
            return false;
        });
    }
};

bool FtpClient::Private::logInOverSsh(const QByteArray &user, const QByteArray &password, QString *entryPath)
{
    // Host and port come from the members, so connect() has to store them before it calls this.
    SftpSession::Login login;
    login.host = host;
    login.port = port;
    login.user = user;
    login.password = password;
    login.siteKeyFile = keyFile;
    login.connectSeconds = connectTimeout;
    login.responseSeconds = responseTimeout;
    login.stallSeconds = stallTimeout;
    HostTrust &asked = trust ? *trust : noOneToAsk;
    // Receives the reason when the host key check turns the server down. It says more than the
    // session's general connection error, so it is preferred below when it is not empty.
    QString refused;
    const auto acceptKey = [this, &asked, &refused](const QByteArray &blob) {
        return settleHostKey(asked, host, port, blob, &refused);
    };
    ssh.setProgress(progress);
    sshBusy = true;
    bool ok = ssh.connect(login, acceptKey, asked);
    QByteArray entry;
    if (ok) {
        // The login counts only once the server has named the folder it starts in, since connect()
        // builds the home and current directory from it. An empty answer is handled as a failed
        // login.
        entry = ssh.realPath(".");
        ok = !entry.isEmpty();
    }
    sshBusy = false;
    if (progress)
        progress->finished();
    if (!ok) {
        if (refused.isEmpty())
            failOverSsh();
        else
            fail(refused);
        // The reason was copied into the curl session just above, so closing the SSH session
        // cannot lose it.
        ssh.close();
        return false;
    }
    // Only the error flag of this decoding matters; the text itself is not used. A lone byte E9 in
    // the path is no valid UTF-8 and marks the server as single-byte. The stateless flag makes a
    // sequence cut off at the end count as an error too. A pure ASCII path proves nothing, so
    // listOverSsh() looks again at the names it receives.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8.decode(entry);
    singleByteNames = utf8.hasError();
    *entryPath = FtpListing::decodeName(entry);
    fail(QString());
    return true;
}

std::optional<QList<FtpFindData>> FtpClient::Private::listOverSsh(const QString &dir)
{
    std::optional<QList<SftpSession::Entry>> entries =
        overSshCall([&] { return ssh.list(encode(dir), kMaxListingLines, &sshListingCut); });
    if (!entries)
        return std::nullopt;
    // The names are checked together: a single one that is not UTF-8 settles the question for the
    // whole server.
    QByteArray allNames;
    for (const SftpSession::Entry &e : *entries)
        allNames += e.name;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8.decode(allNames);
    // Raised here but never lowered. A folder with only ASCII names decodes without error and must
    // not undo what the login or an earlier listing found; connect() resets the flag for the next
    // server.
    if (utf8.hasError())
        singleByteNames = true;
    QList<FtpFindData> out;
    out.reserve(entries->size());
    for (const SftpSession::Entry &e : *entries) {
        FtpFindData f;
        f.name = FtpListing::decodeName(e.name);
        // A name that cannot stand for one entry is left out, like any listing's.
        if (!FtpListing::isSafeName(f.name))
            continue;
        f.attributes = e.directory ? 16 : 128;
        f.size = e.size;
        // A size of 5368709120 (5 GiB) leaves 1073741824 in the low half. A negative size, meaning
        // unknown, becomes 0 here; masking it directly would turn -1 into 4294967295.
        f.sizeLow = quint32(quint64(qMax<qint64>(0, e.size)) & 0xffffffffu);
        // Links were followed: what they lead to is known, a folder or not.
        f.knownFile = !e.directory;
        f.modified = e.modified;
        out.append(f);
    }
    return out;
}

FtpClient::FtpClient()
    : d(std::make_unique<Private>())
{
}

FtpClient::~FtpClient() = default;

bool FtpClient::autodial()
{
    return true;
}

bool FtpClient::open()
{
    return d->session.open();
}

bool FtpClient::connect(const QString &server, const QString &user, const QString &password)
{
    // Tested before close(), which does nothing while a request runs and would leave the old
    // connection in place under the new login.
    if (d->busy()) {
        d->fail(QStringLiteral("Another request is still running."));
        return false;
    }
    close();
    if (!open())
        return false;
    QString host = server.trimmed();
    // A scheme in front chooses the protocol; "ftp://" keeps the site's own.
    if (host.startsWith(QLatin1String("sftp://"), Qt::CaseInsensitive))
        d->session.setProtocol(RemoteProtocol::Sftp);
    else if (host.startsWith(QLatin1String("ftps://"), Qt::CaseInsensitive))
        d->session.setProtocol(RemoteProtocol::FtpTls);
    if (const qsizetype scheme = host.indexOf(QLatin1String("://")); scheme >= 0)
        host = host.mid(scheme + 3);
    // "user@host": the address names who logs in, so sites on one host stay apart.
    const SiteAddress::Parts named = SiteAddress::split(host);
    host = named.host;
    const QString login = named.user.isEmpty() ? user : named.user;
    // Only trailing slashes are dropped. In "host/dir" the inner slash stays in the host, and
    // validHost() refuses the address.
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    // Worked out after the scheme has been read, because the scheme may have changed the protocol
    // and with it the default. A port in the address replaces this value.
    int port = d->portSetting > 0 ? d->portSetting : defaultPort(d->session.protocol());
    // host, host:port, or [v6]:port
    if (host.startsWith(QLatin1Char('['))) {
        const qsizetype end = host.indexOf(QLatin1Char(']'));
        if (end < 0) {
            d->fail(QStringLiteral("Invalid server name."));
            return false;
        }
        const QString rest = host.mid(end + 1);
        // In "[::1]:2121" the bracket closes at index 4, so the host is the three characters "::1"
        // and the rest, ":2121", gives the port. Anything else behind the bracket sets port 0,
        // which is refused below.
        host = host.mid(1, end - 1);
        if (!rest.isEmpty()) {
            bool ok = false;
            port = rest.startsWith(QLatin1Char(':')) ? rest.mid(1).toInt(&ok) : 0;
            if (!ok)
                port = 0;
        }
    } else if (const qsizetype colon = host.lastIndexOf(QLatin1Char(':')); colon >= 0) {
        // "host:" and "host:ftp" hold no number and get port 0, so they fail below instead of
        // quietly falling back to the default port.
        bool ok = false;
        port = host.mid(colon + 1).toInt(&ok);
        if (!ok)
            port = 0;
        host.truncate(colon);
    }
    if (!validHost(host) || port <= 0 || port > 65535) {
        d->fail(QStringLiteral("Invalid server name."));
        return false;
    }
    // USER and PASS are commands too: a line break would start another one.
    if (!safeForCommand(login) || !safeForCommand(password)) {
        d->fail(QStringLiteral("The user name or password holds a line break."));
        return false;
    }
    QString entryPath;
    // These are stored ahead of the login because logInOverSsh() reads host and port from here.
    // The flag for single-byte names belongs to the previous server and starts afresh.
    d->host = host;
    d->port = port;
    d->overSsh = d->session.protocol() == RemoteProtocol::Sftp;
    d->singleByteNames = false;
    if (d->overSsh ? !d->logInOverSsh(login.toUtf8(), password.toUtf8(), &entryPath)
                   : !d->session.logIn(host, port, login.toUtf8(), password.toUtf8(), &entryPath)) {
        // Read out before close() and set again after it, so the caller sees why the login failed
        // whatever closing does to the session's error.
        const QString reason = lastError();
        const bool cancelled = lastCancelled();
        close();
        d->fail(reason, cancelled);
        return false;
    }
    // A server that reports no absolute folder is taken to start at the root, since relative names
    // need an absolute path to start from.
    d->home = entryPath.startsWith(QLatin1Char('/')) ? resolvePath(QString(), entryPath) : QStringLiteral("/");
    d->cwd = d->home;
    // Set before the start folder is entered: setCurrentDirectory() goes through usable(), which
    // would refuse with "Not connected." otherwise.
    d->connected = true;
    if (!d->startFolder.isEmpty()) {
        // A relative start folder is taken from the login folder: "web" with home "/home/u"
        // becomes "/home/u/web". When the result is the folder the login already led to, no
        // request is sent.
        const QString start = d->absolute(d->startFolder.startsWith(QLatin1Char('/'))
                                              ? d->startFolder
                                              : d->home + QLatin1Char('/') + d->startFolder);
        if (start.isEmpty() || (start != d->cwd && !setCurrentDirectory(start))) {
            const QString reason = d->session.error();
            close();
            d->fail(QStringLiteral("The start folder ") + d->startFolder + QStringLiteral(" cannot be opened: ")
                    + reason);
            return false;
        }
    }
    return true;
}

void FtpClient::close()
{
    // A close arriving from inside a progress report is ignored, because the session is still in
    // use further up the call stack. To stop a running request, the reporter returns false.
    if (d->busy())
        return;
    d->session.close();
    d->ssh.close();
    d->connected = false;
    d->cwd.clear();
    d->home.clear();
}

bool FtpClient::isConnected() const
{
    // An SSH connection that dropped still counts as connected, since the next request makes it
    // again; an FTP one counts only as long as its session is logged in.
    return d->connected && (d->overSsh || d->session.isLoggedIn());
}

QString FtpClient::currentDirectory()
{
    return d->connected ? d->cwd : QString();
}

QString FtpClient::loginDirectory() const
{
    return d->connected ? d->home : QString();
}

bool FtpClient::setCurrentDirectory(const QString &path)
{
    if (!d->usable())
        return false;
    const QString target = d->absolute(path);
    if (target.isEmpty()) {
        d->fail(QStringLiteral("Invalid directory name."));
        return false;
    }
    // The server decides whether the directory exists.
    if (d->overSsh) {
        const std::optional<SftpSession::Stat> st = d->overSshCall([&] { return d->ssh.stat(d->encode(target)); });
        if (!st)
            return false;
        if (!st->directory) {
            d->fail(QStringLiteral("Not a folder: ") + target);
            return false;
        }
    } else if (!d->session.checkDirectory(target)) {
        return false;
    }
    // Reached only after the server has confirmed the folder, so a failed change leaves the old
    // one current.
    d->cwd = target;
    return true;
}

bool FtpClient::isDirectory(const QString &path)
{
    if (!d->usable())
        return false;
    const QString target = d->absolute(path);
    if (target.isEmpty()) {
        d->fail(QStringLiteral("Invalid directory name."));
        return false;
    }
    if (d->overSsh) {
        const std::optional<SftpSession::Stat> st = d->overSshCall([&] { return d->ssh.stat(d->encode(target)); });
        // False covers both a path that is no folder and a question that failed. Over SFTP the
        // last error tells them apart: overSshCall() clears it when the server answered.
        return st && st->directory;
    }
    return d->session.checkDirectory(target);
}

std::optional<QList<FtpFindData>> FtpClient::find(const QString &pattern)
{
    if (!d->usable())
        return std::nullopt;
    QString dir = d->cwd;
    QString only;
    if (!pattern.isEmpty() && pattern != QLatin1String("*")) {
        const QString abs = d->absolute(pattern);
        if (abs.isEmpty() || abs == QLatin1String("/")) {
            d->fail(QStringLiteral("Invalid path."));
            return std::nullopt;
        }
        const qsizetype slash = abs.lastIndexOf(QLatin1Char('/'));
        dir = slash == 0 ? QStringLiteral("/") : abs.left(slash);
        only = abs.mid(slash + 1);
    }
    // Even a single name costs a listing of its whole folder, which is filtered here. If that
    // listing was cut at its line limit, an entry beyond the cut is reported as not found, so
    // lastListingCut() matters for this result too.
    auto list = listDirectory(dir);
    if (!list || only.isEmpty())
        return list;
    // A last part with "*" or "?" is a pattern; otherwise it names one entry.
    const bool wildcard = only.contains(QLatin1Char('*')) || only.contains(QLatin1Char('?'));
    // The expression is anchored at both ends, so "*.htm" does not match "index.html". Matching is
    // case-sensitive.
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(only));
    QList<FtpFindData> matching;
    for (const FtpFindData &e : *list) {
        if (wildcard ? re.match(e.name).hasMatch() : e.name == only)
            matching.append(e);
    }
    return matching;
}

std::optional<QList<FtpFindData>> FtpClient::listDirectory(const QString &path)
{
    if (!d->usable())
        return std::nullopt;
    const QString dir = d->absolute(path);
    if (dir.isEmpty()) {
        d->fail(QStringLiteral("Invalid path."));
        return std::nullopt;
    }
    if (d->overSsh)
        return d->listOverSsh(dir);
    const std::optional<CurlSession::Listing> listing = d->session.list(dir, kMaxListingLines);
    if (!listing)
        return std::nullopt;
    return FtpListing::parseListing(listing->text, listing->machine);
}

bool FtpClient::createDirectory(const QString &name)
{
    return d->runOn(name, "directory", CurlSession::Command::MakeDirectory);
}

bool FtpClient::removeDirectory(const QString &path)
{
    return d->runOn(path, "directory", CurlSession::Command::RemoveDirectory);
}

bool FtpClient::deleteFile(const QString &name)
{
    return d->runOn(name, "file", CurlSession::Command::DeleteFile);
}

bool FtpClient::renameFile(const QString &oldPath, const QString &newName)
{
    if (!d->usable())
        return false;
    const QString from = d->entryPath(oldPath, "file");
    // The new name is taken from the current directory, not from the old entry's folder: with
    // "/site" current, renaming "docs/a.htm" to "b.htm" moves it to "/site/b.htm".
    const QString to = from.isEmpty() ? QString() : d->entryPath(newName, "file");
    if (to.isEmpty())
        return false;
    if (d->overSsh)
        return d->overSshCall([&] { return d->ssh.rename(d->encode(from), d->encode(to)); });
    return d->session.rename(from, to);
}

bool FtpClient::getFile(const QString &remote, const QString &local, TransferType type, qint64 announcedSize,
                        QByteArray *sha256)
{
    if (!d->usable())
        return false;
    const QString p = d->entryPath(remote, "file");
    if (p.isEmpty())
        return false;
    // Written beside the target and renamed into place only when the transfer is whole,
    // so a broken download leaves the old local file as it was.
    ReplacementFile out(local);
    if (!out.open()) {
        d->fail(out.errorString());
        return false;
    }
    // Declared ahead of the sink, which keeps a pointer into it, so that the digest is destroyed
    // after the sink. It stays empty unless the caller wants the hash.
    std::optional<StreamDigest> digest;
    DigestingSink sink(*out.file(), sha256 ? &digest.emplace() : nullptr);
    if (d->overSsh) {
        // SFTP has no text mode; the session checks the size itself (a link's target's).
        if (!d->overSshCall([&] { return d->ssh.download(d->encode(p), sink, announcedSize); }))
            return false;
        if (!out.commit()) {
            d->fail(out.errorString());
            return false;
        }
        // Handed over only after the commit, so a digest stands for a file that is in place; after
        // a failure *sha256 still holds what the caller had there.
        if (sha256)
            *sha256 = digest->result();
        return true;
    }
    qint64 arrived = 0;
    qint64 announced = -1;
    if (!d->session.download(p, &sink, type == TransferType::Ascii, &arrived, &announced))
        return false;
    // A server's text mode only ever adds CRs to what it stores, so fewer bytes than it
    // announced means the transfer was cut, whatever the final reply said.
    announced = qMax(announced, announcedSize);
    // The larger announcement counts: with 5000 from the server and 5200 from the listing, 5100
    // arrived bytes fail. If neither is known the value stays -1 and the test is skipped. More
    // bytes than announced are accepted, as text mode can add some.
    if (announced >= 0 && arrived < announced) {
        d->fail(QStringLiteral("The download ended early: %1 of %2 bytes arrived.").arg(arrived).arg(announced));
        return false;
    }
    if (!out.commit()) {
        d->fail(out.errorString());
        return false;
    }
    if (sha256)
        *sha256 = digest->result();
    return true;
}

bool FtpClient::putFile(const QString &local, const QString &remote, TransferType type,
                        std::optional<RemoteStamp> *stored)
{
    // Emptied before the first early return, so a failed upload cannot leave an older stamp behind
    // that looks like its result.
    if (stored)
        stored->reset();
    if (!d->usable())
        return false;
    const QString p = d->entryPath(remote, "file");
    if (p.isEmpty())
        return false;
    QFile in(local);
    QString error;
    // The local file is opened before the server is asked for anything, so one that cannot be read
    // leaves the remote file untouched.
    if (!RegularFile::openForReading(in, &error)) {
        d->fail(error);
        return false;
    }
    if (d->overSsh) {
        std::optional<SftpSession::Stat> written;
        const bool ok = d->overSshCall([&] { return d->ssh.upload(in, in.size(), d->encode(p), stored ? &written : nullptr); });
        // An upload can succeed without the server telling size and time. The result is then still
        // true and *stored stays empty, which tells the caller to ask stat().
        if (ok && stored && written)
            *stored = RemoteStamp{written->size, written->modified};
        return ok;
    }
    return d->session.upload(&in, p, type == TransferType::Ascii);
}

std::optional<RemoteStamp> FtpClient::stat(const QString &remote)
{
    if (!d->usable())
        return std::nullopt;
    const QString p = d->entryPath(remote, "file");
    if (p.isEmpty())
        return std::nullopt;
    if (d->overSsh) {
        const std::optional<SftpSession::Stat> st = d->overSshCall([&] { return d->ssh.stat(d->encode(p)); });
        if (!st)
            return std::nullopt;
        return RemoteStamp{st->size, st->modified};
    }
    return d->session.stat(p);
}

void FtpClient::setProgress(FtpProgress *progress)
{
    // Kept here for the SSH session, which is handed the pointer anew at each call, and passed to
    // the curl session directly. The reporter must stay alive until it is replaced.
    d->progress = progress;
    d->session.setProgress(progress);
}

FtpProgress *FtpClient::progressReporter() const
{
    return d->session.progress();
}

void FtpClient::setPassive(bool passive)
{
    d->session.setPassive(passive);
}

void FtpClient::setProtocol(RemoteProtocol protocol)
{
    d->session.setProtocol(protocol);
}

RemoteProtocol FtpClient::protocol() const
{
    return d->session.protocol();
}

void FtpClient::setPort(int port)
{
    // A value out of range counts as not set and leads to the protocol's default port, unlike a
    // bad port in the address, which fails the connect.
    d->portSetting = port > 0 && port <= 65535 ? port : 0;
}

void FtpClient::setStartFolder(const QString &folder)
{
    // Read only by connect(); setting it on a live connection moves nothing.
    d->startFolder = folder.trimmed();
}

void FtpClient::setAuthorityFolder(const QString &folder)
{
    d->session.setAuthorityFolder(folder);
}

void FtpClient::setHostTrust(HostTrust *trust)
{
    d->trust = trust;
    d->session.setHostTrust(trust);
}

void FtpClient::setKeyFile(const QString &file)
{
    d->keyFile = file.trimmed();
}

int FtpClient::defaultPort(RemoteProtocol protocol)
{
    return protocol == RemoteProtocol::Sftp ? 22 : 21;
}

void FtpClient::setTimeouts(int connectSeconds, int responseSeconds, int stallSeconds)
{
    d->session.setTimeouts(connectSeconds, responseSeconds, stallSeconds);
    // Held to at least one second, so a zero or negative setting never reaches the SSH login.
    d->connectTimeout = qMax(1, connectSeconds);
    d->responseTimeout = qMax(1, responseSeconds);
    d->stallTimeout = qMax(1, stallSeconds);
}

bool FtpClient::isBusy() const
{
    return d->busy();
}

bool FtpClient::lastListingCut() const
{
    return d->overSsh ? d->sshListingCut : d->session.lastListingCut();
}

QString FtpClient::lastError() const
{
    return d->session.error();
}

bool FtpClient::lastCancelled() const
{
    return d->session.errorCancelled();
}

QString FtpClient::joinPath(const QString &dir, const QString &name)
{
    // An empty dir stands for the root. An absolute name replaces dir altogether: "/a" and "/b"
    // give "/b", while "/a" and ".." give "/". Line breaks are not looked for here; absolute()
    // refuses them once the path is used in a call.
    return resolvePath(dir.isEmpty() ? QStringLiteral("/") : dir, name);
}
