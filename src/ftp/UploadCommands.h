#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class PublishCommands;
class RemotePages;
class SiteCommands;
class Workspace;
class SiteChooserDialog;

// "Upload File" on the site used last, and the site chooser that each site slot of
// the Upload menu opens (connect to the site, or delete it from the list).
class UploadCommands : public QObject
{
    Q_OBJECT

public:
    UploadCommands(Workspace &workspace, SiteCommands &sites, QObject *parent);

    void uploadFile();
    // Site slot i: the chooser for the site it shows, modal.
    void chooseSite(int slot);
    // The open chooser, or null.
    SiteChooserDialog *chooser() const;
    // The pages opened from servers and their connections.
    RemotePages &remotePages() const { return *m_remotePages; }
    PublishCommands &publishing() const { return *m_publish; }

private:
    void connectChosen();
    void cancelChosen();
    void deleteChosen();
    void closeChooser();
    void openBrowserOn(int position);
    void showSitesAfterRemoval(const QStringList &urls, int marker);

    Workspace &m_workspace;
    SiteCommands &m_sites;
    QPointer<SiteChooserDialog> m_chooser;
    RemotePages *m_remotePages = nullptr;
    PublishCommands *m_publish = nullptr;
};
