#pragma once

#include <QString>

// Small shared helpers of the shell.

// True when the file can be opened for reading; any failure gives false.
bool fileExists(const QString &path);
// The program's name, the title of its windows and of many messages.
inline QString programTitle() { return QStringLiteral("Pelmora"); }

// The part after the last "/"; the whole string when there is none.
QString fileNameOf(const QString &path);
// The system temp folder with a trailing "/"; "/" when none can be had.
QString tempFolder();
// The part before the first NUL character.
QString cutAtNull(const QString &text);
// The leading decimal number of a text (" 12pt" gives 12, "12.5.1" gives 12.5); 0 when none.
double leadingNumber(const QString &text);


// The text of a trapped failure as handlers report it: prefix, the error number,
// a line break and the description ("ShutDown Error: 12" "\n" "Out of memory").
QString errorReport(const QString &prefix, int number, const QString &description);
