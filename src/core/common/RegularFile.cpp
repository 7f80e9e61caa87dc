/*
 * Opens a file without blocking and hands it to Qt after checking that it is a regular one. The
 * check is made on the open descriptor, so the file checked is the very file that is read, even if
 * the path is replaced meanwhile.
 */
#include "core/common/RegularFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RegularFile {

namespace {

void setError(QString *error, const QString &text)
{
    // Callers may pass null when they do not want the reason.
    if (error)
        *error = text;
}

} // namespace

bool openForReading(QFile &file, QString *error)
{
    const QByteArray native = QFile::encodeName(file.fileName());
    // Without O_NONBLOCK the open of a pipe with no writer waits for one.
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        setError(error, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int code = errno;
        ::close(fd);
        setError(error, S_ISREG(st.st_mode) ? QString::fromLocal8Bit(std::strerror(code))
                                            : QStringLiteral("%1 is not a regular file").arg(file.fileName()));
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // AutoCloseHandle gives the descriptor to file, which closes it later; until this call
    // succeeds, each failing path has to close it here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        setError(error, file.errorString());
        return false;
    }
    return true;
}

bool isRegular(const QString &path)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace RegularFile
