#pragma once

#include "core/authoring/FindEngine.h"
#include "core/files/DocumentFile.h"

#include <QString>

// Replace in Files for a file that no page holds: read through the page reader, every
// match replaced as Replace All does it, and written back atomically in the encoding and
// line breaks the file came with.
namespace FolderReplace {

struct Outcome
{
    bool ok = false;
    qsizetype count = 0; // replacements written
    QString reason;      // why not (ok false)
};

// Replaces in the file at path, which must still be what identity says (the file the
// preview was made from). A file in Windows-1252 that cannot take the new text as it is
// is left alone, unless it is an HTML page, where such characters become references.
Outcome replaceInFile(const QString &path, const FileIdentity &identity, const FindEngine::Search &search,
                      const QString &with);

} // namespace FolderReplace
