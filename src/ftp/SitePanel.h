#pragma once

#include <QDockWidget>
#include <QModelIndexList>
#include <QStringList>

class QAction;
class QComboBox;
class QFileSystemModel;
class QLabel;
class QMenu;
class QPushButton;
class RemoteTreeModel;
class SiteTreeView;

// The site panel beside the pages: a site chooser, the site's local folder as a tree and
// the server's folders as another, each with its pop-up menu. A view: SitePanelCommands
// gives it its behaviour.
class SitePanel : public QDockWidget
{
    Q_OBJECT

public:
    explicit SitePanel(QWidget *parent);

    // Roots the local tree at folder; "" shows none.
    void setLocalFolder(const QString &folder);
    QString localFolder() const { return m_localFolder; }
    // The local paths selected (one per row), and the remote rows selected.
    QStringList selectedLocalPaths() const;
    QModelIndexList selectedRemote() const;
    // The local folder a new entry goes in: the selected folder, the folder of the
    // selected file, or the top.
    QString localTargetFolder() const;
    QString localPathOf(const QModelIndex &index) const;

    QComboBox *siteBox = nullptr;
    QPushButton *refreshButton = nullptr;
    QLabel *stateLabel = nullptr;
    QLabel *localCaption = nullptr;
    // Shown in place of the local tree when the site has no local folder.
    QLabel *localNote = nullptr;
    QLabel *remoteCaption = nullptr;
    SiteTreeView *localTree = nullptr;
    SiteTreeView *remoteTree = nullptr;
    QFileSystemModel *localModel = nullptr;
    RemoteTreeModel *remoteModel = nullptr;

    QMenu *localMenu = nullptr;
    QAction *localOpen = nullptr;
    QAction *localUpload = nullptr;
    QAction *localNewFolder = nullptr;
    QAction *localRename = nullptr;
    QAction *localDelete = nullptr;
    QAction *localRefresh = nullptr;
    QMenu *remoteMenu = nullptr;
    QAction *remoteOpen = nullptr;
    QAction *remoteDownload = nullptr;
    QAction *remoteNewFolder = nullptr;
    QAction *remoteRename = nullptr;
    QAction *remoteDelete = nullptr;
    QAction *remoteRefresh = nullptr;

signals:
    // Compare was pressed: hold the chosen site against its server.
    void compareRequested();

private:
    QPushButton *m_compareButton = nullptr;
    QString m_localFolder;
};
