#pragma once

#include <QString>

class PageWindow;
class Prompter;

// The one reader and writer of pages: a file into a page, a page into a file, in the
// encoding and line breaks the page's file came with.
namespace PageFiles {

enum class WriteResult {
    Written,
    Failed,   // "Error Processing the File." has been shown
    Declined, // the user chose not to write (the page stays as it was)
};

// Reads the whole file into the page; false (and the page left empty) on failure, with
// the reason in error. The page remembers the file's encoding, line break and identity.
bool load(PageWindow &page, const QString &path, QString *error = nullptr);
// Reads the file again into a page that has it open, as one step Undo takes back; the
// page is left as it was on failure.
bool reload(PageWindow &page, const QString &path, QString *error = nullptr);
// Writes page to path; clears its modified flag only when markSaved. A failure, or no
// page, shows "Error Processing the File." with the reason as detail and gives false.
bool write(Prompter &prompter, PageWindow *page, const QString &path, bool markSaved);
// The same, telling a refusal by the user from a failure. A page read as Windows-1252
// keeps that encoding: an HTML page writes what the code page lacks as character
// references; any other page asks (when markSaved) before it is written as UTF-8.
WriteResult writeResult(Prompter &prompter, PageWindow *page, const QString &path, bool markSaved);

// Asks before a save replaces a file another program changed since the page read or wrote it;
// true when the save may go ahead.
bool mayOverwriteChanged(Prompter &prompter, const PageWindow &page, const QString &path);

} // namespace PageFiles
