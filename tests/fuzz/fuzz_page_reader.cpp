// Any bytes read as a page and written back unchanged give the same bytes.
#include "FuzzCheck.h"
#include "core/files/DocumentFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    DocumentFormat format;
    const QByteArray text = DocumentFile::decodeUtf8(bytes, &format);
    FUZZ_CHECK(!text.contains('\r'));
    FUZZ_CHECK(DocumentFile::encodeUtf8(text, format) == bytes);

    DocumentFormat viaString;
    const QString page = DocumentFile::decode(bytes, &viaString);
    FUZZ_CHECK(viaString == format);
    FUZZ_CHECK(DocumentFile::encode(page, viaString) == bytes);
    return 0;
}
