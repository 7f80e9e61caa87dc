#pragma once

#include <QString>

// Opens a web or mail address (or a file) with the desktop's default handler.
// Returns a code greater than 32 on success, as callers expect of a shell launch.
int openWithDesktop(const QString &file, const QString &parameters = QString());
