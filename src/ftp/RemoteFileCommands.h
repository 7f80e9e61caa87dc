#pragma once

#include "core/ftp/RemoteFileOps.h"

#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

class QMimeData;
class Workspace;
class RemoteBrowserWindow;

// Gives one browser window its file and directory pop-up commands, "Create a New
// Directory", "Upload Current Document" and the upload of files dropped on its list.
// Lives as long as the browser (a child of it).
class RemoteFileCommands : public QObject, private RemoteFolderView
{
    Q_OBJECT

public:
    RemoteFileCommands(Workspace &workspace, RemoteBrowserWindow &browser);
    ~RemoteFileCommands() override;

    RemoteFileOps &ops() { return *m_ops; }
    // The local files a drop carries; nullopt when it carries none.
    static std::optional<QStringList> droppedFiles(const QMimeData *data);

    void uploadCurrentDocument();

private:
    FtpClient *connection() override;
    QString currentDir() const override;
    void listRemote() override;
    void setPathText(const QString &text) override;
    TransferMode transferMode() const override;
    void setBusy(bool busy) override;
    void letPaint() override;
    QString chooseDownloadTarget(const QString &name) override;

    // Runs a command on the selected entry, when there is one.
    void onSelected(void (RemoteFileOps::*command)(const QString &));

    Workspace &m_workspace;
    RemoteBrowserWindow &m_browser;
    std::unique_ptr<RemoteFileOps> m_ops;
};
