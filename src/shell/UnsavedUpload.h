#pragma once

class PageWindow;
class Workspace;

// Before the file of a page goes to a server: a page with changes not yet saved asks
// whether to save them first, so the user knows which text is sent.
namespace UnsavedUpload {

enum class Choice {
    Saved,    // nothing unsaved (any more): the file holds the page's text
    AsOnDisk, // the user chose to send the file as it was last saved
    Cancelled,
};

// Yes saves (through the Save command), No keeps the file as it is, Cancel stops; a save
// that did not happen stops too. A page without changes asks nothing.
Choice ask(Workspace &workspace, PageWindow &page);

} // namespace UnsavedUpload
