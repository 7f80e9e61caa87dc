/*
 * Connects the pop-up actions, buttons and drop signal of one browser window to RemoteFileOps,
 * which does the actual file work. Control runs both ways: a control triggers an operation on
 * m_ops, and m_ops reaches back through the private RemoteFolderView overrides for the connection,
 * directory, transfer mode and display. Those overrides read the browser's state at each call and
 * keep no copy of it.
 */
#include "ftp/RemoteFileCommands.h"

#include "shell/PageWindow.h"
#include "shell/UnsavedUpload.h"
#include "core/common/Helpers.h"
#include "shell/Workspace.h"
#include "core/common/Prompter.h"
#include "core/files/FileDialogRules.h"
#include "ftp/WindowPlacement.h"
#include "ftp/RemoteBrowserWindow.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QUrl>

// The browser must have built its menus, buttons and list before this runs. The indexes follow the
// layout of its file pop-up, where 1 and 4 are separators. The cast is needed because
// RemoteFolderView is a private base, which make_unique could not convert to by itself.
RemoteFileCommands::RemoteFileCommands(Workspace &workspace, RemoteBrowserWindow &browser)
    : QObject(&browser)
    , m_workspace(workspace)
    , m_browser(browser)
    , m_ops(std::make_unique<RemoteFileOps>(static_cast<RemoteFolderView &>(*this), workspace.prompter()))
{
    connect(browser.fileMenuActions[0], &QAction::triggered, this, [this] { onSelected(&RemoteFileOps::checkFileSize); });
    connect(browser.fileMenuActions[2], &QAction::triggered, this, [this] { onSelected(&RemoteFileOps::download); });
    connect(browser.fileMenuActions[3], &QAction::triggered, this, [this] { onSelected(&RemoteFileOps::renameFile); });
    connect(browser.fileMenuActions[5], &QAction::triggered, this, [this] { onSelected(&RemoteFileOps::deleteFile); });
    connect(browser.deleteFolderAction, &QAction::triggered, this, [this] { onSelected(&RemoteFileOps::deleteDirectory); });
    connect(browser.makeFolderButton, &QPushButton::clicked, this, [this] { m_ops->createDirectory(); });
    connect(browser.uploadButton, &QPushButton::clicked, this, &RemoteFileCommands::uploadCurrentDocument);
    connect(browser.fileList, &RemoteFileList::dropped, this,
            [this](const QMimeData *data) { m_ops->uploadDropped(droppedFiles(data)); });
}

RemoteFileCommands::~RemoteFileCommands() = default;

// Skips URLs that are not local, so a mixed drop yields just its local files. The list returned is
// never empty: a drop without local files gives nullopt.
std::optional<QStringList> RemoteFileCommands::droppedFiles(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return std::nullopt;
    QStringList files;
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile())
            files << url.toLocalFile();
    }
    if (files.isEmpty())
        return std::nullopt;
    return files;
}

void RemoteFileCommands::uploadCurrentDocument()
{
    PageWindow *page = m_workspace.activePage();
    // A new or template page carries a path in the temp folder but has no file of its
    // own; whatever file may stand at that path is not this page. Where the page was
    // saved (the temp folder included) does not matter.
    const QString path = page && !page->neverSaved() ? page->filePath() : QString();
    UnsavedUpload::Choice choice = UnsavedUpload::Choice::Saved;
    if (!path.isEmpty() && fileExists(path)) {
        // The browser may be gone when ask returns, and this object, its child, with it. In that
        // case not even m_ops may be touched.
        QPointer<RemoteBrowserWindow> browser(&m_browser);
        choice = UnsavedUpload::ask(m_workspace, *page);
        if (choice == UnsavedUpload::Choice::Cancelled || !browser)
            return;
    }
    // An empty path or a missing file skips the question and is still passed on, with choice left
    // at Saved.
    if (m_ops->uploadCurrentDocument(m_workspace.hasPages() && page, path) && choice == UnsavedUpload::Choice::AsOnDisk)
        m_workspace.showStatus(tr("Uploaded as last saved, without the unsaved changes :  ") + path);
}

void RemoteFileCommands::onSelected(void (RemoteFileOps::*command)(const QString &))
{
    const QString entry = m_browser.selectedEntry();
    if (!entry.isEmpty())
        ((*m_ops).*command)(entry);
}

// Looked up afresh on each call, since the connection can end between two commands. The browser
// keeps ownership of the client.
FtpClient *RemoteFileCommands::connection()
{
    return m_browser.client().isConnected() ? &m_browser.client() : nullptr;
}

QString RemoteFileCommands::currentDir() const
{
    return m_browser.currentDir();
}

void RemoteFileCommands::listRemote()
{
    m_browser.listRemote();
}

void RemoteFileCommands::setPathText(const QString &text)
{
    m_browser.pathField->setText(text);
    m_browser.progress().setLabel(text);
}

TransferMode RemoteFileCommands::transferMode() const
{
    // Index 0 and any value outside 1 and 2 give Auto.
    switch (m_browser.transferMode()) {
    case 1: return TransferMode::Ascii;
    case 2: return TransferMode::Binary;
    default: return TransferMode::Auto;
    }
}

void RemoteFileCommands::setBusy(bool busy)
{
    setWindowBusy(m_browser, busy);
}

void RemoteFileCommands::letPaint()
{
    letWindowsPaint();
}

QString RemoteFileCommands::chooseDownloadTarget(const QString &name)
{
    return FileDialogRules::chooseDownloadTarget(m_workspace.prompter(), name);
}
