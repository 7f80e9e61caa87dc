#include "core/ftp/FtpClient.h"

#include "core/ftp/FtpListing.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>
#include <QTemporaryFile>
#include <QUrl>

#include <cstdio>
#include <sys/stat.h>

#include <curl/curl.h>
#include <mutex>

namespace {

void initCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A path segment or a whole path may go into a URL or a command only without line
// breaks or NUL: those would end the command and start another.
bool safeForCommand(const QString &s)
{
    for (const QChar c : s) {
        if (c.unicode() == 0 || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            return false;
    }
    return true;
}

// "/a/b/../c/" -> "/a/c"; relative paths are taken from base. "" when it climbs above the root.
QString resolvePath(const QString &base, const QString &path)
{
    const QString joined = path.startsWith(QLatin1Char('/')) ? path : base + QLatin1Char('/') + path;
    QStringList parts;
    for (const QString &seg : joined.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (seg == QLatin1String("."))
            continue;
        if (seg == QLatin1String("..")) {
            if (parts.isEmpty())
                return QString();
            parts.removeLast();
            continue;
        }
        parts.append(seg);
    }
    return QLatin1Char('/') + parts.join(QLatin1Char('/'));
}

} // namespace

namespace {

// A temporary file beside the target that replaces it by a rename once complete. Unlike
// QSaveFile it does not force the data to disk first: a download is as fast as the
// network, and the usual Linux file systems order a replacing rename after its data.
class LocalReplacement
{
public:
    explicit LocalReplacement(const QString &target)
        : m_target(QFileInfo(target).isSymLink() ? QFileInfo(target).symLinkTarget() : target)
        , m_temp(QFileInfo(m_target).absolutePath() + QStringLiteral("/.") + QFileInfo(m_target).fileName()
                 + QStringLiteral(".XXXXXX"))
    {
    }
    ~LocalReplacement()
    {
        if (!m_committed)
            m_temp.remove();
    }

    bool open()
    {
        if (!m_temp.open())
            return false;
        const QFileInfo old(m_target);
        if (old.exists()) {
            m_temp.setPermissions(old.permissions());
        } else {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            m_temp.setPermissions(QFileDevice::Permissions(
                fromMode(0666 & ~mask)));
        }
        return true;
    }
    QFile *file() { return &m_temp; }
    QString errorString() const { return m_temp.errorString(); }

    bool commit()
    {
        if (!m_temp.flush())
            return false;
        m_temp.close();
        if (::rename(QFile::encodeName(m_temp.fileName()).constData(), QFile::encodeName(m_target).constData()) != 0)
            return false;
        m_committed = true;
        m_temp.setAutoRemove(false);
        return true;
    }

private:
    static QFileDevice::Permissions fromMode(mode_t m)
    {
        QFileDevice::Permissions p;
        if (m & 0400) p |= QFileDevice::ReadOwner | QFileDevice::ReadUser;
        if (m & 0200) p |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
        if (m & 0040) p |= QFileDevice::ReadGroup;
        if (m & 0020) p |= QFileDevice::WriteGroup;
        if (m & 0004) p |= QFileDevice::ReadOther;
        if (m & 0002) p |= QFileDevice::WriteOther;
        return p;
    }

    QString m_target;
    QTemporaryFile m_temp;
    bool m_committed = false;
};

} // namespace

struct FtpClient::Private
{
    CURL *curl = nullptr;
    QString host;
    int port = 21;
    QByteArray user;
    QByteArray password;
    QString home;
    QString cwd;
    bool connected = false;
    bool passive = false;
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
    QFile *sink = nullptr;
    QFile *source = nullptr;
    char errbuf[CURL_ERROR_SIZE] = {};

    ~Private()
    {
        if (curl)
            curl_easy_cleanup(curl);
    }

    static size_t writeToBody(char *data, size_t size, size_t n, void *self)
    {
        static_cast<Private *>(self)->body.append(data, qsizetype(size * n));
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
        return "ftp://" + h.toUtf8() + ':' + QByteArray::number(port) + '/';
    }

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
        curl_easy_setopt(curl, CURLOPT_URL, url.constData());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp,ftps");
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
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
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Private::onProgress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Private::writeToBody);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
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
        const QString p = absolute(name);
        if (p.isEmpty() || p == QLatin1String("/")) {
            error = QStringLiteral("Invalid %1 name.").arg(QLatin1String(kind));
            return QString();
        }
        return p;
    }

    bool usable()
    {
        if (!connected) {
            error = QStringLiteral("Not connected.");
            return false;
        }
        if (busy) {
            error = QStringLiteral("Another request is still running.");
            return false;
        }
        return true;
    }
};

FtpClient::FtpClient()
    : d(std::make_unique<Private>())
{
    initCurlOnce();
}

FtpClient::~FtpClient() = default;

bool FtpClient::autodial()
{
    return true;
}

bool FtpClient::open()
{
    if (!d->curl)
        d->curl = curl_easy_init();
    if (!d->curl) {
        d->error = QStringLiteral("The FTP library could not start.");
        return false;
    }
    return true;
}

bool FtpClient::connect(const QString &server, const QString &user, const QString &password)
{
    if (d->busy) {
        d->error = QStringLiteral("Another request is still running.");
        return false;
    }
    close();
    if (!open())
        return false;
    QString host = server.trimmed();
    int port = 21;
    // host, host:port, or [v6]:port
    if (host.startsWith(QLatin1Char('['))) {
        const qsizetype end = host.indexOf(QLatin1Char(']'));
        if (end < 0) {
            d->error = QStringLiteral("Invalid server name.");
            return false;
        }
        const QString rest = host.mid(end + 1);
        host = host.mid(1, end - 1);
        if (!rest.isEmpty()) {
            bool ok = false;
            port = rest.startsWith(QLatin1Char(':')) ? rest.mid(1).toInt(&ok) : 0;
            if (!ok)
                port = 0;
        }
    } else if (const qsizetype colon = host.lastIndexOf(QLatin1Char(':')); colon >= 0) {
        bool ok = false;
        port = host.mid(colon + 1).toInt(&ok);
        if (!ok)
            port = 0;
        host.truncate(colon);
    }
    static const auto validHost = [](const QString &h) {
        if (h.isEmpty() || h.size() > 253)
            return false;
        for (const QChar c : h) {
            if (!(c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('-')
                  || c == QLatin1Char('_') || c == QLatin1Char(':')))
                return false;
        }
        return true;
    };
    if (!validHost(host) || port <= 0 || port > 65535) {
        d->error = QStringLiteral("Invalid server name.");
        return false;
    }
    // USER and PASS are commands too: a line break would start another one.
    if (!safeForCommand(user) || !safeForCommand(password)) {
        d->error = QStringLiteral("The user name or password holds a line break.");
        return false;
    }
    d->host = host;
    d->port = port;
    d->user = user.toUtf8();
    d->password = password.toUtf8();
    d->noMlsd = false;
    d->singleByteNames = false;

    // Logging in with a request that transfers nothing; the login directory comes with it.
    d->prepare(d->baseUrl());
    curl_easy_setopt(d->curl, CURLOPT_NOBODY, 1L);
    if (!d->perform()) {
        close();
        return false;
    }
    char *entry = nullptr;
    curl_easy_getinfo(d->curl, CURLINFO_FTP_ENTRY_PATH, &entry);
    if (entry)
        d->noteNames(QByteArray(entry));
    const QString entryPath = entry ? FtpListing::decodeName(QByteArray(entry)) : QString();
    d->home = entryPath.startsWith(QLatin1Char('/')) ? resolvePath(QString(), entryPath) : QStringLiteral("/");
    d->cwd = d->home;
    d->connected = true;
    return true;
}

void FtpClient::close()
{
    if (d->busy)
        return;
    if (d->curl) {
        // Dropping the handle closes the cached control connection too.
        curl_easy_cleanup(d->curl);
        d->curl = nullptr;
    }
    d->connected = false;
    d->password.fill('\0');
    d->password.clear();
    d->cwd.clear();
    d->home.clear();
}

bool FtpClient::isConnected() const
{
    return d->connected;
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
        d->error = QStringLiteral("Invalid directory name.");
        return false;
    }
    // The server's CWD decides whether the directory exists.
    d->prepare(d->urlFor(target, true));
    curl_easy_setopt(d->curl, CURLOPT_NOBODY, 1L);
    if (!d->perform())
        return false;
    d->cwd = target;
    return true;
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
            d->error = QStringLiteral("Invalid path.");
            return std::nullopt;
        }
        const qsizetype slash = abs.lastIndexOf(QLatin1Char('/'));
        dir = slash == 0 ? QStringLiteral("/") : abs.left(slash);
        only = abs.mid(slash + 1);
    }
    auto list = listDirectory(dir);
    if (!list || only.isEmpty())
        return list;
    // A last part with "*" or "?" is a pattern; otherwise it names one entry.
    const bool wildcard = only.contains(QLatin1Char('*')) || only.contains(QLatin1Char('?'));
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
        d->error = QStringLiteral("Invalid path.");
        return std::nullopt;
    }
    if (!d->noMlsd) {
        d->prepare(d->urlFor(dir, true));
        curl_easy_setopt(d->curl, CURLOPT_CUSTOMREQUEST, "MLSD");
        if (d->perform()) {
            d->noteNames(d->body);
            return FtpListing::parseListing(d->body, true);
        }
        // A server without MLSD answers the command with 500/502; anything that is not
        // about the command itself is a real failure.
        long code = 0;
        curl_easy_getinfo(d->curl, CURLINFO_RESPONSE_CODE, &code);
        if (d->cancelled || (code != 500 && code != 501 && code != 502 && code != 504))
            return std::nullopt;
        d->noMlsd = true;
    }
    d->prepare(d->urlFor(dir, true));
    if (!d->perform())
        return std::nullopt;
    d->noteNames(d->body);
    return FtpListing::parseListing(d->body, false);
}

bool FtpClient::createDirectory(const QString &name)
{
    if (!d->usable())
        return false;
    const QString p = d->entryPath(name, "directory");
    if (p.isEmpty())
        return false;
    return d->quote({"MKD " + d->encode(p)});
}

bool FtpClient::removeDirectory(const QString &path)
{
    if (!d->usable())
        return false;
    const QString p = d->entryPath(path, "directory");
    if (p.isEmpty())
        return false;
    return d->quote({"RMD " + d->encode(p)});
}

bool FtpClient::deleteFile(const QString &name)
{
    if (!d->usable())
        return false;
    const QString p = d->entryPath(name, "file");
    if (p.isEmpty())
        return false;
    return d->quote({"DELE " + d->encode(p)});
}

bool FtpClient::renameFile(const QString &oldPath, const QString &newName)
{
    if (!d->usable())
        return false;
    const QString from = d->entryPath(oldPath, "file");
    const QString to = from.isEmpty() ? QString() : d->entryPath(newName, "file");
    if (to.isEmpty())
        return false;
    return d->quote({"RNFR " + d->encode(from), "RNTO " + d->encode(to)});
}

bool FtpClient::getFile(const QString &remote, const QString &local, TransferType type)
{
    if (!d->usable())
        return false;
    const QString p = d->entryPath(remote, "file");
    if (p.isEmpty())
        return false;
    // Written beside the target and renamed into place only when the transfer is whole,
    // so a broken download leaves the old local file as it was.
    LocalReplacement out(local);
    if (!out.open()) {
        d->error = out.errorString();
        return false;
    }
    d->prepare(d->urlFor(p, false));
    if (type == TransferType::Ascii)
        curl_easy_setopt(d->curl, CURLOPT_TRANSFERTEXT, 1L);
    d->sink = out.file();
    curl_easy_setopt(d->curl, CURLOPT_WRITEFUNCTION, &Private::writeToSink);
    const bool ok = d->perform();
    d->sink = nullptr;
    if (!ok)
        return false;
    if (!out.commit()) {
        d->error = out.errorString();
        return false;
    }
    return true;
}

bool FtpClient::putFile(const QString &local, const QString &remote, TransferType type)
{
    if (!d->usable())
        return false;
    const QString p = d->entryPath(remote, "file");
    if (p.isEmpty())
        return false;
    QFile in(local);
    if (!in.open(QIODevice::ReadOnly)) {
        d->error = in.errorString();
        return false;
    }
    d->prepare(d->urlFor(p, false));
    curl_easy_setopt(d->curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(d->curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(in.size()));
    if (type == TransferType::Ascii)
        curl_easy_setopt(d->curl, CURLOPT_TRANSFERTEXT, 1L);
    d->source = &in;
    curl_easy_setopt(d->curl, CURLOPT_READFUNCTION, &Private::readFromSource);
    curl_easy_setopt(d->curl, CURLOPT_READDATA, d.get());
    const bool ok = d->perform();
    d->source = nullptr;
    return ok;
}

void FtpClient::setProgress(FtpProgress *progress)
{
    d->progress = progress;
}

FtpProgress *FtpClient::progressReporter() const
{
    return d->progress;
}

void FtpClient::setPassive(bool passive)
{
    d->passive = passive;
}

void FtpClient::setTimeouts(int connectSeconds, int responseSeconds, int stallSeconds)
{
    d->connectTimeout = qMax(1, connectSeconds);
    d->responseTimeout = qMax(1, responseSeconds);
    d->stallTimeout = qMax(1, stallSeconds);
}

bool FtpClient::isBusy() const
{
    return d->busy;
}

QString FtpClient::lastError() const
{
    return d->error;
}

QString FtpClient::joinPath(const QString &dir, const QString &name)
{
    return resolvePath(dir.isEmpty() ? QStringLiteral("/") : dir, name);
}
