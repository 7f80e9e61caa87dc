#pragma once

#include "core/ftp/FtpClient.h"
#include "core/ftp/HostTrust.h"
#include "core/ftp/RemoteSession.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <memory>

class FtpProgressDialog;
class PageWindow;
class RemoteBrowserWindow;
class Workspace;

// Pages opened from a server: each keeps its site, its remote path and what the remote
// file looked like when it came; saving one stores it back on the server. Also holds the
// connections of their own that these pages (and publishing) use, one per site and user.
class RemotePages : public QObject
{
    Q_OBJECT

public:
    RemotePages(Workspace &workspace, QObject *parent);
    ~RemotePages() override;

    // Wires a browser's Edit button and menu entry.
    void attach(RemoteBrowserWindow &browser);
    // Opens the browser's entry (a file in its current folder) as a page; null on failure
    // (reported).
    PageWindow *edit(RemoteBrowserWindow &browser, const QString &entry);
    // Opens remotePath of the session's site as a page (copy > 1: another copy beside).
    PageWindow *open(const std::shared_ptr<RemoteSession> &session, const QString &remotePath, bool anotherCopy);

    // The shared session for a site (made on first use).
    std::shared_ptr<RemoteSession> session(const SiteLogin &login);

    struct Origin
    {
        std::shared_ptr<RemoteSession> session;
        QString remotePath;
        QString cachePath;
        RemoteStamp stamp;
    };
    // The page's origin, or nullptr for a page that did not come from a server (or was
    // saved elsewhere since).
    const Origin *originOf(PageWindow *page) const;
    // What the session's transfer panel says the transfer is.
    void setTransferLabel(const RemoteSession &session, const QString &label);
    // Removes the private copies no open page holds (left by Save As elsewhere or a crash).
    void removeStaleCopies();
    // "host:/path".
    static QString captionOf(const RemoteSession &session, const QString &remotePath);

signals:
    // A page was stored back on the server, as remotePath (absolute) of the session's site.
    void pageStored(const RemoteSession &session, const QString &remotePath);

private:
    void pageSaved(PageWindow *page, const QString &path);
    // A recovered page of a server file is linked to its site again.
    void pageRestored(PageWindow *page);
    // The page edits origin's file from now on; its copy goes when it closes.
    void link(PageWindow *page, const Origin &origin);
    // The page's origin in the words its recovery copy keeps.
    void describe(PageWindow *page, const Origin &origin) const;
    // Asks before a save stores over a file the server changed, lost or does not describe;
    // true when the store may go ahead.
    bool mayStore(PageWindow *page, const Origin &origin, const QString &caption);

    Workspace &m_workspace;
    PromptingHostTrust m_trust;
    QHash<QString, std::shared_ptr<RemoteSession>> m_sessions;
    // Each session's transfer panel: it leaves every window usable meanwhile.
    QHash<QString, std::shared_ptr<FtpProgressDialog>> m_progress;
    QHash<PageWindow *, Origin> m_origins;
};
