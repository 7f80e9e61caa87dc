/*
 * Stores, reads and deletes site passwords in the desktop keyring. Each of these calls first
 * checks that a keyring service is running, then sets up a job under the account text and passes
 * it to runJob, which makes the asynchronous job a blocking call. An entry is found again only
 * under the same account text, so accountOf has to be given the same URL and user each time.
 */
#include "core/ftp/PasswordStore.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QEventLoop>
#include <qt6keychain/keychain.h>

namespace {

const QString kService = QStringLiteral("Pelmora FTP");

// Runs a keyring job to its end; true when it succeeded.
bool runJob(QKeychain::Job &job, QString *error)
{
    // The jobs live on the callers' stacks, so they must not delete themselves when finished.
    job.setAutoDelete(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    // The loop still delivers the keyring's reply but holds back keys and clicks, so the user
    // cannot start another action meanwhile.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (job.error() == QKeychain::NoError)
        return true;
    if (error)
        *error = job.errorString();
    return false;
}

} // namespace

namespace PasswordStore {

bool keyringAvailable()
{
    // Only a service that runs already: asking the bus to start one could wait long or
    // start a keyring nobody unlocked.
    const QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface()
           && bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value();
}

QString accountOf(const QString &url, const QString &user)
{
    return user + QLatin1Char('@') + url;
}

bool store(const QString &account, const QString &password, QString *error)
{
    if (!keyringAvailable()) {
        if (error)
            *error = QStringLiteral("No keyring is running.");
        return false;
    }
    QKeychain::WritePasswordJob job(kService);
    job.setKey(account);
    job.setTextData(password);
    return runJob(job, error);
}

std::optional<QString> read(const QString &account, QString *error)
{
    if (!keyringAvailable()) {
        if (error)
            *error = QStringLiteral("No keyring is running.");
        return std::nullopt;
    }
    QKeychain::ReadPasswordJob job(kService);
    job.setKey(account);
    if (!runJob(job, error))
        return std::nullopt;
    return job.textData();
}

bool remove(const QString &account, QString *error)
{
    if (!keyringAvailable()) {
        if (error)
            *error = QStringLiteral("No keyring is running.");
        return false;
    }
    QKeychain::DeletePasswordJob job(kService);
    job.setKey(account);
    return runJob(job, error);
}

} // namespace PasswordStore
