#pragma once

#include "core/ftp/FolderProbe.h"
#include "core/ftp/FtpClient.h"
#include "core/ftp/HostTrust.h"
#include "core/ftp/RemoteSession.h"
#include "core/ftp/SiteList.h"
#include "ftp/FtpProgressDialog.h"

#include <QListWidget>
#include <QPointer>
#include <QWidget>

class QAction;
class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QMenu;
class QMimeData;
class QPushButton;
class QRadioButton;
class ConnectionStatusWindow;
class RemoteListColumns;
class Workspace;

// The remote file list: one line per entry in the server's order, directories ending
// with "/". Files dropped on it are announced for the upload commands.
class RemoteFileList : public QListWidget
{
    Q_OBJECT

public:
    explicit RemoteFileList(QWidget *parent);

signals:
    void dropped(const QMimeData *data);
    // The right mouse button was released over the list (or the menu key pressed).
    void popupRequested(const QPoint &globalPos);

protected:
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dropEvent(QDropEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
};

// The FTP browser: one stored site, its session, and its current directory as a list.
// The remote file commands and uploads act through its public members.
class RemoteBrowserWindow : public QWidget
{
    Q_OBJECT

public:
    // status is the connection status window, closed once the connection is made.
    RemoteBrowserWindow(Workspace &workspace, ConnectionStatusWindow *status);
    ~RemoteBrowserWindow() override;

    // Loading: opens the site at position site (stored or typed password). May close the window.
    void load(int site);
    bool notConnected() const;
    bool noInfoNeeded() const;
    // True once the window was closed (it is deleted soon after).
    bool isClosed() const { return m_closed; }
    // Close Connection / the close box.
    void closeBrowser();

    void connectSite();
    // The site's protocol, port, mode and start folder onto the client.
    void configureClient();
    // SFTP by agent or key file alone; true when logged in (the list is then shown).
    bool logInByKey();
    void askPassword();
    QString readCurrentDir();
    void listRemote();
    struct ListedEntry
    {
        QString name;       // with "/" when the listing says it is a folder
        bool knownFile;
        qint64 size = -1;
        QDateTime modified;
    };
    // The names to show, "/" added to each entry found to be a folder.
    QStringList withFolderMarks(const QList<ListedEntry> &entries);
    // Folder checks go to helper connections from this many unknown entries on, this many at a time.
    static constexpr int kHelperThreshold = 4;
    static constexpr int kFolderHelpers = 3;
    FolderProbe::Connect helperLogin() const;
    void dropConnection();

    // Handlers of the controls.
    void enterPassword();
    void openEntry();
    void goUp();
    void refresh();
    // The pop-up for the selected entry: folderMenu for a directory ("/" at the end), fileMenu
    // for a name with "."; nullptr for none or no selection.
    QMenu *popupForSelection() const;
    void showPopup(const QPoint &globalPos);

    // For the remote file commands and uploads.
    FtpClient &client() { return m_client; }
    FtpProgressDialog &progress() { return m_progress; }
    QString currentDir() const { return m_currentDir; }
    QString homeDir() const { return m_homeDir; }
    QString siteUrl() const { return m_siteUrl; }
    QString siteUser() const { return m_siteUser; }
    int site() const { return m_site; }
    // The site and the password this browser logged in with, for connections of their own.
    SiteLogin siteLogin() const;
    // The selected list entry as shown ("" when none).
    QString selectedEntry() const;
    // currentDir + "/" + entry, as the server is asked for it.
    QString entryPath(const QString &entry) const;
    // Index of the Transfer Mode choice: 0 "Auto", 1 "Ascii", 2 "Binary".
    int transferMode() const;

    QLineEdit *pathField = nullptr;
    RemoteFileList *fileList = nullptr;
    // The size and date columns of fileList and their headings.
    RemoteListColumns *columns = nullptr;
    QPushButton *passwordButton = nullptr;
    QPushButton *upButton = nullptr;
    QPushButton *makeFolderButton = nullptr;
    QPushButton *uploadButton = nullptr;
    QPushButton *refreshButton = nullptr;
    QPushButton *closeConnectionButton = nullptr;
    // Opens the selected file as a page (as does editAction in the file pop-up).
    QPushButton *editButton = nullptr;
    QAction *editAction = nullptr;
    QGroupBox *transferGroup = nullptr;
    QButtonGroup *transferTypes = nullptr;
    QRadioButton *transferTypeOptions[3] = {};
    // File pop-up: 0 "Check File Size", 1 separator, 2 "Download", 3 "Rename File",
    // 4 separator, 5 "Delete File". Directory pop-up: "Delete Directory".
    QMenu *fileMenu = nullptr;
    QAction *fileMenuActions[6] = {};
    QMenu *folderMenu = nullptr;
    QAction *deleteFolderAction = nullptr;

signals:
    // A login made while loading succeeded for this site position.
    void loggedIn(int site);
    void browserClosed();
    // Edit on the selected file entry.
    void editRequested(const QString &entry);

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void setPathText(const QString &text);
    void updatePasswordEcho();

    Workspace &m_workspace;
    QPointer<ConnectionStatusWindow> m_status;
    // Asks about unknown hosts and key passphrases through the workspace's prompter.
    PromptingHostTrust m_trust;
    FtpClient m_client;
    FtpProgressDialog m_progress;
    QString m_currentDir;
    QString m_homeDir;
    bool m_needPassword = false;
    bool m_waitingForPassword = false;
    QString m_siteUrl;
    QString m_siteUser;
    QString m_sitePassword;
    SiteList::SiteDetails m_details;
    QString m_key;
    int m_site = 0;
    bool m_closed = false;
};
