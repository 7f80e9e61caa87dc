/*
 * Picks text or binary for a transfer: a fixed mode decides alone, and only Auto looks at the file
 * name.
 */
#include "core/ftp/TransferType.h"

bool hasBinaryExtension(const QString &name)
{
    static const char *const extensions[] = {".jpg", ".gif", ".exe", ".zip", ".png", ".class"};
    const QString lower = name.toLower();
    for (const char *ext : extensions) {
        // Only the ending counts: "photo.JPG" matches once lowercased, "a.zip.txt" does not.
        if (lower.endsWith(QLatin1String(ext)))
            return true;
    }
    return false;
}

TransferType transferTypeFor(const QString &name, TransferMode mode)
{
    switch (mode) {
    case TransferMode::Ascii:
        return TransferType::Ascii;
    case TransferMode::Binary:
        return TransferType::Binary;
    case TransferMode::Auto:
        break;
    }
    return hasBinaryExtension(name) ? TransferType::Binary : TransferType::Ascii;
}
