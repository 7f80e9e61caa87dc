#pragma once

#include <QString>

class QFile;

// Opening a file the user named (a drop, a dialog, a list) for reading. A named pipe, a
// device or a socket is refused rather than opened: reading one can block for ever.
namespace RegularFile {

// Opens file (its fileName()) read-only when it is a regular file, links followed.
// False with *error set otherwise; the file is then closed.
bool openForReading(QFile &file, QString *error = nullptr);

// Whether path names a regular file (links followed), without opening it.
bool isRegular(const QString &path);

} // namespace RegularFile
