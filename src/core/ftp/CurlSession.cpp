#include "core/ftp/CurlSession.h"

#include "core/ftp/FtpListing.h"
#include "core/ftp/HostTrust.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QStringDecoder>

#include "core/common/Logging.h"

#include <QElapsedTimer>

#include <arpa/inet.h>
#include <curl/curl.h>
#include <cctype>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

namespace {

// Seconds a closing session waits for the server's goodbye.
constexpr int kGoodbyeSeconds = 3;
// The longest a request waits for its sockets before the library is asked again. The
// library's own loop waits up to a second, and it sometimes misses that a passive data
// connection can be made at once (a quick reply to EPSV read together with the command's
// own work): every file of a batch could lose that second.
constexpr int kPollSliceMs = 5;

void initCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What a final reply to each command may say besides 4xx and 5xx; a verb not listed
// may be answered with anything. A reply outside its command's codes is not its answer.
bool plausibleReply(const QByteArray &verb, int code)
{
    static const QHash<QByteArray, QList<int>> codes = {
        {"USER", {230, 331, 332}}, {"PASS", {230, 202, 332}}, {"ACCT", {230, 202}},
        {"AUTH", {234, 334}}, {"PBSZ", {200}}, {"PROT", {200}}, {"CCC", {200}},
        {"PWD", {257}}, {"CWD", {250, 200}}, {"CDUP", {250, 200}}, {"SYST", {215}},
        {"TYPE", {200}}, {"MODE", {200}}, {"STRU", {200}},
        {"EPSV", {229}}, {"PASV", {227}}, {"EPRT", {200}}, {"PORT", {200}},
        {"SIZE", {213}}, {"MDTM", {213}}, {"REST", {350}},
        {"RETR", {226, 250}}, {"STOR", {226, 250}}, {"APPE", {226, 250}}, {"LIST", {226, 250}},
        {"NLST", {226, 250}}, {"MLSD", {226, 250}},
        {"MKD", {257}}, {"RMD", {250, 200}}, {"DELE", {250, 200}}, {"RNFR", {350}}, {"RNTO", {250, 200}},
        {"QUIT", {221}}, {"NOOP", {200}}, {"FEAT", {211}}, {"OPTS", {200}},
    };
    const auto it = codes.constFind(verb);
    return it == codes.cend() || it->contains(code);
}

bool startsTransfer(const QByteArray &verb)
{
    return verb == "RETR" || verb == "STOR" || verb == "APPE" || verb == "LIST" || verb == "NLST" || verb == "MLSD";
}

// The numeric address of a socket's peer ("" when it has none); an IPv4 address mapped
// into IPv6 is given as IPv4.
QString peerAddress(curl_socket_t fd)
{
    sockaddr_storage sa{};
    socklen_t len = sizeof sa;
    if (::getpeername(fd, reinterpret_cast<sockaddr *>(&sa), &len) != 0)
        return QString();
    char text[INET6_ADDRSTRLEN] = {};
    if (sa.ss_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in *>(&sa)->sin_addr, text, sizeof text);
    } else if (sa.ss_family == AF_INET6) {
        const auto *a6 = reinterpret_cast<sockaddr_in6 *>(&sa);
        if (IN6_IS_ADDR_V4MAPPED(&a6->sin6_addr))
            inet_ntop(AF_INET, &a6->sin6_addr.s6_addr[12], text, sizeof text);
        else
            inet_ntop(AF_INET6, &a6->sin6_addr, text, sizeof text);
    }
    return QString::fromLatin1(text);
}

QString plainAddress(QString address)
{
    if (address.startsWith(QLatin1String("::ffff:")) && address.contains(QLatin1Char('.')))
        address = address.mid(7);
    return address;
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
    // What the last handshake showed of the server.
    QString certFingerprint;
    QString pinnedCertificate;
    bool certRefused = false;
    bool tlsChainBad = false;
    // The size a 150 (or 125) reply announced; -1 when none.
    qint64 announced150 = -1;
    bool busy = false;
    bool noMlsd = false;
    // The server has no MLST: a file's size and time are asked with SIZE and MDTM.
    bool noMlst = false;
    // The facts line of the last MLST reply (" type=file;size=...; /path").
    QByteArray mlstFacts;
    // The server's names are not UTF-8 (a single-byte code page): they were read one
    // character per byte and go back the same way.
    bool singleByteNames = false;
    int connectTimeout = 20;
    int responseTimeout = 30;
    int stallTimeout = 30;
    FtpProgress *progress = nullptr;
    bool cancelled = false;
    QString error;
    bool errorCancelled = false; // error is the reporter's cancel

    // Per call.
    QByteArray body;
    qsizetype lineLimit = 0; // lines taken into body before the transfer is cut (0: no limit)
    qsizetype lines = 0;
    bool listingCut = false;
    QIODevice *sink = nullptr;
    QFile *source = nullptr;
    char errbuf[CURL_ERROR_SIZE] = {};
    // The verb of the last command sent (never its argument, which may be a password) and
    // the server's last reply line: what a failure is told by.
    QByteArray lastCommand;
    QByteArray lastReply;

    bool loggedIn = false;

    // Replies in step: the verb the next final reply must answer, and whether it has had it.
    QByteArray awaiting;
    bool answered = true;
    QString outOfStep;
    // The stall watch: bytes moved so far and how long since they last did.
    qint64 moved = 0;
    QElapsedTimer sinceMoved;
    bool stalled = false;
    // A data connection from another address than the server's (active mode).
    QString foreignPeer;
    QString serverPeer;

    // The requests run in a multi handle of our own, which also keeps the connection for
    // the next request.
    CURLM *multi = nullptr;

    ~Private()
    {
        if (curl)
            curl_easy_cleanup(curl);
        if (multi)
            curl_multi_cleanup(multi);
    }

    // One request to its end, as curl_easy_perform would run it, with shorter waits.
    CURLcode run()
    {
        if (!multi)
            multi = curl_multi_init();
        if (!multi || curl_multi_add_handle(multi, curl) != CURLM_OK)
            return CURLE_OUT_OF_MEMORY;
        CURLcode result = CURLE_OK;
        for (;;) {
            int running = 0;
            CURLMcode mc = curl_multi_perform(multi, &running);
            if (mc == CURLM_OK && !running) {
                int left = 0;
                while (const CURLMsg *msg = curl_multi_info_read(multi, &left)) {
                    if (msg->msg == CURLMSG_DONE && msg->easy_handle == curl)
                        result = msg->data.result;
                }
                break;
            }
            if (mc == CURLM_OK)
                mc = curl_multi_poll(multi, nullptr, 0, kPollSliceMs, nullptr);
            if (mc != CURLM_OK) {
                qCWarning(lcFtp) << "the transfer library failed:" << curl_multi_strerror(mc);
                result = mc == CURLM_OUT_OF_MEMORY ? CURLE_OUT_OF_MEMORY : CURLE_RECV_ERROR;
                break;
            }
        }
        curl_multi_remove_handle(multi, curl);
        return result;
    }

    HostTrust &hostTrust() { return trust ? *trust : noOneToAsk; }

    // One final reply line ("ddd text") of the control connection: whether it answers the
    // command it follows. The greeting of a new connection comes when nothing is pending.
    bool inStep(const QByteArray &line)
    {
        if (line.size() < 3 || !std::isdigit(uchar(line[0])) || !std::isdigit(uchar(line[1]))
            || !std::isdigit(uchar(line[2])) || (line.size() > 3 && line[3] != ' '))
            return true; // a line inside a reply of several lines
        const int code = line.left(3).toInt();
        bool fits = false;
        if (answered) {
            fits = code == 220 || code == 120;
            if (fits)
                awaiting.clear();
            answered = code == 220;
        } else if (awaiting.isEmpty()) {
            fits = code == 220 || code == 120 || code >= 400;
            answered = code != 120;
        } else if (code < 200) {
            fits = startsTransfer(awaiting);
            if (fits && !sinceMoved.isValid())
                sinceMoved.start(); // the data comes now: the stall watch begins
        } else {
            fits = code >= 400 || plausibleReply(awaiting, code);
            answered = fits;
        }
        if (!fits) {
            const QString said = FtpListing::decodeName(line.left(80));
            outOfStep = awaiting.isEmpty() || answered
                            ? QStringLiteral("\"%1\" came when no command was waiting for a reply").arg(said)
                            : QStringLiteral("\"%1\" came as the answer to %2").arg(said, QString::fromLatin1(awaiting));
            qCWarning(lcFtp) << "reply out of step:" << outOfStep;
        }
        return fits;
    }

    static size_t onHeader(char *data, size_t size, size_t n, void *self)
    {
        // Server replies of the control connection; "150 ... (1234 bytes)" (or 125) announces a size.
        auto *p = static_cast<Private *>(self);
        const QByteArray line = QByteArray(data, qsizetype(size * n)).trimmed();
        if (!p->inStep(line))
            return 0; // ends the request; the session goes with it
        // Inside a reply to MLST, the line that starts with a blank holds the facts.
        if (size * n > 0 && data[0] == ' ' && p->awaiting == "MLST" && !p->answered)
            p->mlstFacts = line;
        if (line.startsWith("150") || line.startsWith("125")) {
            static const QRegularExpression re(QStringLiteral("\\((\\d+) bytes\\)"));
            const auto m = re.match(QString::fromLatin1(line));
            bool ok = false;
            const qint64 v = m.hasMatch() ? m.captured(1).toLongLong(&ok) : -1;
            if (ok)
                p->announced150 = v;
        }
        return size * n;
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

    // Every connection the library makes; one to the server's own port is a new control
    // connection, whose greeting starts the replies afresh.
    static curl_socket_t onOpenSocket(void *self, curlsocktype, curl_sockaddr *address)
    {
        auto *p = static_cast<Private *>(self);
        int to = -1;
        if (address->family == AF_INET)
            to = ntohs(reinterpret_cast<sockaddr_in *>(&address->addr)->sin_port);
        else if (address->family == AF_INET6)
            to = ntohs(reinterpret_cast<sockaddr_in6 *>(&address->addr)->sin6_port);
        if (to == p->port) {
            p->answered = true;
            p->awaiting.clear();
        }
        return ::socket(address->family, address->socktype, address->protocol);
    }

    // Whether the peer said goodbye on a TLS connection (the data connection's, during a
    // transfer: the control connection says nothing of the kind meanwhile).
    static void onTlsInfo(const SSL *ssl, int where, int value)
    {
        auto *p = static_cast<Private *>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), sslIndex()));
        if (!p)
            return;
        // The login's handshake is the control connection's.
        if ((where & SSL_CB_HANDSHAKE_DONE) && p->loggingIn && p->controlTlsVersion == 0)
            p->controlTlsVersion = SSL_version(ssl);
        if ((where & SSL_CB_READ_ALERT) == SSL_CB_READ_ALERT && (value & 0xff) == SSL_AD_CLOSE_NOTIFY)
            p->closeNotified = true;
    }
    bool closeNotified = false;
    // The TLS version the control connection settled on (0 before a login). A data
    // connection offers none above it: a hello that offers TLS 1.3 computes a key share
    // (for a server's P-384, most of a file's time) that a server of TLS 1.2 never uses.
    // The control connection's handshake is protected against a downgrade; its outcome
    // is the server's word.
    int controlTlsVersion = 0;
    bool loggingIn = false;

    // An active-mode data connection is taken only from the server's own address.
    static int onSocket(void *self, curl_socket_t fd, curlsocktype purpose)
    {
        if (purpose != CURLSOCKTYPE_ACCEPT)
            return CURL_SOCKOPT_OK;
        auto *p = static_cast<Private *>(self);
        char *ip = nullptr;
        curl_easy_getinfo(p->curl, CURLINFO_PRIMARY_IP, &ip);
        p->serverPeer = plainAddress(QString::fromLatin1(ip ? ip : ""));
        const QString from = peerAddress(fd);
        if (!from.isEmpty() && from == p->serverPeer)
            return CURL_SOCKOPT_OK;
        p->foreignPeer = from.isEmpty() ? QStringLiteral("an unknown address") : from;
        qCWarning(lcFtp) << "refused a data connection from" << p->foreignPeer << "expected" << p->serverPeer;
        return CURL_SOCKOPT_ERROR;
    }

    static CURLcode onSslContext(CURL *, void *ctx, void *self)
    {
        auto *sslCtx = static_cast<SSL_CTX *>(ctx);
        auto *p = static_cast<Private *>(self);
        p->tlsChainBad = false;
        // A connection that ends without TLS's goodbye was cut: the library must not take
        // that for the end of the data.
        SSL_CTX_clear_options(sslCtx, SSL_OP_IGNORE_UNEXPECTED_EOF);
        SSL_CTX_set_info_callback(sslCtx, &Private::onTlsInfo);
        SSL_CTX_set_ex_data(sslCtx, sslIndex(), self);
        SSL_CTX_set_verify(sslCtx, SSL_VERIFY_PEER, &Private::onVerify);
        if (p->controlTlsVersion > 0)
            SSL_CTX_set_max_proto_version(sslCtx, p->controlTlsVersion);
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
            p->awaiting = p->lastCommand;
            p->answered = false;
        } else if (type == CURLINFO_HEADER_IN && !text.isEmpty()) {
            p->lastReply = text.mid(text.lastIndexOf('\n') + 1).left(200);
        }
        return 0;
    }
    static int onProgress(void *self, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal,
                          curl_off_t ulNow)
    {
        auto *p = static_cast<Private *>(self);
        // A transfer stalls when no byte has moved for the limit, counted from the last one
        // (the library's own limit is an average that lags it by seconds).
        // The watch runs from the server's 150 (or the first byte) on.
        const qint64 movedNow = qint64(dlNow) + qint64(ulNow);
        if (movedNow != p->moved) {
            p->moved = movedNow;
            p->sinceMoved.start();
        } else if (p->sinceMoved.isValid() && p->sinceMoved.elapsed() >= qint64(p->stallTimeout) * 1000) {
            p->stalled = true;
            return 1;
        }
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
        return "ftp://" + h.toUtf8() + ':' + QByteArray::number(port) + '/';
    }

    // The root as a URL: requests to it need no change of directory.
    QByteArray rootUrl() const { return baseUrl() + "%2F"; }

    // The URL of an absolute path; a leading "%2F" makes libcurl treat it from the root
    // rather than from the login directory. asDir adds the final "/".
    QByteArray urlFor(const QString &absPath, bool asDir) const
    {
        QByteArray url = baseUrl() + "%2F";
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
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp,ftps");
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
        // Commands on files name the whole path: no CWD (and no CWD back) per file. Only
        // the requests that ask about a directory change to it (see inDirectory).
        curl_easy_setopt(curl, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_NOCWD));
        curl_easy_setopt(curl, CURLOPT_FTP_SKIP_PASV_IP, 1L);
        if (passive)
            curl_easy_setopt(curl, CURLOPT_FTPPORT, nullptr);
        else
            curl_easy_setopt(curl, CURLOPT_FTPPORT, "-");
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(connectTimeout));
        curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(responseTimeout));
        curl_easy_setopt(curl, CURLOPT_ACCEPTTIMEOUT_MS, long(responseTimeout) * 1000L);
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
        curl_easy_setopt(curl, CURLOPT_SOCKOPTFUNCTION, &Private::onSocket);
        curl_easy_setopt(curl, CURLOPT_SOCKOPTDATA, this);
        curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, &Private::onOpenSocket);
        curl_easy_setopt(curl, CURLOPT_OPENSOCKETDATA, this);
        outOfStep.clear();
        foreignPeer.clear();
        stalled = false;
        moved = 0;
        sinceMoved.invalidate();
        announced150 = -1;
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
        }
    }

    bool perform()
    {
        busy = true;
        const CURLcode rc = run();
        busy = false;
        if (progress)
            progress->finished();
        errorCancelled = false;
        if (rc == CURLE_OK) {
            error.clear();
            return true;
        }
        lastCode = rc;
        if (!outOfStep.isEmpty()) {
            error = QStringLiteral("The server's replies are out of step (%1); the session was ended.").arg(outOfStep);
            endSession();
            return false;
        }
        if (cancelled) {
            error = QStringLiteral("Cancelled.");
            errorCancelled = true;
        } else if (stalled)
            error = QStringLiteral("The transfer stalled: no data moved for %1 seconds.").arg(stallTimeout);
        else if (!foreignPeer.isEmpty())
            error = QStringLiteral("A data connection came from %1, not from the server (%2); it was refused.")
                        .arg(foreignPeer, serverPeer);
        else if (rc == CURLE_FTP_ACCEPT_TIMEOUT)
            error = QStringLiteral("The server did not open the data connection within %1 seconds (active mode).")
                        .arg(responseTimeout);
        else if (rc == CURLE_FTP_ACCEPT_FAILED)
            error = QStringLiteral("The server's data connection could not be accepted (active mode).");
        else if (rc == CURLE_OPERATION_TIMEDOUT && !passive && startsTransfer(lastCommand))
            error = QStringLiteral("Neither a reply nor the data connection came from the server within %1 seconds "
                                   "(active mode).")
                        .arg(responseTimeout);
        else if (rc == CURLE_OPERATION_TIMEDOUT)
            error = QStringLiteral("The server did not answer within %1 seconds.").arg(responseTimeout);
        else if (rc == CURLE_USE_SSL_FAILED)
            error = QStringLiteral("The server does not offer TLS (it refused AUTH TLS); the connection was not made.");
        else if (lastReply.startsWith('4') || lastReply.startsWith('5'))
            // The server said why; the library's buffer may hold an earlier note of its own
            // (active mode leaves one while it sets up the port).
            error = QStringLiteral("%1 (%2)").arg(QString::fromUtf8(curl_easy_strerror(rc)),
                                                  FtpListing::decodeName(lastReply));
        else if (connectionLost(rc)) {
            // The library's words ("response reading failed (errno: 115)") tell a person
            // nothing; they go to the log.
            qCWarning(lcFtp) << "the connection was lost:" << curl_easy_strerror(rc) << errbuf;
            error = QStringLiteral("The server closed the connection.");
        } else if (errbuf[0] && !QByteArray(errbuf).contains("inet_ntop"))
            error = QString::fromUtf8(errbuf);
        else
            // Active mode leaves a note of its own in the buffer while it sets up the port,
            // whatever went wrong after.
            error = QString::fromUtf8(curl_easy_strerror(rc));
        return false;
    }

    // The connection went away under the request (the server or the network dropped it).
    static bool connectionLost(CURLcode rc)
    {
        return rc == CURLE_RECV_ERROR || rc == CURLE_SEND_ERROR || rc == CURLE_GOT_NOTHING || rc == CURLE_PARTIAL_FILE;
    }

    // A session whose replies cannot be trusted is cut at once: no goodbye is waited for.
    void endSession()
    {
        curl_socket_t fd = CURL_SOCKET_BAD;
        if (curl_easy_getinfo(curl, CURLINFO_ACTIVESOCKET, &fd) == CURLE_OK && fd != CURL_SOCKET_BAD)
            ::shutdown(fd, SHUT_RDWR);
        curl_easy_cleanup(curl);
        curl = curl_easy_init();
        // The connection waits in the multi handle's cache: it goes with it.
        if (multi)
            curl_multi_cleanup(multi);
        multi = nullptr;
        loggedIn = false;
        answered = true;
        awaiting.clear();
    }
    CURLcode lastCode = CURLE_OK;

    // A request whose answer depends on the directory itself (whether it exists, its
    // listing) changes to it first, as the server's own CWD.
    void inDirectory() { curl_easy_setopt(curl, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD)); }

    // Commands sent on the control connection before a transfer-less request to the
    // root: none of them depends on the connection's own current directory.
    bool quote(const QList<QByteArray> &commands)
    {
        prepare(rootUrl());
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

    // One command on one path.
    QByteArray command(const char *verb, const QString &path) const { return QByteArray(verb) + ' ' + encode(path); }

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
        if (!certRefused || round > 0 || !settleHostTrust())
            return false;
    }
    return false;
}

// A certificate neither the authorities nor the user vouch for: a changed one is refused
// with a warning, an unknown one asked about and remembered when trusted.
bool CurlSession::Private::settleHostTrust()
{
    const QString offered = certFingerprint;
    if (!pinnedCertificate.isEmpty()) {
        hostTrust().refusedChangedHost(changedHostWarning(false, host, pinnedCertificate, offered, QString()));
        error = QStringLiteral("The certificate of %1 has changed (known %2, offered %3); the connection was refused.")
                    .arg(host, pinnedCertificate, offered);
        return false;
    }
    const QString question = QCoreApplication::translate(
        "FtpClient", "The certificate of %1 is not trusted.\nFingerprint: %2\nDo you trust this host?");
    if (!hostTrust().trustNewHost(question.arg(host, offered))) {
        error = QStringLiteral("The certificate of %1 was not trusted (%2).").arg(host, offered);
        return false;
    }
    QString why;
    if (!TrustedCertificates(trustedCertificatesFile()).remember(host, port, offered, &why)) {
        error = QStringLiteral("The trusted certificate could not be remembered: ") + why;
        return false;
    }
    pinnedCertificate = offered;
    return true;
}

bool CurlSession::Private::logIn()
{
    if (protocol == RemoteProtocol::FtpTls && !passive) {
        // The library sends and takes active-mode data in clear after PROT P: refused
        // before anything is sent.
        error = QStringLiteral("Active mode cannot be used with FTP over TLS: its data would go unprotected. "
                               "Choose passive mode for this site.");
        return false;
    }
    answered = true;
    awaiting.clear();
    pinnedCertificate = protocol == RemoteProtocol::FtpTls
                            ? TrustedCertificates(trustedCertificatesFile()).fingerprint(host, port)
                            : QString();
    return loginAttempt();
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
    d->noMlsd = false;
    d->noMlst = false;
    d->singleByteNames = false;
    d->controlTlsVersion = 0;
    d->loggingIn = true;
    const bool in = d->logIn();
    d->loggingIn = false;
    if (!in)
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
            d->prepare(d->rootUrl());
            curl_easy_setopt(d->curl, CURLOPT_NOBODY, 1L);
            curl_easy_setopt(d->curl, CURLOPT_FORBID_REUSE, 1L);
            curl_easy_setopt(d->curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(kGoodbyeSeconds));
            curl_easy_setopt(d->curl, CURLOPT_TIMEOUT, long(2 * kGoodbyeSeconds));
            d->run();
        }
        curl_easy_cleanup(d->curl);
        d->curl = nullptr;
        if (d->multi)
            curl_multi_cleanup(d->multi);
        d->multi = nullptr;
    }
    d->loggedIn = false;
    d->password.fill('\0');
    d->password.clear();
}

bool CurlSession::isBusy() const
{
    return d->busy;
}

bool CurlSession::isLoggedIn() const
{
    return d->loggedIn;
}

bool CurlSession::checkDirectory(const QString &path)
{
    // The server's CWD.
    d->prepare(d->urlFor(path, true));
    d->inDirectory();
    curl_easy_setopt(d->curl, CURLOPT_NOBODY, 1L);
    return d->perform();
}

std::optional<CurlSession::Listing> CurlSession::list(const QString &dir, qsizetype lineLimit)
{
    if (!d->noMlsd) {
        d->prepare(d->urlFor(dir, true));
        d->inDirectory();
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
    d->inDirectory();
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
        return d->quote({d->command("MKD", path)});
    case Command::RemoveDirectory:
        return d->quote({d->command("RMD", path)});
    case Command::DeleteFile:
        return d->quote({d->command("DELE", path)});
    }
    return false;
}

bool CurlSession::rename(const QString &from, const QString &to)
{
    return d->quote({"RNFR " + d->encode(from), "RNTO " + d->encode(to)});
}

bool CurlSession::download(const QString &path, QIODevice *sink, bool text, qint64 *arrived, qint64 *announced)
{
    const bool ascii = text;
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
    d->closeNotified = false;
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
    // Over TLS the end of the data is told by the server's goodbye; a connection that just
    // ended was cut, and only a known size can say that nothing is missing.
    if (d->protocol == RemoteProtocol::FtpTls && !d->closeNotified && (*announced < 0 || *arrived < *announced)) {
        d->error = QStringLiteral("The download was cut: the data connection ended without TLS's goodbye after %1 bytes.")
                       .arg(*arrived);
        return false;
    }
    return true;
}

bool CurlSession::upload(QFile *source, const QString &path, bool text)
{
    d->prepare(d->urlFor(path, false));
    curl_easy_setopt(d->curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(d->curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(source->size()));
    if (text)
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
    if (!d->noMlst) {
        // One MLST tells the size and the time in one exchange.
        d->mlstFacts.clear();
        if (d->quote({d->command("MLST", path)})) {
            const std::optional<FtpFindData> facts = FtpListing::parseMlsdLine(d->mlstFacts);
            // A server that leaves out a fact is asked for it the other way.
            if (facts && facts->modified.isValid() && (facts->size >= 0 || facts->attributes & 16)) {
                RemoteStamp stamp;
                stamp.size = facts->attributes & 16 ? -1 : facts->size;
                stamp.modified = facts->modified;
                return stamp;
            }
        } else {
            // Only the server's answer to MLST itself tells that it has none.
            const QByteArray code = d->lastReply.left(3);
            if (d->cancelled || d->lastCommand != "MLST"
                || (code != "500" && code != "501" && code != "502" && code != "504"))
                return std::nullopt;
            d->noMlst = true;
        }
    }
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

void CurlSession::setError(const QString &error, bool cancelled)
{
    d->error = error;
    d->errorCancelled = cancelled;
}

bool CurlSession::errorCancelled() const
{
    return d->errorCancelled;
}
