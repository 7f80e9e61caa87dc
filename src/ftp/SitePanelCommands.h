#pragma once

#include "core/transfer/TransferJob.h"

#include <QHash>
#include <QObject>
#include <QPersistentModelIndex>
#include <QString>
#include <memory>

class QAction;
class QMimeData;
class QModelIndex;
class RemotePages;
class RemoteSession;
class SitePanel;
class SiteSyncRecord;
class TransferRecorder;
class Workspace;
struct TransferSite;

// The site panel's behaviour: Window > "Site Panel" shows it; choosing a site roots the
// local tree at the site's local folder and lists the server's start folder; the trees'
// commands open, transfer (through the window's transfer queue), make folders, rename and
// delete, each reported through the prompter or the panel's state line.
class SitePanelCommands : public QObject
{
    Q_OBJECT

public:
    SitePanelCommands(Workspace &workspace, RemotePages &remote, QObject *parent);

    SitePanel *panel() const { return m_panel; }
    // "Site Panel" in the Window menu: shows the panel and gives it the keyboard, or hides
    // it when it has the keyboard already.
    QAction *toggleAction() const { return m_toggle; }
    void toggle();

    // Fills the chooser from the site list again, keeping the chosen site where it is still listed.
    void loadSites();
    // The position of the chosen site, -1 for none.
    int currentSite() const { return m_site; }
    void chooseSite(int position);
    // The chosen site's server is listed in the panel.
    bool isConnected() const { return bool(m_session); }

    void refreshLocal();
    void refreshRemote();
    // The selected entries: a local file opens as a page, a folder opens or closes.
    void openLocalSelection();
    void openRemoteSelection();
    void uploadSelection();
    void downloadSelection();
    void newLocalFolder();
    void newRemoteFolder();
    void renameLocal();
    void renameRemote();
    void deleteLocal();
    void deleteRemote();

    // Local files and folders into a remote folder (absolute); remote entries into a local folder.
    void upload(const QStringList &localPaths, const QString &remoteFolder);
    void download(const QList<QPersistentModelIndex> &remote, const QString &localFolder);
    // A drop on either tree.
    void dropOnRemote(const QMimeData *data, const QModelIndex &folder);
    void dropOnLocal(const QMimeData *data, const QModelIndex &folder);

signals:
    // A local file to open as a page (the file commands own opening).
    void openLocalRequested(const QString &path);

private:
    // The chosen site's own connection, logged in; null after the failure is shown.
    std::shared_ptr<RemoteSession> session();
    void setSession(std::shared_ptr<RemoteSession> session);
    TransferSite transferSite() const;
    QString remoteFolderOf(const QModelIndex &index) const;
    void showState(const QString &text);
    void batchDone(const TransferBatchSummary &summary);
    // A page of the panel's site was saved back: its folder is read again where the tree shows it.
    void pageStored(const RemoteSession &session, const QString &remotePath);

    Workspace &m_workspace;
    RemotePages &m_remote;
    SitePanel *m_panel = nullptr;
    QAction *m_toggle = nullptr;
    int m_site = -1;
    // The site the chooser shows, as "protocol|url:port|user": positions move when sites are added.
    QString m_siteKey;
    std::shared_ptr<RemoteSession> m_session;
    // What to read again when a batch of this panel ends: remote folders, local folders.
    QHash<TransferBatchId, QString> m_remoteRefresh;
    QHash<TransferBatchId, QString> m_localRefresh;
    // The chosen site's sync record (once logged in, for a site with a local folder); the
    // panel's transfers go into it.
    std::shared_ptr<SiteSyncRecord> m_record;
    TransferRecorder *m_recorder = nullptr;
};
