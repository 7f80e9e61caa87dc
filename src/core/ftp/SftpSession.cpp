#include "core/ftp/SftpSession.h"

#include "core/common/Logging.h"
#include "core/ftp/FtpClient.h"
#include "core/ftp/HostTrust.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QHash>
#include <QMap>
#include <QSet>

#include <cstring>
#include <libssh/libssh.h>

namespace {

// The file protocol's packet types and flags (version 3).
enum : quint8 {
    FxpInit = 1, FxpVersion = 2, FxpOpen = 3, FxpClose = 4, FxpRead = 5, FxpWrite = 6, FxpFstat = 8,
    FxpOpendir = 11, FxpReaddir = 12, FxpRemove = 13, FxpMkdir = 14, FxpRmdir = 15, FxpRealpath = 16,
    FxpStat = 17, FxpRename = 18, FxpExtended = 200,
    FxpStatus = 101, FxpHandle = 102, FxpData = 103, FxpName = 104, FxpAttrs = 105,
};
enum : quint32 { OpenRead = 0x01, OpenWrite = 0x02, OpenCreate = 0x08, OpenTruncate = 0x10 };
enum : quint32 { AttrSize = 0x01, AttrUidGid = 0x02, AttrPermissions = 0x04, AttrTimes = 0x08, AttrExtended = 0x80000000u };
enum : quint32 { StatusOk = 0, StatusEof = 1, StatusNoSuchFile = 2, StatusPermissionDenied = 3 };

// One read or write request: with the file protocol's own 13 bytes around it, one SSH
// channel packet (32 KiB at most), so no request is split in two on the way.
constexpr quint32 kChunk = 32000;
constexpr int kInFlight = 48;           // requests sent before the first answer is awaited
constexpr quint32 kMaxPacket = 4u * 1024 * 1024;
constexpr int kSliceMs = 100;           // waits are cut into slices so the window can paint

void putU32(QByteArray &b, quint32 v)
{
    const char c[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    b.append(c, 4);
}
void putU64(QByteArray &b, quint64 v)
{
    putU32(b, quint32(v >> 32));
    putU32(b, quint32(v));
}
void putString(QByteArray &b, const QByteArray &s)
{
    putU32(b, quint32(s.size()));
    b.append(s);
}

// Reads a packet's fields in order; any read past the end marks it bad.
class Reader
{
public:
    explicit Reader(const QByteArray &b) : m_b(b) {}
    quint32 u32()
    {
        if (m_at + 4 > m_b.size()) {
            m_bad = true;
            return 0;
        }
        const auto *u = reinterpret_cast<const uchar *>(m_b.constData() + m_at);
        m_at += 4;
        return (quint32(u[0]) << 24) | (quint32(u[1]) << 16) | (quint32(u[2]) << 8) | quint32(u[3]);
    }
    quint64 u64()
    {
        const quint64 hi = u32();
        return (hi << 32) | u32();
    }
    quint8 u8()
    {
        if (m_at + 1 > m_b.size()) {
            m_bad = true;
            return 0;
        }
        return quint8(m_b[m_at++]);
    }
    QByteArray string()
    {
        const quint32 n = u32();
        if (m_bad || n > quint32(m_b.size() - m_at)) {
            m_bad = true;
            return QByteArray();
        }
        const QByteArray s = m_b.mid(m_at, n);
        m_at += n;
        return s;
    }
    bool bad() const { return m_bad; }

private:
    const QByteArray &m_b;
    qsizetype m_at = 0;
    bool m_bad = false;
};

struct Attributes
{
    qint64 size = -1;
    quint32 permissions = 0;
    bool hasPermissions = false;
    QDateTime modified;
    bool directory() const { return hasPermissions && (permissions & 0170000) == 0040000; }
    bool link() const { return hasPermissions && (permissions & 0170000) == 0120000; }
};

Attributes readAttributes(Reader &r)
{
    Attributes a;
    const quint32 flags = r.u32();
    if (flags & AttrSize)
        a.size = qint64(r.u64());
    if (flags & AttrUidGid) {
        r.u32();
        r.u32();
    }
    if (flags & AttrPermissions) {
        a.permissions = r.u32();
        a.hasPermissions = true;
    }
    if (flags & AttrTimes) {
        r.u32();
        a.modified = QDateTime::fromSecsSinceEpoch(qint64(r.u32()), Qt::UTC);
    }
    if (flags & AttrExtended) {
        const quint32 n = r.u32();
        for (quint32 i = 0; i < n && !r.bad(); ++i) {
            r.string();
            r.string();
        }
    }
    return a;
}

// A private key file that needs a passphrase (OpenSSH's own format or PEM).
bool keyFileIsEncrypted(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = f.read(64 * 1024);
    static const QByteArray begin = "-----BEGIN OPENSSH PRIVATE KEY-----";
    const qsizetype at = text.indexOf(begin);
    if (at < 0)
        return text.contains("ENCRYPTED");
    const qsizetype end = text.indexOf("-----END", at + begin.size());
    const QByteArray blob = QByteArray::fromBase64(text.mid(at + begin.size(), end < 0 ? -1 : end - at - begin.size()));
    static const QByteArray magic("openssh-key-v1\0", 15);
    if (!blob.startsWith(magic) || blob.size() < magic.size() + 4)
        return false;
    Reader r(blob);
    for (qsizetype i = 0; i < magic.size(); ++i)
        r.u8();
    return r.string() != "none";
}

QString statusText(quint32 code, const QByteArray &message)
{
    const QString said = QString::fromUtf8(message).trimmed();
    switch (code) {
    case StatusNoSuchFile:
        return said.isEmpty() ? QStringLiteral("No such file") : said;
    case StatusPermissionDenied:
        return said.isEmpty() ? QStringLiteral("Permission denied") : said;
    default:
        return said.isEmpty() ? QStringLiteral("The server refused the request (status %1).").arg(code) : said;
    }
}

} // namespace

struct SftpSession::Private
{
    ssh_session session = nullptr;
    ssh_channel channel = nullptr;
    FtpProgress *progress = nullptr;
    bool cancelled = false;
    quint32 nextId = 1;
    int responseMs = 30000;
    int stallMs = 30000;
    QString error;
    // The last login, kept for a reconnection while the session is open.
    Login login;
    std::function<bool(const QByteArray &)> acceptHostKey;
    HostTrust *trust = nullptr;
    QHash<QString, QByteArray> passphrases;
    // Transfer progress, for the reports made while waiting.
    qint64 done = 0;
    qint64 total = -1;
    bool transferring = false; // a wait now is a stall, not an unanswered request

    ~Private()
    {
        drop();
        forget();
    }

    void forget()
    {
        login.password.fill('\0');
        login = Login();
        for (QByteArray &p : passphrases)
            p.fill('\0');
        passphrases.clear();
        acceptHostKey = nullptr;
        trust = nullptr;
    }

    bool open();

    void drop()
    {
        inbox.clear();
        inboxAt = 0;
        if (channel) {
            ssh_channel_free(channel);
            channel = nullptr;
        }
        if (session) {
            ssh_disconnect(session);
            ssh_free(session);
            session = nullptr;
        }
    }

    QString sshError() const { return session ? QString::fromUtf8(ssh_get_error(session)) : QString(); }

    // A session whose answers can no longer be matched to requests is given up.
    bool fail(const QString &why)
    {
        error = why;
        qCWarning(lcFtp) << "SFTP session ended:" << why;
        drop();
        return false;
    }

    // The session's own words go to the log; the reason says it plainly.
    bool lost()
    {
        qCWarning(lcFtp) << "the SSH connection was lost:" << sshError();
        return fail(QStringLiteral("The server closed the connection."));
    }

    bool report()
    {
        if (progress && !progress->progress(done, total)) {
            cancelled = true;
            return false;
        }
        return true;
    }

    bool send(quint8 type, quint32 id, const QByteArray &payload)
    {
        QByteArray p;
        p.reserve(payload.size() + 9);
        putU32(p, quint32(payload.size() + 5));
        p.append(char(type));
        putU32(p, id);
        p.append(payload);
        for (qsizetype at = 0; at < p.size();) {
            const int n = ssh_channel_write(channel, p.constData() + at, uint32_t(p.size() - at));
            if (n <= 0)
                return lost();
            at += n;
        }
        return true;
    }

    // What the channel gave beyond the packets taken so far.
    QByteArray inbox;
    qsizetype inboxAt = 0;

    // Exactly n bytes, waiting at most limitMs from the last byte that arrived. Reads
    // from the channel go in large pieces; packets are cut from them.
    bool readExact(char *into, quint32 n, int limitMs)
    {
        QElapsedTimer sinceLastByte;
        sinceLastByte.start();
        for (quint32 got = 0; got < n;) {
            const qsizetype buffered = inbox.size() - inboxAt;
            if (buffered > 0) {
                const qsizetype take = qMin<qsizetype>(buffered, n - got);
                memcpy(into + got, inbox.constData() + inboxAt, size_t(take));
                inboxAt += take;
                got += quint32(take);
                continue;
            }
            constexpr int kRead = 256 * 1024;
            inbox.resize(kRead);
            inboxAt = 0;
            const int r = ssh_channel_read_timeout(channel, inbox.data(), kRead, 0, kSliceMs);
            inbox.resize(qMax(0, r));
            if (r > 0) {
                sinceLastByte.restart();
                continue;
            }
            if (r < 0 || ssh_channel_is_eof(channel) || !ssh_is_connected(session))
                return fail(QStringLiteral("The server closed the connection."));
            if (!report())
                return fail(QStringLiteral("Cancelled."));
            if (sinceLastByte.elapsed() >= limitMs)
                return fail(transferring ? QStringLiteral("The transfer stalled: no data moved for %1 seconds.").arg(limitMs / 1000)
                                         : QStringLiteral("The server did not answer within %1 seconds.").arg(limitMs / 1000));
        }
        return true;
    }

    // The next packet: its type, id and the rest.
    bool receive(quint8 *type, quint32 *id, QByteArray *rest, int limitMs)
    {
        char head[4];
        if (!readExact(head, 4, limitMs))
            return false;
        const QByteArray h(head, 4);
        Reader hr(h);
        const quint32 len = hr.u32();
        if (len < 5 || len > kMaxPacket)
            return fail(QStringLiteral("The server sent a malformed packet."));
        QByteArray body(qsizetype(len), Qt::Uninitialized);
        if (!readExact(body.data(), len, limitMs))
            return false;
        Reader br(body);
        *type = br.u8();
        *id = br.u32();
        *rest = body.mid(5);
        return true;
    }

    // The answer to request id; an answer to anything else is not ours to take.
    bool reply(quint32 id, quint8 *type, QByteArray *rest, int limitMs)
    {
        for (;;) {
            quint32 got = 0;
            if (!receive(type, &got, rest, limitMs))
                return false;
            if (got == id)
                return true;
            qCWarning(lcFtp) << "SFTP: skipped an answer to no pending request" << got;
        }
    }

    // One request, one answer of the expected type; a status answer is the failure's reason.
    bool request(quint8 type, const QByteArray &payload, quint8 expected, QByteArray *answer)
    {
        if (!channel) {
            error = QStringLiteral("Not connected.");
            return false;
        }
        const quint32 id = nextId++;
        if (!send(type, id, payload))
            return false;
        quint8 got = 0;
        QByteArray rest;
        if (!reply(id, &got, &rest, responseMs))
            return false;
        return take(got, rest, expected, answer);
    }

    // Reads the answers to ids, in whatever order they come, and drops them.
    bool drain(const QList<quint32> &ids, int limitMs)
    {
        QSet<quint32> left(ids.cbegin(), ids.cend());
        while (!left.isEmpty()) {
            quint8 type = 0;
            quint32 id = 0;
            QByteArray rest;
            if (!receive(&type, &id, &rest, limitMs))
                return false;
            if (!left.remove(id))
                qCWarning(lcFtp) << "SFTP: skipped an answer to no pending request" << id;
        }
        return true;
    }

    struct Answer
    {
        quint8 type = 0;
        QByteArray rest;
    };
    // The answers to ids, in whatever order they come, each kept by its id.
    bool collect(const QList<quint32> &ids, QHash<quint32, Answer> *answers, int limitMs)
    {
        QSet<quint32> left(ids.cbegin(), ids.cend());
        while (!left.isEmpty()) {
            Answer a;
            quint32 id = 0;
            if (!receive(&a.type, &id, &a.rest, limitMs))
                return false;
            if (!left.remove(id)) {
                qCWarning(lcFtp) << "SFTP: skipped an answer to no pending request" << id;
                continue;
            }
            answers->insert(id, a);
        }
        return true;
    }

    // A file of a known size that one round of reads covers: its attributes, the reads and
    // the close go out together and come back in one exchange. nullopt when the answers
    // do not fit that size (the file changed since it was listed, a read came back short):
    // the handle is closed then, nothing was written, and the caller reads the file anew.
    std::optional<bool> downloadAtOnce(const QByteArray &handle, QIODevice &sink, qint64 size);

    bool take(quint8 got, const QByteArray &rest, quint8 expected, QByteArray *answer)
    {
        if (got == expected && expected != FxpStatus) {
            if (answer)
                *answer = rest;
            return true;
        }
        if (got == FxpStatus) {
            Reader r(rest);
            const quint32 code = r.u32();
            const QByteArray message = r.string();
            if (code == StatusOk && expected == FxpStatus)
                return true;
            error = statusText(code, message);
            lastStatus = code;
            return false;
        }
        return fail(QStringLiteral("The server answered with an unexpected packet (%1).").arg(got));
    }
    quint32 lastStatus = StatusOk;
    // The server replaces an existing file by a rename in one step (an OpenSSH extension);
    // the protocol's own rename refuses an existing name.
    bool posixRename = false;

    bool status(quint8 type, const QByteArray &payload) { return request(type, payload, FxpStatus, nullptr); }

    QByteArray open(const QByteArray &path, quint32 flags)
    {
        QByteArray p;
        putString(p, path);
        putU32(p, flags);
        putU32(p, 0); // no attributes: the server's defaults
        QByteArray answer;
        if (!request(FxpOpen, p, FxpHandle, &answer))
            return QByteArray();
        Reader r(answer);
        const QByteArray handle = r.string();
        if (r.bad() || handle.isEmpty()) {
            fail(QStringLiteral("The server sent a malformed handle."));
            return QByteArray();
        }
        return handle;
    }
    void closeHandle(const QByteArray &handle)
    {
        QByteArray p;
        putString(p, handle);
        const QString kept = error;
        status(FxpClose, p);
        error = kept;
    }

    std::optional<Attributes> attributesOf(quint8 type, const QByteArray &pathOrHandle)
    {
        QByteArray p;
        putString(p, pathOrHandle);
        QByteArray answer;
        if (!request(type, p, FxpAttrs, &answer))
            return std::nullopt;
        Reader r(answer);
        const Attributes a = readAttributes(r);
        if (r.bad()) {
            fail(QStringLiteral("The server sent malformed attributes."));
            return std::nullopt;
        }
        return a;
    }

    bool logIn(const Login &login, HostTrust &trust);
    bool tryKey(const QString &file, HostTrust &trust, QStringList *tried);
};

namespace {

// Raises a flag for the life of a scope.
struct ScopedFlag
{
    explicit ScopedFlag(bool &flag) : flag(flag) { flag = true; }
    ~ScopedFlag() { flag = false; }
    bool &flag;
};

} // namespace

SftpSession::SftpSession()
    : d(std::make_unique<Private>())
{
}

SftpSession::~SftpSession() = default;

void SftpSession::setProgress(FtpProgress *progress)
{
    d->progress = progress;
    d->cancelled = false;
}

bool SftpSession::wasCancelled() const
{
    return d->cancelled;
}

QString SftpSession::errorString() const
{
    return d->error;
}

bool SftpSession::isConnected() const
{
    return d->channel != nullptr;
}

void SftpSession::close()
{
    if (d->channel)
        ssh_channel_send_eof(d->channel);
    d->drop();
    d->forget();
}

bool SftpSession::connect(const Login &login, const std::function<bool(const QByteArray &)> &acceptHostKey,
                          HostTrust &trust)
{
    close();
    d->login = login;
    d->acceptHostKey = acceptHostKey;
    d->trust = &trust;
    if (d->open())
        return true;
    d->forget();
    return false;
}

bool SftpSession::reconnect()
{
    if (!d->trust) {
        d->error = QStringLiteral("Not connected.");
        return false;
    }
    d->drop();
    return d->open();
}

bool SftpSession::Private::open()
{
    cancelled = false;
    error.clear();
    responseMs = qMax(1, login.responseSeconds) * 1000;
    stallMs = qMax(1, login.stallSeconds) * 1000;
    session = ssh_new();
    if (!session)
        return fail(QStringLiteral("The SSH library could not start."));
    const QByteArray host = login.host.toUtf8();
    const unsigned int port = unsigned(login.port);
    const long connectTimeout = qMax(1, login.connectSeconds);
    const int no = 0;
    ssh_options_set(session, SSH_OPTIONS_HOST, host.constData());
    ssh_options_set(session, SSH_OPTIONS_PORT, &port);
    ssh_options_set(session, SSH_OPTIONS_USER, login.user.constData());
    ssh_options_set(session, SSH_OPTIONS_TIMEOUT, &connectTimeout);
    // Nothing of the user's ssh configuration: host keys are checked here, against the
    // known_hosts files, before the login.
    ssh_options_set(session, SSH_OPTIONS_PROCESS_CONFIG, &no);
    // AES in GCM mode first: processors of the last decade do it in hardware, several
    // times faster than the library's first choice; the others stay for servers without it.
    static const char *ciphers = "aes128-gcm@openssh.com,aes256-gcm@openssh.com,chacha20-poly1305@openssh.com,"
                                 "aes128-ctr,aes192-ctr,aes256-ctr";
    ssh_options_set(session, SSH_OPTIONS_CIPHERS_C_S, ciphers);
    ssh_options_set(session, SSH_OPTIONS_CIPHERS_S_C, ciphers);
    // Requests go out several at once (a file's attributes, its reads and its close): with
    // Nagle's rule each small one after the first would wait for the server's answer (a large
    // download at times crawled at the pace of delayed acknowledgements: 5 s instead of 0.3 s).
    const int nodelay = 1;
    ssh_options_set(session, SSH_OPTIONS_NODELAY, &nodelay);
    if (ssh_connect(session) != SSH_OK)
        return fail(QStringLiteral("Could not connect to %1: %2").arg(login.host, sshError()));

    ssh_key key = nullptr;
    char *b64 = nullptr;
    if (ssh_get_server_publickey(session, &key) != SSH_OK || ssh_pki_export_pubkey_base64(key, &b64) != SSH_OK) {
        ssh_key_free(key);
        return fail(QStringLiteral("The server's host key cannot be read."));
    }
    const QByteArray blob = QByteArray::fromBase64(QByteArray(b64));
    ssh_string_free_char(b64);
    ssh_key_free(key);
    if (!acceptHostKey(blob)) {
        drop();
        return false; // the caller has said why
    }

    const long responseTimeout = responseMs / 1000;
    ssh_options_set(session, SSH_OPTIONS_TIMEOUT, &responseTimeout);
    if (!logIn(login, *trust))
        return false;

    channel = ssh_channel_new(session);
    if (!channel || ssh_channel_open_session(channel) != SSH_OK
        || ssh_channel_request_subsystem(channel, "sftp") != SSH_OK)
        return fail(QStringLiteral("The server offers no file transfer (SFTP): ") + sshError());
    QByteArray version;
    putU32(version, 3);
    // INIT carries a version where other packets have their id.
    QByteArray init;
    putU32(init, 5);
    init.append(char(FxpInit));
    init.append(version);
    if (ssh_channel_write(channel, init.constData(), uint32_t(init.size())) != init.size())
        return lost();
    quint8 type = 0;
    quint32 serverVersion = 0;
    QByteArray rest;
    if (!receive(&type, &serverVersion, &rest, responseMs))
        return false;
    if (type != FxpVersion || serverVersion < 3)
        return fail(QStringLiteral("The server speaks no file protocol this program knows."));
    // The full packet was version, then pairs of extension name and data; rest begins
    // after the version, with the first pair.
    posixRename = false;
    Reader r(rest);
    while (!r.bad()) {
        const QByteArray name = r.string();
        r.string();
        if (!r.bad() && name == "posix-rename@openssh.com")
            posixRename = true;
    }
    return true;
}

bool SftpSession::Private::tryKey(const QString &file, HostTrust &trust, QStringList *tried)
{
    const QByteArray path = QFile::encodeName(file);
    // The public half tells whether the server would take the key before a passphrase is asked.
    ssh_key pub = nullptr;
    if (QFileInfo(file + QStringLiteral(".pub")).isFile()
        && ssh_pki_import_pubkey_file(QFile::encodeName(file + QStringLiteral(".pub")).constData(), &pub) == SSH_OK) {
        const int offered = ssh_userauth_try_publickey(session, nullptr, pub);
        ssh_key_free(pub);
        if (offered != SSH_AUTH_SUCCESS) {
            tried->append(QStringLiteral("key %1 (not accepted)").arg(file));
            return false;
        }
    }
    QByteArray passphrase;
    if (keyFileIsEncrypted(file)) {
        passphrase = passphrases.value(file);
        if (passphrase.isEmpty()) {
            const std::optional<QString> given = trust.keyPassphrase(file);
            if (!given || given->isEmpty()) {
                tried->append(QStringLiteral("key %1 (no passphrase given)").arg(file));
                return false;
            }
            passphrase = given->toUtf8();
        }
    }
    ssh_key priv = nullptr;
    const int imported = ssh_pki_import_privkey_file(path.constData(), passphrase.isEmpty() ? nullptr : passphrase.constData(),
                                                     nullptr, nullptr, &priv);
    if (imported == SSH_OK && !passphrase.isEmpty())
        passphrases.insert(file, passphrase); // for a reconnection, until the session closes
    passphrase.fill('\0');
    if (imported != SSH_OK) {
        tried->append(QStringLiteral("key %1 (cannot be read, or a wrong passphrase)").arg(file));
        return false;
    }
    const int rc = ssh_userauth_publickey(session, nullptr, priv);
    ssh_key_free(priv);
    tried->append(QStringLiteral("key %1").arg(file));
    return rc == SSH_AUTH_SUCCESS;
}

bool SftpSession::Private::logIn(const Login &login, HostTrust &trust)
{
    int rc = ssh_userauth_none(session, nullptr);
    if (rc == SSH_AUTH_SUCCESS)
        return true;
    if (rc == SSH_AUTH_ERROR)
        return fail(QStringLiteral("The login failed: ") + sshError());
    const int methods = ssh_userauth_list(session, nullptr);
    QStringList tried;
    if (methods & SSH_AUTH_METHOD_PUBLICKEY) {
        if (!qEnvironmentVariableIsEmpty("SSH_AUTH_SOCK")) {
            tried.append(QStringLiteral("SSH agent"));
            if (ssh_userauth_agent(session, nullptr) == SSH_AUTH_SUCCESS)
                return true;
        }
        QStringList keys;
        if (!login.siteKeyFile.isEmpty())
            keys.append(login.siteKeyFile);
        for (const char *name : {"id_ed25519", "id_ecdsa", "id_rsa"}) {
            const QString file = QDir::homePath() + QStringLiteral("/.ssh/") + QLatin1String(name);
            if (QFileInfo(file).isFile() && !keys.contains(file))
                keys.append(file);
        }
        if (!login.siteKeyFile.isEmpty() && !QFileInfo(login.siteKeyFile).isFile())
            tried.append(QStringLiteral("key %1 (missing)").arg(login.siteKeyFile));
        for (const QString &file : keys) {
            if (QFileInfo(file).isFile() && tryKey(file, trust, &tried))
                return true;
            if (!ssh_is_connected(session))
                return fail(QStringLiteral("The server closed the connection during the login."));
        }
    }
    if (!login.password.isEmpty()) {
        if (methods & SSH_AUTH_METHOD_PASSWORD) {
            tried.append(QStringLiteral("password"));
            if (ssh_userauth_password(session, nullptr, login.password.constData()) == SSH_AUTH_SUCCESS)
                return true;
        } else if (methods & SSH_AUTH_METHOD_INTERACTIVE) {
            // A server that asks for the password as a question: answered once, only when it
            // asks one hidden question (the password), nothing else.
            tried.append(QStringLiteral("password (keyboard-interactive)"));
            rc = ssh_userauth_kbdint(session, nullptr, nullptr);
            for (int round = 0; rc == SSH_AUTH_INFO && round < 3; ++round) {
                const int prompts = ssh_userauth_kbdint_getnprompts(session);
                char echo = 1;
                if (prompts == 1) {
                    ssh_userauth_kbdint_getprompt(session, 0, &echo);
                    if (echo)
                        break;
                    ssh_userauth_kbdint_setanswer(session, 0, login.password.constData());
                } else if (prompts != 0) {
                    break;
                }
                rc = ssh_userauth_kbdint(session, nullptr, nullptr);
            }
            if (rc == SSH_AUTH_SUCCESS)
                return true;
        }
    }
    QStringList offered;
    if (methods & SSH_AUTH_METHOD_PUBLICKEY)
        offered << QStringLiteral("publickey");
    if (methods & SSH_AUTH_METHOD_PASSWORD)
        offered << QStringLiteral("password");
    if (methods & SSH_AUTH_METHOD_INTERACTIVE)
        offered << QStringLiteral("keyboard-interactive");
    const QString why = tried.isEmpty()
                            ? QStringLiteral("There is no SSH agent, key file or password to log in with")
                            : QStringLiteral("The server refused the login (tried: %1)").arg(tried.join(QStringLiteral(", ")));
    return fail(QStringLiteral("%1; the server takes: %2.")
                    .arg(why, offered.isEmpty() ? QStringLiteral("nothing offered") : offered.join(QStringLiteral(", "))));
}

QByteArray SftpSession::realPath(const QByteArray &path)
{
    QByteArray p;
    putString(p, path);
    QByteArray answer;
    if (!d->request(FxpRealpath, p, FxpName, &answer))
        return QByteArray();
    Reader r(answer);
    const quint32 count = r.u32();
    const QByteArray name = r.string();
    if (r.bad() || count < 1 || name.isEmpty()) {
        d->error = QStringLiteral("The server did not say where the folder is.");
        return QByteArray();
    }
    return name;
}

std::optional<SftpSession::Stat> SftpSession::stat(const QByteArray &path)
{
    const auto a = d->attributesOf(FxpStat, path);
    if (!a)
        return std::nullopt;
    return Stat{a->directory(), a->directory() ? -1 : a->size, a->modified};
}

std::optional<QList<SftpSession::Entry>> SftpSession::list(const QByteArray &dir, int maxEntries, bool *cut)
{
    if (cut)
        *cut = false;
    QByteArray p;
    putString(p, dir);
    QByteArray answer;
    if (!d->request(FxpOpendir, p, FxpHandle, &answer))
        return std::nullopt;
    QByteArray handle = Reader(answer).string();
    if (handle.isEmpty()) {
        d->fail(QStringLiteral("The server sent a malformed handle."));
        return std::nullopt;
    }
    QList<Entry> entries;
    QList<qsizetype> links;
    bool ok = true;
    for (bool more = true; more && ok;) {
        QByteArray h;
        putString(h, handle);
        if (!d->request(FxpReaddir, h, FxpName, &answer)) {
            ok = d->channel && d->lastStatus == StatusEof;
            break;
        }
        Reader r(answer);
        const quint32 count = r.u32();
        for (quint32 i = 0; i < count && !r.bad(); ++i) {
            Entry e;
            e.name = r.string();
            r.string(); // the long form ("ls -l"), whose layout no standard fixes
            const Attributes a = readAttributes(r);
            if (r.bad() || e.name.isEmpty() || e.name == "." || e.name == "..")
                continue;
            if (entries.size() >= maxEntries) {
                if (cut)
                    *cut = true;
                more = false;
                break;
            }
            e.directory = a.directory();
            e.link = a.link();
            e.size = e.directory ? -1 : a.size;
            e.modified = a.modified;
            if (e.link)
                links.append(entries.size());
            entries.append(e);
        }
        if (r.bad()) {
            d->fail(QStringLiteral("The server sent a malformed listing."));
            return std::nullopt;
        }
        if (!d->report()) {
            d->error = QStringLiteral("Cancelled.");
            ok = false;
        }
    }
    if (d->channel)
        d->closeHandle(handle);
    if (!ok)
        return std::nullopt;
    // A link shows what it leads to: its target's kind, size and time.
    const QByteArray base = dir.endsWith('/') ? dir : dir + '/';
    for (const qsizetype i : links) {
        Entry &e = entries[i];
        const auto target = d->attributesOf(FxpStat, base + e.name);
        if (!target) {
            if (!d->channel)
                return std::nullopt;
            e.dangling = true;
            continue;
        }
        e.directory = target->directory();
        e.size = e.directory ? -1 : target->size;
        e.modified = target->modified;
    }
    return entries;
}

bool SftpSession::makeDirectory(const QByteArray &path)
{
    QByteArray p;
    putString(p, path);
    putU32(p, 0);
    return d->status(FxpMkdir, p);
}

bool SftpSession::removeDirectory(const QByteArray &path)
{
    QByteArray p;
    putString(p, path);
    return d->status(FxpRmdir, p);
}

bool SftpSession::removeFile(const QByteArray &path)
{
    QByteArray p;
    putString(p, path);
    return d->status(FxpRemove, p);
}

bool SftpSession::rename(const QByteArray &from, const QByteArray &to)
{
    QByteArray p;
    if (d->posixRename)
        putString(p, "posix-rename@openssh.com");
    putString(p, from);
    putString(p, to);
    return d->status(d->posixRename ? FxpExtended : FxpRename, p);
}

std::optional<bool> SftpSession::Private::downloadAtOnce(const QByteArray &handle, QIODevice &sink, qint64 size)
{
    QByteArray h;
    putString(h, handle);
    const quint32 statId = nextId++;
    if (!send(FxpFstat, statId, h))
        return false;
    QList<quint32> ids{statId};
    QList<quint32> reads;
    for (quint64 offset = 0; offset < quint64(size); offset += kChunk) {
        QByteArray p = h;
        putU64(p, offset);
        putU32(p, kChunk);
        const quint32 id = nextId++;
        if (!send(FxpRead, id, p))
            return false;
        reads << id;
    }
    ids << reads;
    const quint32 closeId = nextId++;
    if (!send(FxpClose, closeId, h))
        return false;
    ids << closeId;
    QHash<quint32, Answer> answers;
    if (!collect(ids, &answers, stallMs))
        return false;
    const Answer &stat = answers[statId];
    if (stat.type != FxpAttrs)
        return take(stat.type, stat.rest, FxpAttrs, nullptr);
    Reader sr(stat.rest);
    const Attributes opened = readAttributes(sr);
    if (sr.bad())
        return fail(QStringLiteral("The server sent malformed attributes."));
    if (opened.size != size)
        return std::nullopt;
    QList<QByteArray> pieces;
    for (qsizetype i = 0; i < reads.size(); ++i) {
        const Answer &a = answers[reads[i]];
        if (a.type == FxpStatus)
            return std::nullopt; // the end came early: the long way tells how much is missing
        if (a.type != FxpData)
            return fail(QStringLiteral("The server answered with an unexpected packet (%1).").arg(a.type));
        pieces << Reader(a.rest).string();
        if (pieces.last().size() != qMin<qint64>(kChunk, size - qint64(i) * kChunk))
            return std::nullopt;
    }
    for (const QByteArray &piece : pieces) {
        if (sink.write(piece) != piece.size()) {
            error = sink.errorString();
            return false;
        }
    }
    done = size;
    total = size;
    return true;
}

bool SftpSession::download(const QByteArray &path, QIODevice &sink, qint64 expectedSize)
{
    d->cancelled = false;
    QByteArray handle = d->open(path, OpenRead);
    if (handle.isEmpty())
        return false;
    if (expectedSize >= 0 && expectedSize <= qint64(kInFlight) * kChunk) {
        const std::optional<bool> whole = d->downloadAtOnce(handle, sink, expectedSize);
        if (whole)
            return *whole;
        handle = d->open(path, OpenRead);
        if (handle.isEmpty())
            return false;
    }
    // The size of what was opened (a link's target, not the link).
    const auto opened = d->attributesOf(FxpFstat, handle);
    if (!opened) {
        if (d->channel)
            d->closeHandle(handle);
        return false;
    }
    const qint64 size = qMax(opened->size, expectedSize);
    d->done = 0;
    d->total = size;
    const ScopedFlag during(d->transferring);
    // Reads go out many at a time; answers come back in order of request for one file,
    // and each one is written at its own offset so an early short answer cannot misplace data.
    QMap<quint32, quint64> pending; // id -> offset
    quint64 nextOffset = 0;
    bool atEnd = false;
    bool ok = true;
    QByteArray hdr;
    putString(hdr, handle);
    auto sendRead = [&]() {
        QByteArray p = hdr;
        putU64(p, nextOffset);
        putU32(p, kChunk);
        const quint32 id = d->nextId++;
        if (!d->send(FxpRead, id, p))
            return false;
        pending.insert(id, nextOffset);
        nextOffset += kChunk;
        return true;
    };
    while (ok && (!atEnd || !pending.isEmpty())) {
        while (ok && !atEnd && !d->cancelled && pending.size() < kInFlight)
            ok = sendRead();
        if (!ok || pending.isEmpty())
            break;
        quint8 type = 0;
        quint32 id = 0;
        QByteArray rest;
        if (!d->receive(&type, &id, &rest, d->stallMs))
            return false;
        const auto it = pending.find(id);
        if (it == pending.end()) {
            qCWarning(lcFtp) << "SFTP: skipped an answer to no pending request" << id;
            continue;
        }
        const quint64 offset = it.value();
        pending.erase(it);
        if (type == FxpStatus) {
            Reader r(rest);
            const quint32 code = r.u32();
            if (code == StatusEof) {
                atEnd = true;
                continue;
            }
            d->error = statusText(code, r.string());
            ok = false;
            break;
        }
        if (type != FxpData)
            return d->fail(QStringLiteral("The server answered with an unexpected packet (%1).").arg(type));
        const QByteArray data = Reader(rest).string();
        if (offset != quint64(d->done)) {
            // Only a short read leaves a gap: the bytes after it come in a request of their own.
            d->error = QStringLiteral("The server skipped part of the file.");
            ok = false;
            break;
        }
        if (sink.write(data) != data.size()) {
            d->error = sink.errorString();
            ok = false;
            break;
        }
        d->done += data.size();
        if (data.size() < qsizetype(kChunk)) {
            // A short answer (the end of the file, as a rule): what was asked past it is
            // dropped and the rest asked for again from here, so no gap can form.
            if (!d->drain(pending.keys(), d->stallMs))
                return false;
            pending.clear();
            nextOffset = quint64(d->done);
            atEnd = data.isEmpty();
        }
        if (!d->report())
            break;
    }
    // What is still on its way is read and dropped, so the session stays in step.
    if (!d->drain(pending.keys(), d->stallMs))
        return false;
    d->closeHandle(handle);
    if (!d->channel)
        return false;
    if (d->cancelled) {
        d->error = QStringLiteral("Cancelled.");
        return false;
    }
    if (!ok)
        return false;
    if (size >= 0 && d->done < size) {
        d->error = QStringLiteral("The download ended early: %1 of %2 bytes arrived.").arg(d->done).arg(size);
        return false;
    }
    return true;
}

bool SftpSession::upload(QIODevice &source, qint64 size, const QByteArray &path, std::optional<Stat> *written)
{
    d->cancelled = false;
    const QByteArray handle = d->open(path, OpenWrite | OpenCreate | OpenTruncate);
    if (handle.isEmpty())
        return false;
    d->done = 0;
    d->total = size;
    const ScopedFlag during(d->transferring);
    QByteArray hdr;
    putString(hdr, handle);
    QMap<quint32, qint64> pending; // id -> bytes it carries
    quint64 offset = 0;
    bool ok = true;
    bool sourceDone = false;
    // Once the last write is out, the written file's attributes (when asked for) and the
    // close follow at once: the server answers them after the writes, in the same exchange.
    quint32 statId = 0;
    quint32 closeId = 0;
    QHash<quint32, Private::Answer> tail;
    QByteArray chunk(qsizetype(kChunk), Qt::Uninitialized);
    while (ok && (!sourceDone || !pending.isEmpty())) {
        while (ok && !sourceDone && !d->cancelled && pending.size() < kInFlight) {
            const qint64 n = source.read(chunk.data(), kChunk);
            if (n < 0) {
                d->error = source.errorString();
                ok = false;
                break;
            }
            if (n == 0) {
                sourceDone = true;
                if (written) {
                    statId = d->nextId++;
                    if (!d->send(FxpFstat, statId, hdr))
                        return false;
                }
                closeId = d->nextId++;
                if (!d->send(FxpClose, closeId, hdr))
                    return false;
                break;
            }
            QByteArray p = hdr;
            putU64(p, offset);
            putString(p, QByteArray::fromRawData(chunk.constData(), n));
            const quint32 id = d->nextId++;
            if (!d->send(FxpWrite, id, p))
                return false;
            pending.insert(id, n);
            offset += quint64(n);
        }
        if (d->cancelled)
            sourceDone = true;
        if (pending.isEmpty())
            break;
        quint8 type = 0;
        quint32 id = 0;
        QByteArray rest;
        if (!d->receive(&type, &id, &rest, d->stallMs))
            return false;
        if ((id == statId && statId) || (id == closeId && closeId)) {
            tail.insert(id, Private::Answer{type, rest});
            continue;
        }
        const auto it = pending.find(id);
        if (it == pending.end()) {
            qCWarning(lcFtp) << "SFTP: skipped an answer to no pending request" << id;
            continue;
        }
        const qint64 carried = it.value();
        pending.erase(it);
        if (type != FxpStatus)
            return d->fail(QStringLiteral("The server answered with an unexpected packet (%1).").arg(type));
        Reader r(rest);
        const quint32 code = r.u32();
        if (code != StatusOk) {
            d->error = statusText(code, r.string());
            ok = false;
            sourceDone = true;
            continue;
        }
        d->done += carried;
        if (!d->report())
            sourceDone = true;
    }
    const QString kept = d->error;
    bool closed = false;
    if (closeId) {
        QList<quint32> left;
        for (const quint32 id : {statId, closeId}) {
            if (id && !tail.contains(id))
                left << id;
        }
        if (!d->collect(left, &tail, d->responseMs))
            return false;
        if (statId) {
            const Private::Answer &a = tail[statId];
            Reader r(a.rest);
            const Attributes attrs = a.type == FxpAttrs ? readAttributes(r) : Attributes();
            if (a.type == FxpAttrs && !r.bad())
                *written = Stat{attrs.directory(), attrs.size, attrs.modified};
        }
        const Private::Answer &c = tail[closeId];
        // Closing is where a server may report a failed write; it counts.
        closed = d->take(c.type, c.rest, FxpStatus, nullptr);
    } else {
        closed = d->status(FxpClose, hdr);
    }
    if (!d->channel)
        return false;
    if (d->cancelled) {
        d->error = QStringLiteral("Cancelled.");
        return false;
    }
    if (!ok) {
        d->error = kept;
        return false;
    }
    return closed;
}
