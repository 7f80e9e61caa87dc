#include "core/common/ReplacementFile.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString followLink(const QString &target)
{
    const QFileInfo info(target);
    return info.isSymLink() ? info.symLinkTarget() : target;
}

QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

ReplacementFile::ReplacementFile(const QString &target, Durability durability)
    : m_target(followLink(target))
    , m_pattern(QFileInfo(m_target).absolutePath() + QLatin1Char('/') + temporaryName(QFileInfo(m_target).fileName()))
    , m_durability(durability)
{
}

ReplacementFile::~ReplacementFile()
{
    if (m_created && !m_committed) {
        m_temp.close();
        QFile::remove(m_tempPath);
    }
}

QString ReplacementFile::temporaryName(QString name)
{
    constexpr qsizetype kNameMax = 255 - 8;
    while (QFile::encodeName(name).size() > kNameMax)
        name.chop(name.size() >= 2 && name.at(name.size() - 1).isLowSurrogate() ? 2 : 1);
    return QLatin1Char('.') + name + QStringLiteral(".XXXXXX");
}

QString ReplacementFile::temporaryPattern(const QString &namePattern)
{
    return QLatin1Char('.') + namePattern + QStringLiteral(".??????");
}

QString ReplacementFile::errorString() const
{
    if (!m_error.isEmpty())
        return m_error;
    if (m_temp.error() != QFileDevice::NoError)
        return m_temp.errorString();
    return QStringLiteral("%1 could not be written completely").arg(m_target);
}

bool ReplacementFile::fail(const QString &reason)
{
    m_error = reason;
    return false;
}

bool ReplacementFile::createTemporary(mode_t mode)
{
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray path = QFile::encodeName(m_pattern);
    const qsizetype tail = path.size() - 6;
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (qsizetype i = tail; i < path.size(); ++i)
            path[i] = kChars[QRandomGenerator::global()->bounded(int(sizeof kChars - 1))];
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return fail(errnoText());
        // Opened from its descriptor, the QFile knows no name: the path is kept here.
        m_tempPath = QFile::decodeName(path);
        if (!m_temp.open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            ::unlink(path.constData());
            return fail(m_temp.errorString());
        }
        m_created = true;
        return true;
    }
    return fail(QStringLiteral("%1: no free temporary name").arg(m_pattern));
}

bool ReplacementFile::open(std::optional<QFileDevice::Permissions> permissions)
{
    if (!permissions) {
        const QFileInfo old(m_target);
        if (old.exists())
            permissions = old.permissions();
    }
    if (!permissions) {
        // A new target gets what any new file gets there: the kernel applies the umask (or the
        // folder's default ACL) itself, so nothing has to learn the umask.
        return createTemporary(0666);
    }
    // The temporary file starts as the owner's alone. A file system without permission bits
    // refuses the change, and the file is still worth writing there.
    if (!createTemporary(0600))
        return false;
    QFile::setPermissions(m_tempPath, *permissions);
    return true;
}

bool ReplacementFile::commit()
{
    // What the write buffer still holds fails only when flushed (an empty page put in place
    // of the old one on a full disk); the disk's own late failures show in fsync.
    if (m_temp.error() != QFileDevice::NoError || !m_temp.flush())
        return fail(m_temp.errorString());
    if (m_durability == Durability::Synced && ::fsync(m_temp.handle()) != 0)
        return fail(errnoText());
    m_temp.close();
    if (::rename(QFile::encodeName(m_tempPath).constData(), QFile::encodeName(m_target).constData()) != 0)
        return fail(errnoText());
    m_committed = true;
    if (m_durability == Durability::Synced) {
        // The rename itself must survive a power cut.
        const QByteArray folder = QFile::encodeName(QFileInfo(m_target).absolutePath());
        const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
    return true;
}
