// Picture headers: any file gives a kind and sizes without reading past its end.
#include "FuzzCheck.h"
#include "core/authoring/ImageInfo.h"

#include <QString>

#include <sys/mman.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The reader works on a file: one in memory, rewritten for each input, gone with the process.
    static const int fd = ::memfd_create("pelmora-fuzz-image", 0);
    FUZZ_CHECK(fd >= 0);
    FUZZ_CHECK(::ftruncate(fd, 0) == 0);
    FUZZ_CHECK(::pwrite(fd, data, size, 0) == ssize_t(size));
    static const QString path = QStringLiteral("/proc/self/fd/%1").arg(fd);
    ImageInfo info;
    info.setFileName(path);
    const qint32 type = info.type();
    FUZZ_CHECK(type >= ImageInfo::Unknown && type <= ImageInfo::Png);
    const float width = info.width();
    const float height = info.height();
    FUZZ_CHECK(width >= 0 && height >= 0);
    FUZZ_CHECK(width <= 4294967295.0f && height <= 4294967295.0f);
    if (type == ImageInfo::Unknown || type == ImageInfo::Bitmap)
        FUZZ_CHECK(width == 0 && height == 0);
    return 0;
}
