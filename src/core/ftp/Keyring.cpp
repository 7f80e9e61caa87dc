/*
 * Stores, reads and deletes passwords through QtKeychain, turning its asynchronous jobs into calls
 * that wait. Each operation first checks that a Secret Service is running, then sets up a job on
 * the stack and hands it to runJob, which reports the outcome.
 */
#include "core/ftp/Keyring.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QEventLoop>
#include <qt6keychain/keychain.h>

namespace {

// Runs a keyring job to its end; true when it succeeded.
bool runJob(QKeychain::Job &job, QString *error)
{
    // Jobs delete themselves after finishing by default; these live on the caller's stack and are
    // still asked for their error and text afterwards.
    job.setAutoDelete(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    // User input is held back while waiting, but timers and other events still run, so other code
    // can be entered during this call.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (job.error() == QKeychain::NoError)
        return true;
    if (error)
        *error = job.errorString();
    return false;
}

// Returns false so that callers can set the reason and fail in one statement.
bool noKeyring(QString *error)
{
    if (error)
        *error = QStringLiteral("No keyring is running.");
    return false;
}

} // namespace

Keyring::Keyring(const QString &service)
    : m_service(service)
{
}

bool Keyring::available() const
{
    // Only a service that runs already: asking the bus to start one could wait long or
    // start a keyring nobody unlocked.
    const QDBusConnection bus = QDBusConnection::sessionBus();
    // interface() can be null without a connection, hence the order; a failed query yields false.
    return bus.isConnected() && bus.interface()
           && bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value();
}

QString Keyring::accountOf(const QString &url, const QString &user)
{
    return user + QLatin1Char('@') + url;
}

bool Keyring::store(const QString &account, const QString &password, QString *error) const
{
    if (!available())
        return noKeyring(error);
    QKeychain::WritePasswordJob job(m_service);
    job.setKey(account);
    job.setTextData(password);
    return runJob(job, error);
}

std::optional<QString> Keyring::read(const QString &account, QString *error) const
{
    if (!available()) {
        noKeyring(error);
        return std::nullopt;
    }
    QKeychain::ReadPasswordJob job(m_service);
    job.setKey(account);
    if (!runJob(job, error))
        return std::nullopt;
    return job.textData();
}

bool Keyring::remove(const QString &account, QString *error) const
{
    if (!available())
        return noKeyring(error);
    QKeychain::DeletePasswordJob job(m_service);
    job.setKey(account);
    return runJob(job, error);
}
