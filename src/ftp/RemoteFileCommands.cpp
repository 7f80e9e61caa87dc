#include "ftp/RemoteFileCommands.h"

#include "shell/PageWindow.h"
#include "shell/MainWindow.h"
#include "files/FileCommands.h"
#include "ftp/WindowPlacement.h"
#include "ftp/RemoteBrowserWindow.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

RemoteFileCommands::RemoteFileCommands(MainWindow &main, RemoteBrowserWindow &browser)
    : QObject(&browser)
    , m_main(main)
    , m_browser(browser)
    , m_ops(std::make_unique<RemoteFileOps>(static_cast<RemoteFolderView &>(*this)))
{
    connect(browser.mnuRClist[0], &QAction::triggered, this, [this] { onSelected(&RemoteFileOps::checkFileSize); });
    connect(browser.mnuRClist[2], &QAction::triggered, this, [this] { onSelected(&RemoteFileOps::download); });
    connect(browser.mnuRClist[3], &QAction::triggered, this, [this] { onSelected(&RemoteFileOps::renameFile); });
    connect(browser.mnuRClist[5], &QAction::triggered, this, [this] { onSelected(&RemoteFileOps::deleteFile); });
    connect(browser.mnuDirDelete, &QAction::triggered, this, [this] { onSelected(&RemoteFileOps::deleteDirectory); });
    connect(browser.cmdMakeDir, &QPushButton::clicked, this, [this] { m_ops->createDirectory(); });
    connect(browser.cmdUp, &QPushButton::clicked, this, &RemoteFileCommands::uploadCurrentDocument);
    connect(browser.lstRemoteFiles, &RemoteFileList::dropped, this,
            [this](const QMimeData *data) { m_ops->uploadDropped(droppedFiles(data)); });
}

RemoteFileCommands::~RemoteFileCommands() = default;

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
    const PageWindow *page = m_main.activePage();
    // A new or template page carries a path in the temp folder but has no file of its
    // own; whatever file may stand at that path is not this page. Where the page was
    // saved (the temp folder included) does not matter.
    const QString path = page && !page->neverSaved() ? page->filePath() : QString();
    m_ops->uploadCurrentDocument(m_main.docsOpen && page, path);
}

void RemoteFileCommands::onSelected(void (RemoteFileOps::*command)(const QString &))
{
    const QString entry = m_browser.selectedEntry();
    if (!entry.isEmpty())
        ((*m_ops).*command)(entry);
}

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
    m_browser.txtCurDir->setText(text);
    m_browser.progress().setLabel(text);
}

TransferMode RemoteFileCommands::transferMode() const
{
    switch (m_browser.transferMode()) {
    case 1: return TransferMode::Ascii;
    case 2: return TransferMode::Binary;
    default: return TransferMode::Auto;
    }
}

void RemoteFileCommands::setBusy(bool busy)
{
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void RemoteFileCommands::letPaint()
{
    letWindowsPaint();
}

QString RemoteFileCommands::chooseDownloadTarget(const QString &name)
{
    return m_main.fileCommands()->chooseDownloadTarget(name);
}
