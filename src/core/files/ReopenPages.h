#pragma once

#include <QStringList>

class EditorSettings;

// The Options menu's "Reopen Pages at Start": whether it is on (off unless the user chose
// it) and the files of the pages open when the program last ended.
namespace ReopenPages {

bool enabled(const EditorSettings &settings);
void setEnabled(const EditorSettings &settings, bool on);

// Replaces the stored list with paths, in order.
void store(const EditorSettings &settings, const QStringList &paths);
QStringList stored(const EditorSettings &settings);

} // namespace ReopenPages
