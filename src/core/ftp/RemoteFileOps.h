#pragma once

#include "core/ftp/TransferType.h"

#include <QString>
#include <QStringList>
#include <optional>

class Prompter;
struct SafeStoreResult;


// What the remote file commands need of the FTP browser window.
class RemoteFolderView
{
public:
    virtual ~RemoteFolderView() = default;
    // The open connection; null when there is none.
    virtual FtpClient *connection() = 0;
    virtual QString currentDir() const = 0;
    // Reads the current directory's list again.
    virtual void listRemote() = 0;
    // The path box: the current directory or a status text.
    virtual void setPathText(const QString &text) = 0;
    virtual TransferMode transferMode() const = 0;
    virtual void setBusy(bool busy) = 0;
    // Lets pending window events run once, so a status text is painted before a call blocks.
    virtual void letPaint() = 0;
    // The "Save File As..." dialog of a download, seeded with name: the chosen local
    // path, or "" when cancelled.
    virtual QString chooseDownloadTarget(const QString &name) = 0;
};

// The file and directory commands of the browser and the uploads into its current
// directory. Every command reports its own outcome through the prompter.
class RemoteFileOps
{
public:
    RemoteFileOps(RemoteFolderView &browser, Prompter &prompter);

    // File pop-up, on a listed entry (a name in the current directory).
    void checkFileSize(const QString &entry);
    void download(const QString &entry);
    void renameFile(const QString &entry);
    void deleteFile(const QString &entry);
    // Directory pop-up, on an entry ending with "/".
    void deleteDirectory(const QString &entry);
    void createDirectory();

    // "Upload Current Document": docsOpen and the active page's path ("" when never saved).
    // True when the file was stored.
    bool uploadCurrentDocument(bool docsOpen, const QString &path);
    // Files dropped on the list; nullopt when the drop carried no list of files.
    void uploadDropped(const std::optional<QStringList> &paths);
    // Stores one local file in the current remote directory; true when stored.
    // A refusal is reported by the caller.
    bool uploadOneFile(const QString &path);

private:
    // Fills record with the entry's find record; false after "Could not retrieve requested information.".
    bool lookup(const QString &entry, FtpFindData *record);
    QString fullPath(const QString &entry) const;
    QString resolve(const QString &name) const;

    // Why the last operation of the connection failed, as its client tells.
    QString failureReason() const;
    // Why an upload was not stored: its own reason, else the client's.
    QString uploadFailure(const SafeStoreResult &result) const;

    RemoteFolderView &m_browser;
    Prompter &m_prompter;
    QString m_lastLeftOnServer;
    QString m_lastUploadFailure;
};

// The name the download dialog is seeded with: the entry's name only (after any "/"),
// so a name from the server cannot choose a folder.
QString downloadSeedName(const QString &entry);
