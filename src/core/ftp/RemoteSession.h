#pragma once

#include "core/ftp/FtpClient.h"
#include "core/ftp/SiteList.h"

#include <QString>
#include <functional>
#include <optional>

class HostTrust;

// Who logs in where: a stored site with the password known for it ("" for none).
struct SiteLogin
{
    QString url;
    QString user;
    QString password;
    SiteList::SiteDetails details;
};

// A connection of its own to one site, for work that outlives the remote browser (pages
// opened from the server, publishing). Connects when first needed and again after the
// server dropped it. The password stays in memory only, wiped when the session goes.
class RemoteSession
{
public:
    RemoteSession(const SiteLogin &login, HostTrust *trust);
    ~RemoteSession();
    RemoteSession(const RemoteSession &) = delete;
    RemoteSession &operator=(const RemoteSession &) = delete;

    // Asked for a password when none is known; nullopt when the user gives none. refused is
    // told when the answer did not log in: the session forgets it and asks again next time.
    void setPasswordSource(std::function<std::optional<QString>()> source, std::function<void()> refused = {});

    // Logged in and answering; false with the reason in lastError().
    bool ensureConnected();
    FtpClient &client() { return m_client; }
    // The folder the session starts in (the site's start folder, else the login folder).
    QString baseDir() const { return m_baseDir; }
    const SiteLogin &login() const { return m_login; }
    QString lastError() const { return m_error; }
    // The last ensureConnected() was stopped by the user (the progress reporter said stop):
    // nothing to report as a failure.
    bool lastCancelled() const { return m_cancelled; }
    // The site as captions and messages name it: "[user@]host[:port]" (see SiteAddress).
    QString hostName() const;

    // "protocol|url:port|user": sessions are shared per site and user.
    static QString keyOf(const SiteLogin &login);

private:
    bool connectOnce();

    SiteLogin m_login;
    FtpClient m_client;
    QString m_baseDir;
    QString m_error;
    bool m_cancelled = false;
    std::function<std::optional<QString>()> m_passwordSource;
    std::function<void()> m_passwordRefused;
};
