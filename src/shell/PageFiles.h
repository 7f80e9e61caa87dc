#pragma once

#include <QString>

class PageWindow;
class Prompter;

// The one reader and writer of pages: a file into a page, a page into a file, in the
// encoding and line breaks the page's file came with.
namespace PageFiles {

// Reads the whole file into the page; false (and the page left empty) on failure, with
// the reason in error. The page remembers the file's encoding and line break.
bool load(PageWindow &page, const QString &path, QString *error = nullptr);
// Writes page to path; clears its modified flag only when markSaved. A failure, or no
// page, shows "Error Processing the File." with the reason as detail and gives false.
bool write(Prompter &prompter, PageWindow *page, const QString &path, bool markSaved);

} // namespace PageFiles
