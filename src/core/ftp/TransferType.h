#pragma once

#include "core/ftp/FtpClient.h"

#include <QString>

// The browser's "Transfer Mode" group, by index.
enum class TransferMode { Auto = 0, Ascii = 1, Binary = 2 };

// True when the lowercased name ends with one of the extensions sent as binary:
// ".jpg", ".gif", ".exe", ".zip", ".png" or ".class".
bool hasBinaryExtension(const QString &name);

// The transfer type for a download or a dropped-file upload: Auto chooses by
// extension, Ascii and Binary give what they say.
TransferType transferTypeFor(const QString &name, TransferMode mode = TransferMode::Auto);
