#pragma once

#include <QString>

class EditorSettings;

// Reversible scrambling of stored FTP passwords: each character is paired with a key
// character, starting at the key's second one, and the two codes are xor-ed. The same
// call scrambles and unscrambles. Results may hold any code 0-255, code 0 included.
QString scramblePassword(const QString &text, const QString &key);

// The installation's key ("scrambleKey" setting, never empty; "kqv507" by default).
// Passwords stored under one key can only be read back with it.
QString scrambleKey(const EditorSettings &settings);
void setScrambleKey(const EditorSettings &settings, const QString &key);
