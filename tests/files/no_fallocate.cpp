// Preloaded into a writer to stand for a file system that cannot reserve room:
// posix_fallocate answers "not supported", as it does on some network file systems.
#include <cerrno>
#include <sys/types.h>

extern "C" {

int posix_fallocate(int, off_t, off_t)
{
    return EOPNOTSUPP;
}

int posix_fallocate64(int, off_t, off_t)
{
    return EOPNOTSUPP;
}

} // extern "C"
