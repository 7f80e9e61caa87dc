// Directory listings from a server, in both formats, and the check that keeps bad names out.
#include "FuzzCheck.h"
#include "core/ftp/FtpListing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray reply(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype lines = reply.count('\n') + 1;
    for (const bool mlsd : {true, false}) {
        const QList<FtpFindData> entries = FtpListing::parseListing(reply, mlsd);
        FUZZ_CHECK(entries.size() <= lines);
        for (const FtpFindData &e : entries) {
            FUZZ_CHECK(!e.name.isEmpty());
            if (FtpListing::isSafeName(e.name)) {
                FUZZ_CHECK(!e.name.contains(QLatin1Char('/')) && !e.name.contains(QLatin1Char('\n'))
                           && !e.name.contains(QLatin1Char('\r')) && e.name != QLatin1String(".."));
            }
        }
        // A reply of one line is what a single line gives.
        if (!reply.contains('\n')) {
            const auto one = mlsd ? FtpListing::parseMlsdLine(reply) : FtpListing::parseListLine(reply);
            FUZZ_CHECK(one.has_value() == (entries.size() == 1));
            if (one)
                FUZZ_CHECK(one->name == entries.first().name);
        }
    }
    return 0;
}
