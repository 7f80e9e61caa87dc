#pragma once

#include <QString>

class PageWindow;
class Workspace;

// The one way a file becomes a page, for every command that opens one (Open, a recent
// file, the command line, a file handed over by a second copy). Each command keeps its
// own words; the checks, their order and what a failure leaves behind are the same.
namespace PageOpening {

// What the command says when the file cannot be opened; an empty text says nothing.
struct Messages {
    QString missing;     // the file is gone (program title, exclamation)
    QString alreadyOpen; // a page has the file already (program title, exclamation)
    QString unreadable;  // reading failed ("Pelmora Note:", the reason as detail)
};

enum class Outcome { Opened, Missing, AlreadyOpen, Unreadable };

struct Result {
    Outcome outcome = Outcome::Missing;
    // The new page (Opened) or the page that has the file (AlreadyOpen); else null.
    PageWindow *page = nullptr;
    // Why reading failed (Unreadable).
    QString reason;
    bool opened() const { return outcome == Outcome::Opened; }
};

// Opens the file at path (made absolute, as every page path is) into a new page, shown
// with the focus in its text, line 1 on the status strip. A file already open is not
// read twice; a failed read leaves no page behind. The recent-files list is the caller's.
Result open(Workspace &workspace, const QString &path, const Messages &messages);

} // namespace PageOpening
