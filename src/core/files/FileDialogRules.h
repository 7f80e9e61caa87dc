#pragma once

#include "core/common/Prompter.h"

#include <QList>
#include <QString>

// What the Open, Save As and download-target dialogs are given: the file-type list,
// the first filter chosen from the stored default types, the default extension and
// the start folder. Plain rules, no window.
class EditorSettings;

namespace FileDialogRules {

// The file-type list of the Open and Save As dialogs, in this order (1-based as the dialogs count).
QList<FileFilter> documentFilter();
// The list of the download-target dialog.
QList<FileFilter> downloadFilter();

// Index of documentFilter() chosen first for a stored "Files"/"default_Open" value.
int openFilterIndex(const QString &storedDefault);
// The same for "Files"/"default_Save".
int saveFilterIndex(const QString &storedDefault);
// The Save As default extension (no dot) for a first filter index; empty for none.
QString saveSuffix(int filterIndex);

// The folder the dialogs start in, from the active page's path and title: the part of
// the path before the title, unless that is the temp folder; "/" otherwise.
QString startFolder(const QString &path, const QString &title, const QString &tempPath);

// The folder Save As starts in: the page's own folder while it exists; for a new page (or
// one whose folder is gone) the first existing folder of lastSaveFolder, documents and home,
// so the dialog never opens where the user cannot write.
QString saveStartFolder(const QString &path, const QString &title, const QString &tempPath,
                        const QString &lastSaveFolder, const QString &documents, const QString &home);
// The same with the last folder stored in settings, the user's Documents folder and home.
QString saveStartFolder(const EditorSettings &settings, const QString &path, const QString &title,
                        const QString &tempPath);
// Remembers the folder of a file just saved, for the next new page's Save As.
void rememberSaveFolder(const EditorSettings &settings, const QString &savedPath);

// A file name from a server, made safe to offer as a local name: its last component,
// without control characters; "" for "." and "..".
QString safeDownloadName(const QString &remoteName);

// After a Save As dialog: the dialog asked about the name as typed (chosen); the blanks
// cut off since (name) can make it another file, which is replaced only after the same
// question. True when name may be written.
bool mayReplaceTrimmed(Prompter &prompter, const QString &chosen, const QString &name, const QString &title);

// The Save As dialog of a download: the chosen local path, "" when cancelled.
QString chooseDownloadTarget(Prompter &prompter, const QString &fileName);

} // namespace FileDialogRules
