#pragma once

#include <QObject>
#include <QString>

class PageWindow;
class RemotePages;
class Workspace;

// "Publish Page" and Upload on Save: a page saved under a site's local folder goes to the
// same place under the site's start folder, missing remote folders made on the way.
class PublishCommands : public QObject
{
    Q_OBJECT

public:
    PublishCommands(Workspace &workspace, RemotePages &remote, QObject *parent);

    // Publish Page on the active page: its saved file, reported in boxes.
    void publishActive();

    struct Outcome
    {
        bool ok = false;
        QString caption;    // "host:/path" once the site is known
        QString error;
        bool cancelled = false; // the user stopped it: nothing to report
    };
    // Stores the file at localPath (under position's local folder, as relative) on the site.
    Outcome publish(int position, const QString &localPath, const QString &relative);

private:
    // After every successful save: the page's file goes up when its site asks for it.
    void uploadOnSave(PageWindow *page, const QString &path);

    Workspace &m_workspace;
    RemotePages &m_remote;
};
