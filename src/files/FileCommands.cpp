#include "files/FileCommands.h"

#include "core/common/Helpers.h"
#include "core/common/Prompter.h"
#include "shell/PageEditor.h"
#include "shell/PageWindow.h"
#include "shell/MainWindow.h"
#include "core/files/EditorSettings.h"
#include "core/files/FileDialogRules.h"
#include "core/files/DocumentFile.h"
#include "files/RecentFilesMenu.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>

#include <exception>

namespace {

const QString kTitle = QStringLiteral("Pelmora");
const QString kNoteTitle = QStringLiteral("Pelmora Note:");

// The busy pointer for as long as the guard lives.
struct BusyPointer
{
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
    BusyPointer(const BusyPointer &) = delete;
    BusyPointer &operator=(const BusyPointer &) = delete;
};

QString storedDefault(const char *key)
{
    return EditorSettings().value(QStringLiteral("Files"), QString::fromLatin1(key), QString());
}

PageWindow *pageOf(PageEditor *control)
{
    for (QObject *o = control; o; o = o->parent())
        if (auto *page = qobject_cast<PageWindow *>(o))
            return page;
    return nullptr;
}

} // namespace

FileCommands::FileCommands(MainWindow &main)
    : QObject(&main)
    , m_main(main)
{
    connect(m_main.mnuFileNew, &QAction::triggered, this, [this] { newDocument(); });
    connect(m_main.mnuFileOpen, &QAction::triggered, this, [this] { showFileDialog(true); });
    connect(m_main.mnuFileClose, &QAction::triggered, this, &FileCommands::closeActive);
    connect(m_main.mnuFileSave, &QAction::triggered, this, &FileCommands::saveCurrentDocument);
    connect(m_main.mnuFileSaveAs, &QAction::triggered, this, [this] { showFileDialog(false); });
    connect(m_main.mnuFileExit, &QAction::triggered, &m_main, &QWidget::close);
}

QString FileCommands::skeleton()
{
    return QStringLiteral("<HTML>\r\n<HEAD>\r\n<TITLE> * UNTITLED PAGE * </TITLE>\r\n"
                          "<META NAME=\"generator\" CONTENT=\"Pelmora\">\r\n</HEAD>\r\n<BODY>\r\n"
                          "\r\n\r\n\r\n\r\n</BODY>\r\n</HTML>");
}

PageWindow *FileCommands::pageFor(PageWindow *page) const
{
    return page ? page : m_main.activePage();
}

PageWindow *FileCommands::newDocument()
{
    const QString ext = storedDefault("default_Open");
    const int n = ++m_main.untitledCount;
    auto *page = new PageWindow(m_main);
    const QString name = QStringLiteral("Untitled") + QString::number(n) + ext;
    page->setWindowTitle(name);
    page->setFilePath(m_main.tempPath + name);
    page->editor()->setText(skeleton());
    page->editor()->clearUndo();
    page->show();
    m_main.showLineNumber(1);
    page->editor()->setFocus();
    page->setModified(false);
    return page;
}

void FileCommands::showFileDialog(bool forOpen, PageWindow *page)
{
    if (forOpen)
        openFromDialog();
    else
        saveAsFromDialog(pageFor(page));
}

void FileCommands::openFromDialog()
{
    try {
        FileDialogRequest request;
        request.title = QStringLiteral("Open File...");
        request.filters = FileDialogRules::documentFilter();
        request.firstFilter = defaultOpenFilter();
        request.folder = dialogStartFolder();
        const std::optional<QString> chosen = prompter().chooseFile(request);
        if (!chosen)
            return;
        openPath(cutAtNull(*chosen).trimmed());
    } catch (const std::exception &) {
        prompter().message(kNoteTitle, QStringLiteral("Error Processing the File."));
    }
}

void FileCommands::saveAsFromDialog(PageWindow *page)
{
    if (!page)
        return;
    QPointer<PageWindow> guard(page);
    try {
        FileDialogRequest request;
        request.forSave = true;
        request.title = QStringLiteral("Save File As...");
        request.filters = FileDialogRules::documentFilter();
        request.firstFilter = defaultSaveFilter();
        request.defaultSuffix = FileDialogRules::saveSuffix(request.firstFilter);
        request.fileName = page->windowTitle();
        request.folder = FileDialogRules::startFolder(page->filePath(), page->windowTitle(), m_main.tempPath);
        request.confirmOverwrite = true;
        const std::optional<QString> chosen = prompter().chooseFile(request);
        if (!chosen || !guard)
            return;
        const QString name = cutAtNull(*chosen).trimmed();
        if (!mayReplaceTrimmed(*chosen, name, request.title) || !guard)
            return;
        // The page takes the new path at once; it keeps it when anything below fails.
        page->setFilePath(name);
        if (name.isEmpty()) {
            prompter().message(kTitle, QStringLiteral("You must enter a filename for a valid file to save."));
            return;
        }
        if (saveTo(page, name) && guard)
            page->setWindowTitle(fileNameOf(name));
    } catch (const std::exception &) {
        prompter().message(kNoteTitle, QStringLiteral("Error Processing the File."));
    }
}

bool FileCommands::saveTo(PageWindow *page, const QString &path)
{
    if (!writeDocument(path, true, page)) {
        prompter().message(kTitle, QStringLiteral("Could not write to the specified file at this time."),
                           MsgButtons::Ok, MsgIcon::Exclamation);
        return false;
    }
    m_main.statusLabel->setText(QStringLiteral("Saved :  ") + path);
    m_main.recentFiles()->addRecentFile(path);
    return true;
}

bool FileCommands::mayReplaceTrimmed(const QString &chosen, const QString &name, const QString &title)
{
    // The dialog asked about the name as typed; the blanks cut off here can make it
    // another file, which is not replaced without the same question.
    const QFileInfo info(name);
    if (name.isEmpty() || name == cutAtNull(chosen) || !info.exists() || info.isDir())
        return true;
    return prompter().message(title, fileNameOf(name) + QStringLiteral(" already exists.\nDo you want to replace it?"),
                              MsgButtons::YesNo, MsgIcon::Exclamation)
        == MsgAnswer::Yes;
}

void FileCommands::saveCurrentDocument()
{
    try {
        PageWindow *page = m_main.activePage();
        if (!page) {
            prompter().message(kTitle, QStringLiteral("Error Getting the file saved."));
            return;
        }
        const QString path = page->filePath();
        const int caret = page->editor()->selStart();
        // A page that never had a file of its own asks for a name, even when a file
        // has since appeared at its temporary path.
        if (page->neverSaved() || !fileExists(path)) {
            showFileDialog(false, page);
            return;
        }
        QPointer<PageWindow> guard(page);
        if (saveTo(page, path) && guard) {
            page->editor()->setFocus();
            page->editor()->setSelStart(caret);
        }
    } catch (const std::exception &) {
        prompter().message(kTitle, QStringLiteral("Error Getting the file saved."));
    }
}

void FileCommands::closeActive()
{
    if (PageWindow *page = m_main.activePage())
        page->close();
}

PageWindow *FileCommands::openPath(const QString &path)
{
    try {
        if (!fileExists(path)) {
            prompter().message(kTitle, QStringLiteral("That file has been moved or deleted."), MsgButtons::Ok,
                               MsgIcon::Exclamation);
            return nullptr;
        }
        if (m_main.isFileOpen(path)) {
            prompter().message(kTitle, QStringLiteral("That file is already open."), MsgButtons::Ok,
                               MsgIcon::Exclamation);
            return nullptr;
        }
        auto *page = new PageWindow(m_main);
        if (!loadFileInto(path, page->editor())) {
            // The window stays, empty and without a path.
            page->show();
            page->setModified(false);
            prompter().message(kNoteTitle, QStringLiteral("Error While Processing the File."));
            return page;
        }
        m_main.showLineNumber(1);
        page->setWindowTitle(fileNameOf(path));
        page->setFilePath(path);
        page->show();
        page->editor()->setFocus();
        page->setModified(false);
        m_main.recentFiles()->addRecentFile(path);
        return page;
    } catch (const std::exception &) {
        prompter().message(kNoteTitle, QStringLiteral("Error Processing the File."));
        return nullptr;
    }
}

bool FileCommands::loadFileInto(const QString &path, PageEditor *control)
{
    BusyPointer busy;
    control->setText(QString());
    QByteArray text;
    DocumentFormat format;
    if (!DocumentFile::readUtf8(path, &text, &format))
        return false;
    // The whole text in one step: the engine takes it far faster than piece by piece.
    control->setUtf8Text(text);
    control->clearUndo();
    if (PageWindow *page = pageOf(control)) {
        page->setFormat(format);
        page->setSavedPath(path);
    }
    return true;
}

bool FileCommands::writeDocument(const QString &path, bool markSaved, PageWindow *page)
{
    page = pageFor(page);
    if (!page) {
        prompter().message(kTitle, QStringLiteral("Error Processing the File."));
        return false;
    }
    QPointer<PageWindow> guard(page);
    bool ok = false;
    {
        BusyPointer busy;
        // Lets the pointer show; user input waits until the file is written.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (guard) {
            try {
                DocumentFormat written;
                const QByteArray bytes = DocumentFile::encodeUtf8(page->editor()->utf8Text(), page->format(), &written);
                ok = DocumentFile::write(path, bytes);
                if (ok && markSaved) {
                    page->setFormat(written);
                    page->setSavedPath(path);
                    page->setModified(false);
                }
            } catch (const std::exception &) {
                ok = false;
            }
        }
    }
    if (!ok)
        prompter().message(kTitle, QStringLiteral("Error Processing the File."));
    return ok;
}

QString FileCommands::chooseDownloadTarget(const QString &fileName)
{
    try {
        FileDialogRequest request;
        request.forSave = true;
        request.title = QStringLiteral("Save File As...");
        request.filters = FileDialogRules::downloadFilter();
        request.firstFilter = 2;
        // A server's name is only offered as a name: never a path of its own.
        request.fileName = FileDialogRules::safeDownloadName(fileName);
        request.folder = QStringLiteral("/");
        request.confirmOverwrite = true;
        const std::optional<QString> chosen = prompter().chooseFile(request);
        if (!chosen)
            return QString();
        const QString name = cutAtNull(*chosen).trimmed();
        return mayReplaceTrimmed(*chosen, name, request.title) ? name : QString();
    } catch (const std::exception &) {
        prompter().message(QStringLiteral("SAVE ERROR"), QStringLiteral("Error processing save."), MsgButtons::Ok,
                           MsgIcon::Exclamation);
        return QString();
    }
}

QString FileCommands::dialogStartFolder() const
{
    const PageWindow *page = m_main.activePage();
    if (!page)
        return QStringLiteral("/");
    return FileDialogRules::startFolder(page->filePath(), page->windowTitle(), m_main.tempPath);
}

int FileCommands::defaultOpenFilter() const
{
    return FileDialogRules::openFilterIndex(storedDefault("default_Open"));
}

int FileCommands::defaultSaveFilter() const
{
    return FileDialogRules::saveFilterIndex(storedDefault("default_Save"));
}

void FileCommands::setFileReadOnly(const QString &path, bool on)
{
    DocumentFile::setFileReadOnly(path, on);
}
