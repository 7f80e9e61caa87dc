/*
 * Carries out the File menu's commands on the workspace's pages. Opening goes from the dialog to
 * openPath(), while Save and Save As both end in saveTo(), which writes the file and then does the
 * follow-up work of a save. Saving a page that has no file of its own turns into Save As. A page
 * may be destroyed while a prompt is on screen, so both save routes hold it in a QPointer and look
 * at that again before going on with it.
 */
#include "files/FileCommands.h"

#include "core/common/Helpers.h"
#include "core/common/Prompter.h"
#include "shell/PageEditor.h"
#include "shell/PageWindow.h"
#include "shell/Actions.h"
#include "shell/PageFiles.h"
#include "shell/PageOpening.h"
#include "shell/Workspace.h"
#include "core/files/EditorSettings.h"
#include "core/files/FileDialogRules.h"
#include "core/files/DocumentFile.h"
#include "files/RecentFilesMenu.h"

#include <QCoreApplication>
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>

#include <exception>

namespace {

QString noteTitle()
{
    return QCoreApplication::translate("FileCommands", "Pelmora Note:");
}

// A missing key gives an empty string, with which newDocument() names its page without an
// extension.
QString storedDefault(const EditorSettings &settings, const char *key)
{
    return settings.value(QStringLiteral("Files"), QString::fromLatin1(key), QString());
}

} // namespace

FileCommands::FileCommands(Workspace &workspace, RecentFilesMenu &recentFiles, QObject *parent)
    : QObject(parent)
    , m_workspace(workspace)
    , m_recentFiles(recentFiles)
{
    using Actions::themeIcon;
    const auto add = [this](const char *name, const QString &caption, Qt::Key key, const char *icon) {
        return Actions::create(this, QString::fromLatin1(name), caption, key, themeIcon(icon));
    };
    connect(add("mnuFileNew", tr("New"), Qt::Key_F2, "document-new"), &QAction::triggered, this,
            [this] { newDocument(); });
    connect(add("mnuFileOpen", tr("Open"), Qt::Key_F3, "document-open"), &QAction::triggered, this,
            [this] { showFileDialog(true); });
    connect(add("mnuFileClose", tr("Close"), Qt::Key_F6, "window-close"), &QAction::triggered, this,
            &FileCommands::closeActive);
    connect(add("mnuFileSave", tr("Save"), Qt::Key_F7, "document-save"), &QAction::triggered, this,
            &FileCommands::saveCurrentDocument);
    connect(add("mnuFileSaveAs", tr("Save As"), Qt::Key_F8, "document-save-as"), &QAction::triggered,
            this, [this] { showFileDialog(false); });
    // Closing the window sends it a close event, which its handler can refuse, so Exit works like
    // the window's own close button.
    connect(add("mnuFileExit", tr("Exit"), Qt::Key_F5, "application-exit"), &QAction::triggered, this,
            [this] { m_workspace.window().close(); });
    // A request from elsewhere names its page, which need not be the active one; the menu's Save
    // As names none and gets the active page from pageFor().
    connect(&m_workspace, &Workspace::saveAsRequested, this, [this](PageWindow *page) { showFileDialog(false, page); });
    connect(&m_workspace, &Workspace::saveRequested, this, &FileCommands::saveDocument);
}

QString FileCommands::skeleton()
{
    return QStringLiteral("<HTML>\r\n<HEAD>\r\n<TITLE> * UNTITLED PAGE * </TITLE>\r\n"
                          "<META NAME=\"generator\" CONTENT=\"Pelmora\">\r\n</HEAD>\r\n<BODY>\r\n"
                          "\r\n\r\n\r\n\r\n</BODY>\r\n</HTML>");
}

// Null stands for the active page. The answer is still null when no page is active, so callers
// have to check it.
PageWindow *FileCommands::pageFor(PageWindow *page) const
{
    return page ? page : m_workspace.activePage();
}

PageWindow *FileCommands::newDocument()
{
    const QString ext = storedDefault(m_workspace.settings(), "default_Open");
    const int n = m_workspace.nextUntitledNumber();
    auto *page = m_workspace.addPage();
    const QString name = QStringLiteral("Untitled") + QString::number(n) + ext;
    page->setWindowTitle(name);
    // The name is appended directly, so tempPath() has to end in a separator. With number 3 and a
    // default type of ".htm" the path ends in "Untitled3.htm". Nothing is written there: the path
    // only gives the page a name until its first save.
    page->setFilePath(m_workspace.tempPath() + name);
    // A new page is an HTML page, whatever its default type.
    page->editor()->setLanguage(PageLanguage::Html);
    page->editor()->setText(skeleton());
    // The skeleton is the page's starting point: with the history dropped, Undo cannot go back to
    // an empty page.
    page->editor()->clearUndo();
    page->show();
    m_workspace.showLineNumber(1);
    page->editor()->setFocus();
    // Done after the text is set, so that a new page nobody has typed in counts as unchanged.
    page->setModified(false);
    return page;
}

// page matters only for saving, where null means the active page; opening ignores it.
void FileCommands::showFileDialog(bool forOpen, PageWindow *page)
{
    if (forOpen)
        openFromDialog();
    else
        saveAsFromDialog(pageFor(page));
}

void FileCommands::openFromDialog()
{
    FileDialogRequest request;
    request.title = tr("Open File...");
    request.filters = FileDialogRules::documentFilter();
    request.firstFilter = defaultOpenFilter();
    request.folder = dialogStartFolder();
    const std::optional<QString> chosen = m_workspace.prompter().chooseFile(request);
    if (!chosen)
        return;
    openPath(cutAtNull(*chosen).trimmed());
}

void FileCommands::saveAsFromDialog(PageWindow *page)
{
    if (!page)
        return;
    QPointer<PageWindow> guard(page);
    FileDialogRequest request;
    request.forSave = true;
    request.title = tr("Save File As...");
    request.filters = FileDialogRules::documentFilter();
    request.firstFilter = defaultSaveFilter();
    // The suffix follows the filter preselected above, so both come from the one default_Save
    // setting.
    request.defaultSuffix = FileDialogRules::saveSuffix(request.firstFilter);
    request.fileName = page->windowTitle();
    request.folder = FileDialogRules::saveStartFolder(m_workspace.settings(), page->filePath(), page->windowTitle(), m_workspace.tempPath());
    request.confirmOverwrite = true;
    const std::optional<QString> chosen = m_workspace.prompter().chooseFile(request);
    if (!chosen || !guard)
        return;
    const QString name = cutAtNull(*chosen).trimmed();
    // The dialog confirmed replacing the name it returned, and trimming may make that another
    // name: "a.htm " becomes "a.htm", a file the user was not asked about. Both names are
    // therefore passed on, and a refusal ends the save with the page's path untouched.
    if (!FileDialogRules::mayReplaceTrimmed(m_workspace.prompter(), *chosen, name, request.title) || !guard)
        return;
    // Two pages saving to one file overwrite each other's work: the user decides first.
    if (!name.isEmpty() && m_workspace.pageOnFile(name, page)
        && m_workspace.prompter().message(request.title,
                                          fileNameOf(name) + tr(" is open in another page.\nDo you want to replace it?"),
                                          MsgButtons::YesNo, MsgIcon::Exclamation)
               != MsgAnswer::Yes)
        return;
    // The question about the other page may have been on screen while this one was closed.
    if (!guard)
        return;
    // The page takes the new path at once; it keeps it when anything below fails.
    page->setFilePath(name);
    // A name made of blanks alone arrives here empty, because it was trimmed above.
    if (name.isEmpty()) {
        m_workspace.prompter().message(programTitle(), tr("You must enter a filename for a valid file to save."));
        return;
    }
    // The title changes only after a successful write, and takes the bare file name so that it
    // matches the end of the path.
    if (saveTo(page, name) && guard)
        page->setWindowTitle(fileNameOf(name));
}

// Returns true only when the file has been written. A declined write ends quietly, since the user
// made that choice, while other failures are reported here; callers need no message of their own.
bool FileCommands::saveTo(PageWindow *page, const QString &path)
{
    const PageFiles::WriteResult result = PageFiles::writeResult(m_workspace.prompter(), page, path, true);
    if (result == PageFiles::WriteResult::Declined)
        return false;
    if (result != PageFiles::WriteResult::Written) {
        m_workspace.prompter().message(programTitle(), tr("Could not write to the specified file at this time."),
                           MsgButtons::Ok, MsgIcon::Exclamation);
        return false;
    }
    // Reached only after a completed write, so a failed or declined save leaves the recent files
    // and the remembered folder as they were.
    m_workspace.showStatus(tr("Saved :  ") + path);
    m_recentFiles.addRecentFile(path);
    FileDialogRules::rememberSaveFolder(m_workspace.settings(), path);
    // Whatever follows a save (storing it on a server) comes after it is done and shown.
    m_workspace.notePageSaved(page, path);
    return true;
}

void FileCommands::saveCurrentDocument()
{
    PageWindow *page = m_workspace.activePage();
    if (!page) {
        m_workspace.prompter().message(programTitle(), tr("Error Getting the file saved."));
        return;
    }
    saveDocument(page);
}

void FileCommands::saveDocument(PageWindow *page)
{
    const QString path = page->filePath();
    // Noted before the prompts and the write, and put back after a successful save, so that saving
    // does not move the caret.
    const int caret = page->editor()->selStart();
    // A page that never had a file of its own asks for a name, even when a file
    // has since appeared at its temporary path.
    if (page->neverSaved() || !fileExists(path)) {
        // The page is passed along because a requested save may concern a page other than the
        // active one.
        showFileDialog(false, page);
        return;
    }
    QPointer<PageWindow> guard(page);
    // Asked before anything is written; a refusal leaves the file alone. Save As has its own
    // overwrite confirmation in the dialog.
    if (!PageFiles::mayOverwriteChanged(m_workspace.prompter(), *page, path) || !guard)
        return;
    if (saveTo(page, path) && guard) {
        page->editor()->setFocus();
        page->editor()->setSelStart(caret);
    }
}

void FileCommands::closeActive()
{
    if (PageWindow *page = m_workspace.activePage())
        page->close();
}

PageWindow *FileCommands::openPath(const QString &path)
{
    const PageOpening::Result opened =
        PageOpening::open(m_workspace, path,
                          {tr("That file has been moved or deleted."), tr("That file is already open."),
                           tr("Error While Processing the File.")});
    if (!opened.opened())
        return nullptr;
    // The list gets the path the page holds, not the argument, so that the entry agrees with the
    // open page.
    m_recentFiles.addRecentFile(opened.page->filePath());
    return opened.page;
}

// Without an active page there is no path to go by, so the dialog starts at the root folder.
QString FileCommands::dialogStartFolder() const
{
    const PageWindow *page = m_workspace.activePage();
    if (!page)
        return QStringLiteral("/");
    return FileDialogRules::startFolder(page->filePath(), page->windowTitle(), m_workspace.tempPath());
}

// The same setting gives new pages their extension in newDocument(), so a change to it affects
// both.
int FileCommands::defaultOpenFilter() const
{
    return FileDialogRules::openFilterIndex(storedDefault(m_workspace.settings(), "default_Open"));
}

int FileCommands::defaultSaveFilter() const
{
    return FileDialogRules::saveFilterIndex(storedDefault(m_workspace.settings(), "default_Save"));
}

// Nothing is returned, so a caller cannot tell from here whether the change took effect.
void FileCommands::setFileReadOnly(const QString &path, bool on)
{
    DocumentFile::setFileReadOnly(path, on);
}
