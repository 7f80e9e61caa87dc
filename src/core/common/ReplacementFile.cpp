#include "core/common/ReplacementFile.h"

#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QFileDevice::Permissions fromMode(mode_t m)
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

QString followLink(const QString &target)
{
    const QFileInfo info(target);
    return info.isSymLink() ? info.symLinkTarget() : target;
}

// The umask as the kernel reports it. Reading it with umask() means setting it for a moment,
// and the umask is the whole process's: a file or folder another thread made meanwhile (a
// second download, the settings database) would get every permission bit.
mode_t readUmask()
{
    // "Umask:\t0022" comes near the top; one short read of the file is enough.
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return mode_t(-1);
    char text[1024];
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0)
        return mode_t(-1);
    text[n] = 0;
    const char *at = std::strstr(text, "\nUmask:");
    if (!at)
        return mode_t(-1);
    char *end = nullptr;
    const unsigned long mask = std::strtoul(at + 7, &end, 8);
    return end == at + 7 ? mode_t(-1) : mode_t(mask & 0777);
}

// Without /proc, the umask as it was when the library was loaded, before any thread of ours ran.
const mode_t umaskAtLoad = [] {
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}();

mode_t processUmask()
{
    const mode_t mask = readUmask();
    return mask == mode_t(-1) ? umaskAtLoad : mask;
}

QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

ReplacementFile::ReplacementFile(const QString &target, Durability durability)
    : m_target(followLink(target))
    , m_temp(QFileInfo(m_target).absolutePath() + QLatin1Char('/') + temporaryName(QFileInfo(m_target).fileName()))
    , m_durability(durability)
{
}

ReplacementFile::~ReplacementFile()
{
    if (!m_committed)
        m_temp.remove();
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

bool ReplacementFile::open(std::optional<QFileDevice::Permissions> permissions)
{
    if (!m_temp.open())
        return fail(m_temp.errorString());
    if (!permissions) {
        const QFileInfo old(m_target);
        if (old.exists()) {
            permissions = old.permissions();
        } else {
            permissions = fromMode(0666 & ~processUmask());
        }
    }
    // The temporary file starts as the owner's alone. A file system without permission bits
    // refuses the change, and the file is still worth writing there.
    m_temp.setPermissions(*permissions);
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
    if (::rename(QFile::encodeName(m_temp.fileName()).constData(), QFile::encodeName(m_target).constData()) != 0)
        return fail(errnoText());
    m_committed = true;
    m_temp.setAutoRemove(false);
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
