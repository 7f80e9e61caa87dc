#pragma once

#include <QDockWidget>
#include <QList>
#include <QModelIndexList>
#include <QStringList>

class QAction;
class QComboBox;
class QFileSystemModel;
class QLabel;
class QMenu;
class QMimeData;
class QPushButton;
class RemoteTreeModel;
class SiteTreeView;

// The site panel beside the pages: a site chooser, the site's local folder as a tree and
// the server's folders as another, each with its pop-up menu. A view: it says what the
// user asks for through its signals, and SitePanelCommands gives it its behaviour.
class SitePanel : public QDockWidget
{
    Q_OBJECT

public:
    explicit SitePanel(QWidget *parent);

    // One entry of the site chooser: the text shown, and the site's position in the list.
    struct SiteEntry
    {
        QString text;
        int position = -1;
    };
    // Fills the chooser; no signal. Empty when no site is listed.
    void setSites(const QList<SiteEntry> &sites);
    int siteCount() const;
    // Shows the site at position in the chooser; false when it is not listed there.
    bool showSite(int position);
    // The position and text of the site the chooser shows (-1 and "" for none).
    int shownSite() const;
    QString shownSiteText() const;
    // Gives the chooser the keyboard.
    void focusSiteChooser();

    void setState(const QString &text);
    QString stateText() const;

    // Whether the server's connection is up: the server commands need it, and Upload too.
    void setConnected(bool connected);

    // Roots the local tree at folder; "" shows none.
    void setLocalFolder(const QString &folder);
    QString localFolder() const { return m_localFolder; }
    // Reads the local folder's top again at once (the model follows changes itself).
    void reloadLocal();
    // The local paths selected (one per row), and the remote rows selected.
    QStringList selectedLocalPaths() const;
    QModelIndexList selectedRemote() const;
    // The local folder a new entry goes in: the selected folder, the folder of the
    // selected file, or the top.
    QString localTargetFolder() const;
    QString localPathOf(const QModelIndex &index) const;
    // The server entry that is current and selected; an invalid index when there is none.
    QModelIndex selectedRemoteCurrent() const;

    // The server's tree; its rows are what selectedRemote() and the drops hand out.
    RemoteTreeModel &remoteModel() const { return *m_remoteModel; }
    // Opens a folder that is closed, closes one that is open.
    void toggleLocalFolder(const QString &path);
    void toggleRemoteFolder(const QModelIndex &index);
    // Reads the server's tree again, opening again every folder that was open and keeping
    // the current entry; false when the top cannot be read.
    bool reloadRemote();
    // Opens the folder that holds the entry at path (absolute) and makes the entry current.
    void showRemoteEntry(const QString &folder, const QString &path);

signals:
    // The user chose the site at position in the list.
    void siteChosen(int position);
    // Refresh was pressed: both trees are to be read again.
    void refreshRequested();
    // Compare was pressed: hold the chosen site against its server.
    void compareRequested();
    // The tree commands, from the keyboard, a double-click or the pop-up menus; they act
    // on the tree's selection.
    void openLocalRequested();
    void uploadRequested();
    void newLocalFolderRequested();
    void renameLocalRequested();
    void deleteLocalRequested();
    void refreshLocalRequested();
    void openRemoteRequested();
    void downloadRequested();
    void newRemoteFolderRequested();
    void renameRemoteRequested();
    void deleteRemoteRequested();
    void refreshRemoteRequested();
    // Something was dropped on a tree: folder is the folder it landed in (invalid: the top).
    void droppedOnLocal(const QMimeData *data, const QModelIndex &folder);
    void droppedOnRemote(const QMimeData *data, const QModelIndex &folder);

private:
    void popUpLocalMenu(const QPoint &at);
    void popUpRemoteMenu(const QPoint &at);

    QComboBox *m_siteBox = nullptr;
    QPushButton *m_refreshButton = nullptr;
    QPushButton *m_compareButton = nullptr;
    QLabel *m_stateLabel = nullptr;
    // Shown in place of the local tree when the site has no local folder.
    QLabel *m_localNote = nullptr;
    SiteTreeView *m_localTree = nullptr;
    SiteTreeView *m_remoteTree = nullptr;
    QFileSystemModel *m_localModel = nullptr;
    RemoteTreeModel *m_remoteModel = nullptr;

    QMenu *m_localMenu = nullptr;
    QAction *m_localOpen = nullptr;
    QAction *m_localUpload = nullptr;
    QAction *m_localNewFolder = nullptr;
    QAction *m_localRename = nullptr;
    QAction *m_localDelete = nullptr;
    QMenu *m_remoteMenu = nullptr;
    QAction *m_remoteOpen = nullptr;
    QAction *m_remoteDownload = nullptr;
    QAction *m_remoteNewFolder = nullptr;
    QAction *m_remoteRename = nullptr;
    QAction *m_remoteDelete = nullptr;

    QString m_localFolder;
    bool m_connected = false;
};
