#include "shell/SingleInstance.h"

#include "core/common/Logging.h"
#include "core/common/TransferActivity.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStringDecoder>
#include <QTimer>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kLockMs = 10000;
constexpr int kConnectMs = 1000;
constexpr int kAnswerMs = 5000;
constexpr int kSocketPathMax = 100; // sun_path holds 108 bytes
const QByteArray kAck = "ok\n";

// Makes dir (0700) or accepts an existing one only when it is a real folder of ours.
bool ensurePrivateFolder(const QString &dir)
{
    const QByteArray native = QFile::encodeName(dir);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st = {};
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    if ((st.st_mode & 077) != 0 && ::chmod(native.constData(), 0700) != 0)
        return false;
    return true;
}

// Something that is there but neither a file nor a folder (a FIFO, a device, a socket):
// opening it could only hang or never end, so such a message is refused outright.
bool namesNoPage(const QString &path)
{
    struct stat st = {};
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode)
           && !S_ISDIR(st.st_mode);
}

} // namespace

SingleInstance::SingleInstance(TransferActivity &transfers, QObject *parent)
    : QObject(parent)
    , m_transfers(transfers)
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::displayKey(const QString &display)
{
    if (display.isEmpty())
        return QStringLiteral("none");
    QString key;
    for (const QChar c : display) {
        const bool plain = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                           || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.')
                           || c == QLatin1Char('-');
        key += plain ? c : QLatin1Char('_');
    }
    // A long name (a Wayland socket's full path) keeps its telling end, and a digest of
    // the whole keeps two such names apart.
    if (key.size() > kMaxDisplayKey) {
        const QByteArray digest = QCryptographicHash::hash(display.toUtf8(), QCryptographicHash::Sha256).toHex().left(8);
        key = key.right(kMaxDisplayKey - 9) + QLatin1Char('-') + QString::fromLatin1(digest);
    }
    return key;
}

QString SingleInstance::currentDisplay()
{
    // Under Wayland the X name (if any) belongs to its compatibility server; the session is
    // the Wayland one.
    const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
    return wayland.isEmpty() ? qEnvironmentVariable("DISPLAY") : wayland;
}

QString SingleInstance::channelFolder()
{
    // One channel per display: a copy on another display (another seat, a remote session)
    // must not open its pages in a window nobody here can see.
    const QString key = displayKey(currentDisplay());
    QStringList candidates;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime))
        candidates << runtime + QStringLiteral("/pelmora-") + key;
    candidates << QDir::tempPath() + QStringLiteral("/pelmora-") + QString::number(::geteuid()) + QLatin1Char('-') + key;
    for (const QString &dir : candidates)
        if (dir.size() + 16 < kSocketPathMax && ensurePrivateFolder(dir))
            return dir;
    return QString();
}

QByteArray SingleInstance::makeMessage(const QString &path)
{
    return path.toUtf8() + '\n';
}

std::optional<QString> SingleInstance::parseMessage(const QByteArray &message)
{
    if (message.size() > kMaxMessage || !message.endsWith('\n'))
        return std::nullopt;
    const QByteArray body = message.chopped(1);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString path = utf8.decode(body);
    if (utf8.hasError())
        return std::nullopt;
    for (const QChar c : path)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return std::nullopt;
    if (!path.isEmpty() && !path.startsWith(QLatin1Char('/')))
        return std::nullopt;
    return path;
}

bool SingleInstance::isListening() const
{
    return m_server && m_server->isListening();
}

bool SingleInstance::handOverOrListen(const QString &path)
{
    const QString folder = channelFolder();
    if (folder.isEmpty())
        return false; // no safe place: run on our own
    m_socketPath = folder + QStringLiteral("/instance.sock");

    QLockFile lock(folder + QStringLiteral("/instance.lock"));
    lock.setStaleLockTime(0); // a lock whose owner died is taken over; a live one is waited for
    if (!lock.tryLock(kLockMs)) {
        // Another copy is starting and does not finish: the socket is its business, so
        // this one runs on its own and leaves the socket alone.
        qCWarning(lcShell, "lock %s held by another copy (error %d); running alone",
                  qPrintable(lock.fileName()), int(lock.error()));
        return false;
    }

    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (socket.waitForConnected(kConnectMs)) {
        socket.write(makeMessage(path));
        socket.waitForBytesWritten(kAnswerMs);
        QByteArray answer;
        while (answer.size() < kAck.size() && socket.waitForReadyRead(kAnswerMs))
            answer += socket.readAll();
        // A copy that does not answer is not fought over: this one runs on its own.
        return answer.startsWith(kAck);
    }
    const auto error = socket.error();
    if (error != QLocalSocket::ServerNotFoundError && error != QLocalSocket::ConnectionRefusedError)
        return false;

    // Nobody answers: whatever socket is there was left by a copy that crashed.
    QLocalServer::removeServer(m_socketPath);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_socketPath)) {
        delete m_server;
        m_server = nullptr;
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    return false;
}

void SingleInstance::onNewConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        // A peer that says nothing is dropped.
        QTimer::singleShot(kAnswerMs, socket, [socket] { socket->abort(); });
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

void SingleInstance::onReadyRead(QLocalSocket *socket)
{
    QByteArray buffer = socket->property("buffer").toByteArray();
    buffer += socket->read(kMaxMessage + 1 - buffer.size());
    const qsizetype end = buffer.indexOf('\n');
    if (end < 0) {
        if (buffer.size() > kMaxMessage)
            socket->abort();
        else
            socket->setProperty("buffer", buffer);
        return;
    }
    // One line and nothing after it.
    const std::optional<QString> path = end + 1 == buffer.size() ? parseMessage(buffer) : std::nullopt;
    if (!path || namesNoPage(*path)) {
        socket->abort();
        return;
    }
    socket->write(kAck);
    socket->flush();
    socket->disconnectFromServer();
    // Opening may show messages: not inside the socket's own handler.
    const QString p = *path;
    // Nor in the middle of a transfer.
    QTimer::singleShot(0, this, [this, p] { m_transfers.whenIdle(this, [this, p] { emit activationRequested(p); }); });
}
