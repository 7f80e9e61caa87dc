/*
 * Holds the wording of the help window in fixed tables and turns it into display strings. The
 * button topics sit in one static list, which the title and text functions reach by index, while
 * the feature entries are handed out whole as a fresh list. Body text for the introduction and for
 * a button goes through one routine that indents and separates the paragraphs; feature paragraphs
 * leave here raw, so that step is left to the caller. Nothing changes once a table is built, so
 * the functions need no particular order of calls.
 */
#include "core/services/HelpTopics.h"

namespace HelpTopics {

namespace {

// The title is a bare character pointer that the rows below fill with string literals, so it stays
// valid for the whole run. A title put together at run time would need storage that outlives the
// table.
struct ButtonTopic
{
    const char *title;
    QStringList paragraphs;
};

// The table is built on the first call and kept until the program ends, so the returned reference
// stays good and later calls rebuild nothing. buttonTitle and buttonText each look up the index on
// their own and rely on getting the same row.
const QList<ButtonTopic> &buttonTopics()
{
    // One list serves four rows of the table, those at indexes 5 to 8, so a change of wording here
    // shows in all four. It has to stand before the table, whose initializer copies it.
    static const QStringList editing = {
        QStringLiteral("Cut, Copy, Paste and Undo work on the active page, as do Select All and Clear All on the "
                       "Edit menu."),
        QStringLiteral("Items are disabled when there is nothing for them to act on: Cut and Copy need a "
                       "selection, Paste needs text on the clipboard."),
        QStringLiteral("Undo has one level: it takes back the last cut or paste."),
    };
    // A row's position is its only link to a button index: the rows run from 0 for the new
    // document topic to 16 for the help window itself. Inserting or dropping a row shifts the
    // later ones. Folding the four editing rows into one, for instance, would move the Find topic
    // from 9 to 6 and make 13 the last valid index. The leading blanks of the titles are part of
    // the text, since nothing here trims them.
    static const QList<ButtonTopic> topics = {
        {"  The new document button...",
         {QStringLiteral("A new page opens as a simple HTML outline in a temporary file, ready for your content."),
          QStringLiteral("To start from other material instead, select all (Ctrl+A) or use \"Clear All\" on the "
                         "Edit menu before pasting it in.")}},
        {"   The Open document Button...",
         {QStringLiteral("Opens a page through the system's own file dialog, straight away, with no extra dialog "
                         "in between."),
          QStringLiteral("From the moment a page is open, Pelmora keeps track of the changes made to it.")}},
        {"   The Close document Button...",
         {QStringLiteral("Closes only the active page; the other pages stay open."),
          QStringLiteral("If the page has changes that are not saved, you are asked whether to save them first.")}},
        {"   The Save document Button...",
         {QStringLiteral("A quick save to the page's own file, without a dialog."),
          QStringLiteral("The status label at the lower right reports the last file action, so you can always see "
                         "what was saved and where.")}},
        {"   The Save As document Button...",
         {QStringLiteral("The usual save dialog, for storing the page under a new name or in another folder."),
          QStringLiteral("Overwrite protection asks before an existing file is replaced.")}},
        {"    Editing Buttons (all)...", editing},
        {"    Editing Buttons (all)...", editing},
        {"    Editing Buttons (all)...", editing},
        {"    Editing Buttons (all)...", editing},
        {"   The Find Button...",
         {QStringLiteral("Searches the page from any point, or from the top. When you start in the middle of the "
                         "page, a reminder offers to go on from the top."),
          QStringLiteral("When the search is done, it reports how many occurrences were found.")}},
        {"   The Replace Button...",
         {QStringLiteral("Replaces the next occurrence, or all of them at once."),
          QStringLiteral("The status label shows what was replaced, with what, and how many times.")}},
        {"   The Reset Button...",
         {QStringLiteral("Used together with Preview: it returns the page to its state at the last save.")}},
        {"   The Preview Button...",
         {QStringLiteral("Shows the current work in the default web browser, without saving it first.")}},
        {"   The Spelling-Check Button...",
         {QStringLiteral("Checks the spelling against the dictionary of your language, word by word, in a dialog "
                         "that offers suggestions. Tags and scripts are left alone."),
          QStringLiteral("Select part of the page to check only that part; with nothing selected the whole page "
                         "is checked.")}},
        {"   The Printer Button...",
         {QStringLiteral("Prints the page directly to the spooler of the default printer, without a dialog."),
          QStringLiteral("The page is printed as its source, with its path at the top and long lines broken to "
                         "fit.")}},
        {"The Color Button...",
         {QStringLiteral("Shows the chart of the 216 \"Web safe\" colours."),
          QStringLiteral("A click on a colour pastes its hexadecimal value at the caret.")}},
        {"   This file.",
         {QStringLiteral("This help window: small, quick, and without a separate help file to install or lose."),
          QStringLiteral("The About box, with the version and the ways to reach us, is on the Help menu only.")}},
    };
    return topics;
}

} // namespace

// The separator goes between paragraphs only, so nothing trails the last one: "A" and "B" become "
// A", a blank line, then "   B". An empty list gives an empty string. The indent is put at the
// start of a paragraph only, not after a line break inside it.
QString paragraphsText(const QStringList &paragraphs)
{
    QStringList out;
    for (const QString &p : paragraphs)
        out << QStringLiteral("   ") + p;
    return out.join(QStringLiteral("\n\n"));
}

QString introHeading()
{
    // The quotation marks and the two blanks at the end belong to the returned heading.
    return QStringLiteral("\"Pelmora Help\"  ");
}

QString introBody()
{
    // The braced strings become a temporary list that lives until paragraphsText returns, which is
    // long enough because the result is a string of its own.
    return paragraphsText({
        QStringLiteral("Pelmora packs an HTML editor and an FTP client into very little space: tags, scripts, "
                       "colours, find and replace, preview, spelling and printing are all a click away."),
        QStringLiteral("Click the buttons above for a description of each one, and use the \"Features\" menu to "
                       "read about the rest."),
        QStringLiteral("It is small and quick enough to replace the system's text editor for a web author."),
    });
}

QString buttonHeading()
{
    return QStringLiteral(" Toolbar Details");
}

QString buttonTitle(int index)
{
    // The upper limit follows the table's size, so an added row can be reached without a change
    // here. For -1 or 17 the caller gets a null string instead of an out-of-range access.
    if (index < 0 || index >= buttonTopics().size())
        return QString();
    // The title is read as Latin-1, one byte per character, so titles must keep to plain
    // characters: a letter saved as two UTF-8 bytes would come out as two wrong ones.
    return QString::fromLatin1(buttonTopics().at(index).title);
}

// Joins the title lookup and the paragraph formatter. Index 11 gives the Reset title, an empty
// line, then its single paragraph with three blanks in front.
QString buttonText(int index)
{
    // The same check inside buttonTitle cannot stand in for this one, because the paragraphs are
    // fetched below with the index as it came.
    if (index < 0 || index >= buttonTopics().size())
        return QString();
    return buttonTitle(index) + QStringLiteral("\n\n") + paragraphsText(buttonTopics().at(index).paragraphs);
}

// Builds a new list on each call, unlike the button table, so a caller may change what it gets
// without affecting later results.
QList<Feature> features()
{
    // Each row fills Feature by position: object name, menu caption, heading, paragraphs. The
    // first three are all strings, so swapping two of them still compiles. Caption and heading are
    // separate texts that may differ, as "Line Count" and "Line Numbers" do, or match, as for
    // "Direct FTP".
    return {
        {QStringLiteral("mnuFeatDrag"), QStringLiteral("Image Drag"), QStringLiteral("Image Tag via Drag/Drop"),
         {QStringLiteral("Drag a GIF or JPEG file from the file manager onto a page."),
          QStringLiteral("An image tag with the picture's real width and height and its name lands at the caret, "
                         "and the image's size in bytes is shown in the status label.")}},
        {QStringLiteral("mnuFeatFTP"), QStringLiteral("Direct FTP"), QStringLiteral("Direct FTP"),
         {QStringLiteral("Publish straight from the editor. Add a site under the Upload menu with its address, your "
                         "user name and, if you like, the password, which is stored scrambled."),
          QStringLiteral("\"Upload File\" reuses the site used last. FTP addresses need no \"ftp://\" prefix.")}},
        {QStringLiteral("mnuFeatLine"), QStringLiteral("Line Count"), QStringLiteral("Line Numbers"),
         {QStringLiteral("The line number of the caret is shown at the lower left."),
          QStringLiteral("Click anywhere in the page to update it.")}},
        {QStringLiteral("mnuFeatUpdate"), QStringLiteral("Page Update"), QStringLiteral("Page Updater"),
         {QStringLiteral("The status label at the lower right reports the last file action: a page saved, with "
                         "its full path; the replacements made, and how many; a dropped image, with its size.")}},
        {QStringLiteral("mnuFeatPre"), QStringLiteral("Preview"), QStringLiteral("Page Preview"),
         {QStringLiteral("Preview shows the page in the browser without saving it first."),
          QStringLiteral("For a page kept in a file of its own, the preview copy lasts for the preview time and "
                         "is then removed.")}},
        {QStringLiteral("mnuFeatSet"), QStringLiteral("Reset"), QStringLiteral("Page Reset"),
         {QStringLiteral("Used with Preview: Reset discards the changes made since the last save.")}},
        {QStringLiteral("mnuFeatSpell"), QStringLiteral("Spell Check"), QStringLiteral("Spell Checker"),
         {QStringLiteral("Select text to check just that part; with nothing selected, the whole page is checked."),
          QStringLiteral("Checking the whole page cannot be undone, so the uncorrected text is left on the "
                         "clipboard: paste it to get it back.")}},
        {QStringLiteral("mnuFeatSpy"), QStringLiteral("Change Spy"), QStringLiteral("Change Spying"),
         {QStringLiteral("Pelmora notices every change. Closing a changed page, the program or the system first "
                         "offers to save it.")}},
        {QStringLiteral("mnuFeatCur"), QStringLiteral("Current"), QStringLiteral("Current List"),
         {QStringLiteral("The \"Current\" menu lists every open page; choose one to bring it to the front.")}},
        {QStringLiteral("mnuFeatMRU"), QStringLiteral("MRU List"), QStringLiteral("MRU List"),
         {QStringLiteral("The recent-files list on the File menu keeps only the files you opened or saved "
                         "yourself; new pages and other temporary files stay out of it.")}},
        {QStringLiteral("mnuFeatNotepad"), QStringLiteral("As Notepad"), QStringLiteral("To Replace Notepad..."),
         {QStringLiteral("Pelmora is small enough to stand in for the system's plain text editor."),
          QStringLiteral("On desktops with a settings panel for default applications, choose Pelmora there for "
                         "text and HTML files."),
          QStringLiteral("Elsewhere, point the \"text/plain\" and \"text/html\" entries of your mimeapps.list "
                         "file at org.pelmora.Pelmora.desktop.")}},
        {QStringLiteral("mnuFeatWrap"), QStringLiteral("Word Wrap"), QStringLiteral("About word wrap"),
         {QStringLiteral("Word wrap is off by default: scripts do not take kindly to broken lines."),
          QStringLiteral("Turn it on from the Options menu (Ctrl+W) when you write plain text.")}},
        {QStringLiteral("mnuFeatColors"), QStringLiteral("Color Tags"), QStringLiteral("Color Tags"),
         {QStringLiteral("The colour chart pastes a code of six hexadecimal digits, such as \"CCCCCC\", at the "
                         "caret, and closes itself.")}},
        {QStringLiteral("mnuFeatPrint"), QStringLiteral("Print"), QStringLiteral("About Printing"),
         {QStringLiteral("\"Direct to Spool\": there is no dialog. Ctrl+P prints the page at once, pre-formatted "
                         "with word wrapping so that long lines are never cut off.")}},
    };
}

} // namespace HelpTopics
