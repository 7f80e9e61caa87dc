#include "core/ftp/RemoteSession.h"

#include "core/common/Logging.h"
#include "core/ftp/SiteAddress.h"


RemoteSession::RemoteSession(const SiteLogin &login, HostTrust *trust)
    : m_login(login)
{
    m_client.setHostTrust(trust);
}

RemoteSession::~RemoteSession()
{
    m_client.close();
    m_login.password.fill(QChar(0));
}

void RemoteSession::setPasswordSource(std::function<std::optional<QString>()> source, std::function<void()> refused)
{
    m_passwordSource = std::move(source);
    m_passwordRefused = std::move(refused);
}

QString RemoteSession::keyOf(const SiteLogin &login)
{
    return QString::number(int(login.details.protocol)) + QLatin1Char('|')
        + SiteAddress::withPort(login.url, login.details.protocol, login.details.port) + QLatin1Char('|') + login.user;
}

QString RemoteSession::hostName() const
{
    return SiteAddress::inCaption(m_login.url, m_login.user, m_login.details.protocol, m_login.details.port);
}

bool RemoteSession::connectOnce()
{
    m_client.close();
    m_cancelled = false;
    if (!m_client.open()) {
        m_error = m_client.lastError();
        return false;
    }
    m_client.setProtocol(m_login.details.protocol);
    m_client.setPort(m_login.details.port);
    m_client.setPassive(m_login.details.passive);
    m_client.setStartFolder(m_login.details.startFolder);
    m_client.setKeyFile(m_login.details.protocol == RemoteProtocol::Sftp ? m_login.details.keyFile : QString());
    if (!m_client.connect(m_login.url, m_login.user, m_login.password)) {
        m_error = m_client.lastError();
        m_cancelled = m_client.lastCancelled();
        m_client.close();
        return false;
    }
    m_baseDir = m_client.currentDirectory();
    return true;
}

bool RemoteSession::ensureConnected()
{
    // One cheap round trip tells whether a connection left idle still answers.
    m_cancelled = false;
    if (m_client.isConnected() && m_client.setCurrentDirectory(m_baseDir))
        return true;
    if (connectOnce())
        return true;
    if (m_cancelled)
        return false; // the user stopped it: no password is asked for
    // Asked only when no password is known (an SFTP site without one tried its keys);
    // a known one that failed was refused, or the server could not be reached.
    if (!m_passwordSource || !m_login.password.isEmpty())
        return false;
    qCWarning(lcFtp) << "logging in to" << m_login.url << "failed:" << m_error;
    const std::optional<QString> typed = m_passwordSource();
    if (!typed || typed->isEmpty()) {
        m_error = QStringLiteral("No password was given.");
        return false;
    }
    m_login.password = *typed;
    if (connectOnce())
        return true;
    // The answer did not log in; the next try asks again rather than repeat it.
    m_login.password.fill(QChar(0));
    m_login.password.clear();
    if (m_passwordRefused)
        m_passwordRefused();
    return false;
}
