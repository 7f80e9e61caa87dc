#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

class Workspace;
class PageWindow;
class ConnectionStatusWindow;
class AddSiteDialog;
class EditSiteDialog;
class RemoteBrowserWindow;
class QAction;
class QMimeData;

// The stored FTP sites in the Upload menu, Add A Site and the remote browser.
class SiteCommands : public QObject
{
    Q_OBJECT

public:
    SiteCommands(Workspace &workspace, QObject *parent);

    // The 13 site slots of the Upload menu, hidden until filled.
    QList<QAction *> siteActions() const { return m_siteSlots; }

    // Refills the 13 site slots of the Upload menu from the store and sets the check mark.
    void loadSiteMenu();
    // Records the site last connected to and moves the check mark to its slot.
    void markLastSite(int position);
    // "Add A Site".
    void showAddSite();
    // "Edit Site", on the site at position (the one used last when -1).
    void showEditSite(int position = -1);
    EditSiteDialog *editSiteDialog();

    // Opens the browser on the site at position site, or brings an open one forward
    // unchanged. Returns the browser, or nullptr when opening ended with it closed.
    RemoteBrowserWindow *openBrowser(int site);
    // The open browser, or nullptr.
    RemoteBrowserWindow *browser() const;
    AddSiteDialog *addSiteDialog();
    ConnectionStatusWindow *statusWindow();

signals:
    // The site list changed (a site added, edited or removed).
    void sitesChanged();
    // A new browser exists and is about to load: the place to connect its commands.
    void browserCreated(RemoteBrowserWindow *browser);

private:
    Workspace &m_workspace;
    QList<QAction *> m_siteSlots;
    QPointer<AddSiteDialog> m_crypt;
    QPointer<EditSiteDialog> m_edit;
    QPointer<ConnectionStatusWindow> m_connect;
    QPointer<RemoteBrowserWindow> m_browser;
};
