#pragma once

#include "core/ftp/RemoteSession.h"

#include <QHash>
#include <QString>
#include <optional>

// The passwords typed while the program runs, one per site and user: every connection to
// the site (the site panel's, the transfer queue's, a comparison's) takes the answer the
// user gave once. Kept in memory only, wiped when forgotten and when this goes.
class SessionPasswords
{
public:
    SessionPasswords() = default;
    ~SessionPasswords();
    SessionPasswords(const SessionPasswords &) = delete;
    SessionPasswords &operator=(const SessionPasswords &) = delete;

    std::optional<QString> known(const SiteLogin &login) const;
    void remember(const SiteLogin &login, const QString &password);
    // A login refused it: the next connection asks again.
    void forget(const SiteLogin &login);

private:
    QHash<QString, QString> m_passwords;   // by RemoteSession::keyOf
};
