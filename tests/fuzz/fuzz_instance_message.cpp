// What a later copy sends to the running one: untrusted bytes from the local socket.
#include "FuzzCheck.h"
#include "shell/SingleInstance.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray message(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<QString> path = SingleInstance::parseMessage(message);
    if (!path)
        return 0;
    FUZZ_CHECK(message.size() <= SingleInstance::kMaxMessage);
    FUZZ_CHECK(path->isEmpty() || path->startsWith(QLatin1Char('/')));
    for (const QChar c : *path)
        FUZZ_CHECK(c.unicode() >= 0x20 && c.unicode() != 0x7F);
    // Only one form of each message is taken.
    FUZZ_CHECK(SingleInstance::makeMessage(*path) == message);
    return 0;
}
