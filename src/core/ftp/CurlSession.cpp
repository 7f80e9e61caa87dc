#include "core/ftp/CurlSession.h"

#include "core/ftp/FtpListing.h"
#include "core/ftp/HostTrust.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRegularExpression>
#include <QStringDecoder>

#include <curl/curl.h>
#include <mutex>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

namespace {

// Seconds a closing session waits for the server's goodbye.
constexpr int kGoodbyeSeconds = 3;

void initCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A path for an SFTP quote command: quoted, with the quote and the backslash escaped.
QByteArray sftpQuoted(const QByteArray &path)
{
    QByteArray out = "\"";
    for (const char c : path) {
        if (c == '"' || c == '\\' || c == '\'')
            out += '\\';
        out += c;
    }
    return out + '"';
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
    const auto *u = reinterpret_cast<const uchar *>(blob.constData()) + magic.size();
    const quint32 n = (quint32(u[0]) << 24) | (quint32(u[1]) << 16) | (quint32(u[2]) << 8) | quint32(u[3]);
    return blob.mid(magic.size() + 4, n) != "none";
}

int sslIndex()
{
    static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

} // namespace

struct CurlSession::Private
{
    CURL *curl = nullptr;
    QString host;
    int port = 21;
    QByteArray user;
    QByteArray password;
    bool passive = true;
    RemoteProtocol protocol = RemoteProtocol::Ftp;
    QString authorityFolder = QStringLiteral("/etc/ssl/certs");
    QByteArray authorityFolderPath = "/etc/ssl/certs";
    HostTrust *trust = nullptr;
    RefusingHostTrust noOneToAsk;
    // The SFTP login that worked, used again whenever the library reconnects.
    long sshAuth = 0;
    QByteArray keyFile;
    QByteArray publicKeyFile;
    QByteArray keyPassphrase;
    // What the last handshake showed of the server.
    QByteArray hostKey;
    bool hostKeyRefused = false;
    KnownHosts::Result hostKeyCheck;
    QString certFingerprint;
    QString pinnedCertificate;
    bool certRefused = false;
    bool tlsChainBad = false;
    // The size a 150 (or 125) reply announced; -1 when none.
    qint64 announced150 = -1;
    bool busy = false;
    bool noMlsd = false;
    // The server's names are not UTF-8 (a single-byte code page): they were read one
    // character per byte and go back the same way.
    bool singleByteNames = false;
    int connectTimeout = 20;
    int responseTimeout = 30;
    int stallTimeout = 30;
    FtpProgress *progress = nullptr;
    bool cancelled = false;
    QString error;

    // Per call.
    QByteArray body;
    qsizetype lineLimit = 0; // lines taken into body before the transfer is cut (0: no limit)
    qsizetype lines = 0;
    bool listingCut = false;
    QFile *sink = nullptr;
    QFile *source = nullptr;
    char errbuf[CURL_ERROR_SIZE] = {};
    // The verb of the last command sent (never its argument, which may be a password) and
    // the server's last reply line: what a failure is told by.
    QByteArray lastCommand;
    QByteArray lastReply;

    bool loggedIn = false;

    ~Private()
    {
        if (curl)
            curl_easy_cleanup(curl);
        keyPassphrase.fill('\0');
    }

    bool sftp() const { return protocol == RemoteProtocol::Sftp; }
    HostTrust &hostTrust() { return trust ? *trust : noOneToAsk; }

    static size_t onHeader(char *data, size_t size, size_t n, void *self)
    {
        // Server replies of the control connection; "150 ... (1234 bytes)" (or 125) announces a size.
        const QByteArray line = QByteArray(data, qsizetype(size * n)).trimmed();
        if (line.startsWith("150") || line.startsWith("125")) {
            static const QRegularExpression re(QStringLiteral("\\((\\d+) bytes\\)"));
            const auto m = re.match(QString::fromLatin1(line));
            bool ok = false;
            const qint64 v = m.hasMatch() ? m.captured(1).toLongLong(&ok) : -1;
            if (ok)
                static_cast<Private *>(self)->announced150 = v;
        }
        return size * n;
    }

    static int onHostKey(void *self, int, const char *key, size_t len)
    {
        auto *p = static_cast<Private *>(self);
        p->hostKey = QByteArray(key, qsizetype(len));
        p->hostKeyCheck = KnownHosts(userKnownHostsFile(), ownKnownHostsFile()).check(p->host, p->port, p->hostKey);
        p->hostKeyRefused = p->hostKeyCheck.match != KnownHosts::Match::Known;
        return p->hostKeyRefused ? CURLKHMATCH_MISMATCH : CURLKHMATCH_OK;
    }

    // The peer's certificate passes when the system's authorities vouch for it and it
    // names this host, or when it is the very certificate the user trusted for this site.
    // Decided during the handshake, before the login is sent.
    static int onVerify(int preverified, X509_STORE_CTX *store)
    {
        auto *ssl = static_cast<SSL *>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
        auto *p = ssl ? static_cast<Private *>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), sslIndex())) : nullptr;
        if (!p)
            return preverified;
        if (!preverified)
            p->tlsChainBad = true;
        if (X509_STORE_CTX_get_error_depth(store) > 0)
            return 1; // decided at the server's own certificate
        X509 *leaf = X509_STORE_CTX_get0_cert(store);
        if (!leaf)
            return 0;
        const int len = i2d_X509(leaf, nullptr);
        QByteArray der(qMax(0, len), Qt::Uninitialized);
        auto *out = reinterpret_cast<unsigned char *>(der.data());
        if (len <= 0 || i2d_X509(leaf, &out) != len)
            return 0;
        const QByteArray h = p->host.toUtf8();
        const bool named = X509_check_host(leaf, h.constData(), size_t(h.size()), 0, nullptr) == 1
                           || X509_check_ip_asc(leaf, h.constData(), 0) == 1;
        const QString fp = sha256Fingerprint(der);
        if ((!p->tlsChainBad && named) || (!p->pinnedCertificate.isEmpty() && fp == p->pinnedCertificate)) {
            X509_STORE_CTX_set_error(store, X509_V_OK);
            return 1;
        }
        p->certFingerprint = fp;
        p->certRefused = true;
        return 0;
    }

    static CURLcode onSslContext(CURL *, void *ctx, void *self)
    {
        auto *sslCtx = static_cast<SSL_CTX *>(ctx);
        auto *p = static_cast<Private *>(self);
        p->tlsChainBad = false;
        SSL_CTX_set_ex_data(sslCtx, sslIndex(), self);
        SSL_CTX_set_verify(sslCtx, SSL_VERIFY_PEER, &Private::onVerify);
        return CURLE_OK;
    }

    static size_t writeToBody(char *data, size_t size, size_t n, void *self)
    {
        auto *p = static_cast<Private *>(self);
        const qsizetype from = p->body.size();
        p->body.append(data, qsizetype(size * n));
        if (p->lineLimit <= 0)
            return size * n;
        for (qsizetype i = p->body.indexOf('\n', from); i >= 0; i = p->body.indexOf('\n', i + 1)) {
            if (++p->lines == p->lineLimit) {
                // Enough: the rest of the listing is not taken (the transfer ends here).
                p->body.truncate(i + 1);
                p->listingCut = true;
                return 0;
            }
        }
        return size * n;
    }
    static size_t writeToSink(char *data, size_t size, size_t n, void *self)
    {
        auto *p = static_cast<Private *>(self);
        return p->sink->write(data, qint64(size * n)) == qint64(size * n) ? size * n : 0;
    }
    static size_t readFromSource(char *data, size_t size, size_t n, void *self)
    {
        auto *p = static_cast<Private *>(self);
        const qint64 got = p->source->read(data, qint64(size * n));
        return got < 0 ? CURL_READFUNC_ABORT : size_t(got);
    }
    static int onExchange(CURL *, curl_infotype type, char *data, size_t size, void *self)
    {
        auto *p = static_cast<Private *>(self);
        const QByteArray text = QByteArray(data, qsizetype(size)).trimmed();
        if (type == CURLINFO_HEADER_OUT) {
            p->lastCommand = text.split(' ').first().toUpper();
            p->lastReply.clear();
        } else if (type == CURLINFO_HEADER_IN && !text.isEmpty()) {
            p->lastReply = text.mid(text.lastIndexOf('\n') + 1).left(200);
        }
        return 0;
    }
    static int onProgress(void *self, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal,
                          curl_off_t ulNow)
    {
        auto *p = static_cast<Private *>(self);
        if (!p->progress)
            return 0;
        const bool up = ulTotal > 0 || ulNow > 0;
        const qint64 total = up ? ulTotal : dlTotal;
        const qint64 done = up ? ulNow : dlNow;
        if (!p->progress->progress(done, total > 0 ? total : -1)) {
            p->cancelled = true;
            return 1;
        }
        return 0;
    }

    // A name or path as the server's bytes: the way its listings were read.
    QByteArray encode(const QString &text) const
    {
        if (singleByteNames) {
            bool fits = true;
            for (const QChar c : text)
                fits = fits && c.unicode() <= 0xff;
            if (fits)
                return text.toLatin1();
        }
        return text.toUtf8();
    }
    void noteNames(const QByteArray &raw)
    {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString decoded = utf8.decode(raw); // the decoder runs when its result converts
        if (utf8.hasError())
            singleByteNames = true;
    }

    QByteArray baseUrl() const
    {
        const QString h = host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
        // Explicit TLS starts as plain FTP on the FTP port ("ftps://" would be implicit TLS).
        return (sftp() ? "sftp://" : "ftp://") + h.toUtf8() + ':' + QByteArray::number(port) + '/';
    }

    // The URL of an absolute path; for FTP a leading "%2F" makes libcurl treat it from the
    // root rather than from the login directory (SFTP paths are from the root anyway).
    // asDir adds the final "/".
    QByteArray urlFor(const QString &absPath, bool asDir) const
    {
        QByteArray url = sftp() ? baseUrl() : baseUrl() + "%2F";
        const QStringList segs = absPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        for (qsizetype i = 0; i < segs.size(); ++i) {
            if (i)
                url += '/';
            url += encode(segs[i]).toPercentEncoding();
        }
        if (asDir && !segs.isEmpty())
            url += '/';
        return url;
    }

    // Resets the handle to this session's common options; the connection stays cached.
    void prepare(const QByteArray &url)
    {
        curl_easy_reset(curl);
        errbuf[0] = 0;
        cancelled = false;
        body.clear();
        lineLimit = 0;
        lines = 0;
        listingCut = false;
        curl_easy_setopt(curl, CURLOPT_URL, url.constData());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp,ftps,sftp");
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
        // Commands and replies come to onExchange, which keeps a verb and a reply line and
        // prints nothing.
        lastCommand.clear();
        lastReply.clear();
        curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, &Private::onExchange);
        curl_easy_setopt(curl, CURLOPT_DEBUGDATA, this);
        curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
        curl_easy_setopt(curl, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD));
        curl_easy_setopt(curl, CURLOPT_FTP_SKIP_PASV_IP, 1L);
        if (passive)
            curl_easy_setopt(curl, CURLOPT_FTPPORT, nullptr);
        else
            curl_easy_setopt(curl, CURLOPT_FTPPORT, "-");
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(connectTimeout));
        curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(responseTimeout));
        curl_easy_setopt(curl, CURLOPT_ACCEPTTIMEOUT_MS, long(responseTimeout) * 1000L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(stallTimeout));
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        // Larger reads and writes than the library's 16 KiB: fewer calls per megabyte over TLS and SSH.
        curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, 512L * 1024L);
        curl_easy_setopt(curl, CURLOPT_UPLOAD_BUFFERSIZE, 512L * 1024L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Private::onProgress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Private::writeToBody);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Private::onHeader);
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
        announced150 = -1;
        hostKeyRefused = false;
        certRefused = false;
        if (protocol == RemoteProtocol::FtpTls) {
            curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
            curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
            // The system's authorities from the hashed folder, looked up as needed, rather
            // than the whole bundle parsed at every connection.
            if (QFileInfo(authorityFolder).isDir()) {
                curl_easy_setopt(curl, CURLOPT_CAINFO, nullptr);
                curl_easy_setopt(curl, CURLOPT_CAPATH, authorityFolderPath.constData());
            }
            // The host name is checked with the certificate in onVerify.
            curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 0L);
            curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, &Private::onSslContext);
            curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, this);
        } else if (sftp()) {
            curl_easy_setopt(curl, CURLOPT_SSH_HOSTKEYFUNCTION, &Private::onHostKey);
            curl_easy_setopt(curl, CURLOPT_SSH_HOSTKEYDATA, this);
            curl_easy_setopt(curl, CURLOPT_SSH_AUTH_TYPES, sshAuth ? sshAuth : long(CURLSSH_AUTH_PASSWORD));
            if (sshAuth == CURLSSH_AUTH_PUBLICKEY) {
                curl_easy_setopt(curl, CURLOPT_SSH_PRIVATE_KEYFILE, keyFile.constData());
                curl_easy_setopt(curl, CURLOPT_SSH_PUBLIC_KEYFILE, publicKeyFile.constData());
                if (!keyPassphrase.isEmpty())
                    curl_easy_setopt(curl, CURLOPT_KEYPASSWD, keyPassphrase.constData());
            }
        }
    }

    bool perform()
    {
        busy = true;
        const CURLcode rc = curl_easy_perform(curl);
        busy = false;
        if (progress)
            progress->finished();
        if (rc == CURLE_OK) {
            error.clear();
            return true;
        }
        if (cancelled)
            error = QStringLiteral("Cancelled.");
        else if (rc == CURLE_USE_SSL_FAILED)
            error = QStringLiteral("The server does not offer TLS (it refused AUTH TLS); the connection was not made.");
        else if (lastReply.startsWith('4') || lastReply.startsWith('5'))
            // The server said why; the library's buffer may hold an earlier note of its own
            // (active mode leaves one while it sets up the port).
            error = QStringLiteral("%1 (%2)").arg(QString::fromUtf8(curl_easy_strerror(rc)),
                                                  FtpListing::decodeName(lastReply));
        else
            error = QString::fromUtf8(errbuf[0] ? errbuf : curl_easy_strerror(rc));
        lastCode = rc;
        return false;
    }
    CURLcode lastCode = CURLE_OK;

    // Commands sent on the control connection before a transfer-less request to the
    // root: none of them depends on the connection's own current directory.
    bool quote(const QList<QByteArray> &commands)
    {
        prepare(baseUrl());
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
        curl_slist *list = nullptr;
        for (const QByteArray &c : commands)
            list = curl_slist_append(list, c.constData());
        curl_easy_setopt(curl, CURLOPT_QUOTE, list);
        const bool ok = perform();
        curl_easy_setopt(curl, CURLOPT_QUOTE, nullptr);
        curl_slist_free_all(list);
        return ok;
    }

    // One command on one path, in the protocol's own words.
    // One command on one path, in the protocol's own words.
    QByteArray command(const char *ftpVerb, const char *sftpVerb, const QString &path) const
    {
        return sftp() ? QByteArray(sftpVerb) + ' ' + sftpQuoted(encode(path)) : QByteArray(ftpVerb) + ' ' + encode(path);
    }

    bool logIn();
    bool loginAttempt();
    bool settleHostTrust();
};


// One login request that transfers nothing; the login directory comes with it. A server
// not seen before is asked about, and the login tried once more when it is trusted.
bool CurlSession::Private::loginAttempt()
{
    for (int round = 0; round < 2; ++round) {
        prepare(baseUrl());
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
        if (perform())
            return true;
        if ((!hostKeyRefused && !certRefused) || round > 0 || !settleHostTrust())
            return false;
    }
    return false;
}

bool CurlSession::Private::settleHostTrust()
{
    const bool key = hostKeyRefused;
    const QString what = key ? QStringLiteral("host key") : QStringLiteral("certificate");
    const QString offered = key ? sha256Fingerprint(hostKey) : certFingerprint;
    const QString known = key ? hostKeyCheck.knownFingerprint : pinnedCertificate;
    if (!known.isEmpty() || (key && hostKeyCheck.match == KnownHosts::Match::Revoked)) {
        const QString shownWhat = key ? QCoreApplication::translate("FtpClient", "host key")
                                      : QCoreApplication::translate("FtpClient", "certificate");
        QString warning = QCoreApplication::translate("FtpClient", "WARNING: The %1 of %2 has changed.\nKnown fingerprint: %3\n"
                                                                   "Offered fingerprint: %4\n")
                              .arg(shownWhat, host,
                                   known.isEmpty() ? QCoreApplication::translate("FtpClient", "(revoked)") : known, offered);
        warning += QCoreApplication::translate("FtpClient", "Someone may be listening in on the connection, or the "
                                                            "server's %1 was replaced. The connection was refused.")
                       .arg(shownWhat);
        if (key)
            warning += QCoreApplication::translate("FtpClient", " If the change is expected, remove the old key from %1.")
                           .arg(hostKeyCheck.file);
        hostTrust().refusedChangedHost(warning);
        error = QStringLiteral("The %1 of %2 has changed (known %3, offered %4); the connection was refused.")
                    .arg(what, host, known, offered);
        return false;
    }
    const QString question =
        key ? QCoreApplication::translate("FtpClient", "The host key of %1 is not known.\nFingerprint: %2\nDo you trust this host?")
            : QCoreApplication::translate("FtpClient",
                                          "The certificate of %1 is not trusted.\nFingerprint: %2\nDo you trust this host?");
    if (!hostTrust().trustNewHost(question.arg(host, offered))) {
        error = QStringLiteral("The %1 of %2 was not trusted (%3).").arg(what, host, offered);
        return false;
    }
    QString why;
    const bool kept = key ? KnownHosts(userKnownHostsFile(), ownKnownHostsFile()).remember(host, port, hostKey, &why)
                          : TrustedCertificates(trustedCertificatesFile()).remember(host, port, offered, &why);
    if (!kept) {
        error = QStringLiteral("The trusted %1 could not be remembered: ").arg(what) + why;
        return false;
    }
    if (!key)
        pinnedCertificate = offered;
    return true;
}

bool CurlSession::Private::logIn()
{
    sshAuth = 0;
    pinnedCertificate = protocol == RemoteProtocol::FtpTls
                            ? TrustedCertificates(trustedCertificatesFile()).fingerprint(host, port)
                            : QString();
    if (!sftp())
        return loginAttempt();

    // The SSH agent when one runs, then the user's key files, then the password.
    struct Method
    {
        long auth;
        QString key;
    };
    QList<Method> methods;
    if (!qEnvironmentVariableIsEmpty("SSH_AUTH_SOCK"))
        methods.append({long(CURLSSH_AUTH_AGENT), QString()});
    for (const char *name : {"id_ed25519", "id_ecdsa", "id_rsa"}) {
        const QString file = QDir::homePath() + QStringLiteral("/.ssh/") + QLatin1String(name);
        if (QFileInfo(file).isFile())
            methods.append({long(CURLSSH_AUTH_PUBLICKEY), file});
    }
    if (!password.isEmpty())
        methods.append({long(CURLSSH_AUTH_PASSWORD), QString()});
    if (methods.isEmpty()) {
        error = QStringLiteral("There is no SSH agent, key file or password to log in with.");
        return false;
    }
    for (const Method &m : methods) {
        sshAuth = m.auth;
        keyFile.clear();
        publicKeyFile.clear();
        keyPassphrase.fill('\0');
        keyPassphrase.clear();
        if (m.auth == long(CURLSSH_AUTH_PUBLICKEY)) {
            keyFile = QFile::encodeName(m.key);
            // "" lets the library derive the public key from the private one.
            const QString pub = m.key + QStringLiteral(".pub");
            publicKeyFile = QFileInfo(pub).isFile() ? QFile::encodeName(pub) : QByteArray("");
            if (keyFileIsEncrypted(m.key)) {
                const std::optional<QString> pass = hostTrust().keyPassphrase(m.key);
                if (!pass || pass->isEmpty())
                    continue;
                keyPassphrase = pass->toUtf8();
            }
        }
        if (loginAttempt())
            return true;
        if (lastCode != CURLE_LOGIN_DENIED)
            break;
    }
    sshAuth = 0;
    keyPassphrase.fill('\0');
    keyPassphrase.clear();
    return false;
}


CurlSession::CurlSession()
    : d(std::make_unique<Private>())
{
    initCurlOnce();
}

CurlSession::~CurlSession() = default;

bool CurlSession::open()
{
    if (!d->curl)
        d->curl = curl_easy_init();
    if (!d->curl) {
        d->error = QStringLiteral("The FTP library could not start.");
        return false;
    }
    return true;
}

bool CurlSession::logIn(const QString &host, int port, const QByteArray &user, const QByteArray &password,
                        QString *entryPath)
{
    if (!open())
        return false;
    d->host = host;
    d->port = port;
    d->user = user;
    d->password = password;
    d->noMlsd = d->sftp();
    d->singleByteNames = false;
    if (!d->logIn())
        return false;
    char *entry = nullptr;
    curl_easy_getinfo(d->curl, CURLINFO_FTP_ENTRY_PATH, &entry);
    if (entry)
        d->noteNames(QByteArray(entry));
    *entryPath = entry ? FtpListing::decodeName(QByteArray(entry)) : QString();
    d->loggedIn = true;
    return true;
}

void CurlSession::close()
{
    if (d->busy)
        return;
    if (d->curl) {
        // The control connection ends with QUIT. Ended by a last request of ours, a server
        // that has gone silent gets a short while for its goodbye; left to the handle's
        // cleanup, it would get the library's full wait.
        if (d->loggedIn) {
            d->prepare(d->baseUrl());
            curl_easy_setopt(d->curl, CURLOPT_NOBODY, 1L);
            curl_easy_setopt(d->curl, CURLOPT_FORBID_REUSE, 1L);
            curl_easy_setopt(d->curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(kGoodbyeSeconds));
            curl_easy_setopt(d->curl, CURLOPT_TIMEOUT, long(2 * kGoodbyeSeconds));
            curl_easy_perform(d->curl);
        }
        curl_easy_cleanup(d->curl);
        d->curl = nullptr;
    }
    d->loggedIn = false;
    d->password.fill('\0');
    d->password.clear();
    d->keyPassphrase.fill('\0');
    d->keyPassphrase.clear();
    d->sshAuth = 0;
}

bool CurlSession::isBusy() const
{
    return d->busy;
}

bool CurlSession::checkDirectory(const QString &path)
{
    // The server's CWD, or over SFTP (which has no current directory) reading the
    // directory's names.
    d->prepare(d->urlFor(path, true));
    curl_easy_setopt(d->curl, d->sftp() ? CURLOPT_DIRLISTONLY : CURLOPT_NOBODY, 1L);
    return d->perform();
}

std::optional<CurlSession::Listing> CurlSession::list(const QString &dir, qsizetype lineLimit)
{
    if (!d->noMlsd) {
        d->prepare(d->urlFor(dir, true));
        curl_easy_setopt(d->curl, CURLOPT_CUSTOMREQUEST, "MLSD");
        d->lineLimit = lineLimit;
        if (d->perform() || d->listingCut) {
            d->error.clear();
            d->noteNames(d->body);
            return Listing{d->body, true, d->listingCut};
        }
        // A server without MLSD answers the command itself with 500/502; anything else
        // (an earlier command refused, a silence) is a real failure, not a reason to fall back.
        const QByteArray code = d->lastReply.left(3);
        if (d->cancelled || d->lastCommand != "MLSD"
            || (code != "500" && code != "501" && code != "502" && code != "504"))
            return std::nullopt;
        d->noMlsd = true;
    }
    d->prepare(d->urlFor(dir, true));
    d->lineLimit = lineLimit;
    if (!d->perform() && !d->listingCut)
        return std::nullopt;
    d->error.clear();
    d->noteNames(d->body);
    return Listing{d->body, false, d->listingCut};
}

bool CurlSession::lastListingCut() const
{
    return d->listingCut;
}

bool CurlSession::run(Command command, const QString &path)
{
    switch (command) {
    case Command::MakeDirectory:
        return d->quote({d->command("MKD", "mkdir", path)});
    case Command::RemoveDirectory:
        return d->quote({d->command("RMD", "rmdir", path)});
    case Command::DeleteFile:
        return d->quote({d->command("DELE", "rm", path)});
    }
    return false;
}

bool CurlSession::rename(const QString &from, const QString &to)
{
    if (d->sftp())
        return d->quote({"rename " + sftpQuoted(d->encode(from)) + ' ' + sftpQuoted(d->encode(to))});
    return d->quote({"RNFR " + d->encode(from), "RNTO " + d->encode(to)});
}

bool CurlSession::download(const QString &path, QFile *sink, bool text, qint64 *arrived, qint64 *announced)
{
    const bool ascii = text && !d->sftp();
    qint64 stored = -1;
    if (ascii) {
        // In text mode the library neither asks for the size nor reads it from the 150
        // reply; the server's SIZE (in binary type, where it means the stored bytes) is asked
        // here. A server without SIZE leaves the other sizes.
        d->prepare(d->urlFor(path, false));
        curl_easy_setopt(d->curl, CURLOPT_NOBODY, 1L);
        if (d->perform()) {
            curl_off_t size = -1;
            curl_easy_getinfo(d->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size);
            stored = qint64(size);
        }
    }
    d->prepare(d->urlFor(path, false));
    if (ascii)
        curl_easy_setopt(d->curl, CURLOPT_TRANSFERTEXT, 1L);
    d->sink = sink;
    curl_easy_setopt(d->curl, CURLOPT_WRITEFUNCTION, &Private::writeToSink);
    const bool ok = d->perform();
    d->sink = nullptr;
    if (!ok)
        return false;
    curl_off_t got = 0;
    curl_off_t length = -1;
    curl_easy_getinfo(d->curl, CURLINFO_SIZE_DOWNLOAD_T, &got);
    curl_easy_getinfo(d->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    *arrived = qint64(got);
    *announced = qMax(stored, qMax(qint64(length), d->announced150));
    return true;
}

bool CurlSession::upload(QFile *source, const QString &path, bool text)
{
    d->prepare(d->urlFor(path, false));
    curl_easy_setopt(d->curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(d->curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(source->size()));
    // SFTP has no text mode: the file goes as it is.
    if (text && !d->sftp())
        curl_easy_setopt(d->curl, CURLOPT_TRANSFERTEXT, 1L);
    d->source = source;
    curl_easy_setopt(d->curl, CURLOPT_READFUNCTION, &Private::readFromSource);
    curl_easy_setopt(d->curl, CURLOPT_READDATA, d.get());
    const bool ok = d->perform();
    d->source = nullptr;
    return ok;
}

std::optional<RemoteStamp> CurlSession::stat(const QString &path)
{
    d->prepare(d->urlFor(path, false));
    curl_easy_setopt(d->curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(d->curl, CURLOPT_FILETIME, 1L);
    const bool ok = d->perform();
    curl_easy_setopt(d->curl, CURLOPT_FILETIME, 0L);
    if (!ok)
        return std::nullopt;
    curl_off_t size = -1;
    curl_off_t time = -1;
    curl_easy_getinfo(d->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size);
    curl_easy_getinfo(d->curl, CURLINFO_FILETIME_T, &time);
    RemoteStamp stamp;
    stamp.size = qint64(size);
    if (time >= 0)
        stamp.modified = QDateTime::fromSecsSinceEpoch(qint64(time), Qt::UTC);
    return stamp;
}

void CurlSession::setProtocol(RemoteProtocol protocol)
{
    d->protocol = protocol;
}

RemoteProtocol CurlSession::protocol() const
{
    return d->protocol;
}

void CurlSession::setPassive(bool passive)
{
    d->passive = passive;
}

void CurlSession::setAuthorityFolder(const QString &folder)
{
    d->authorityFolder = folder;
    d->authorityFolderPath = QFile::encodeName(folder);
}

void CurlSession::setHostTrust(HostTrust *trust)
{
    d->trust = trust;
}

void CurlSession::setTimeouts(int connectSeconds, int responseSeconds, int stallSeconds)
{
    d->connectTimeout = qMax(1, connectSeconds);
    d->responseTimeout = qMax(1, responseSeconds);
    d->stallTimeout = qMax(1, stallSeconds);
}

void CurlSession::setProgress(FtpProgress *progress)
{
    d->progress = progress;
}

FtpProgress *CurlSession::progress() const
{
    return d->progress;
}

QString CurlSession::error() const
{
    return d->error;
}

void CurlSession::setError(const QString &error)
{
    d->error = error;
}
