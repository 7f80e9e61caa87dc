#include "core/ftp/SessionPasswords.h"

namespace {

void wipe(QString &password)
{
    password.fill(QChar(0));
}

} // namespace

SessionPasswords::~SessionPasswords()
{
    for (QString &p : m_passwords)
        wipe(p);
}

std::optional<QString> SessionPasswords::known(const SiteLogin &login) const
{
    const auto it = m_passwords.constFind(RemoteSession::keyOf(login));
    if (it == m_passwords.cend())
        return std::nullopt;
    return *it;
}

void SessionPasswords::remember(const SiteLogin &login, const QString &password)
{
    QString &slot = m_passwords[RemoteSession::keyOf(login)];
    wipe(slot);
    slot = password;
}

void SessionPasswords::forget(const SiteLogin &login)
{
    const auto it = m_passwords.find(RemoteSession::keyOf(login));
    if (it == m_passwords.end())
        return;
    wipe(*it);
    m_passwords.erase(it);
}
