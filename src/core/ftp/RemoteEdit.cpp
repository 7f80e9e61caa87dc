/*
 * Moves one file between a server and its local copy over a RemoteSession, and tells whether the
 * server's file changed in between. fetch() returns a stamp along with the download, compare()
 * later sets that stamp against a new one, and store() uploads the copy and returns the stamp to
 * compare with next time. All three call ensureConnected() before they touch the client, because a
 * connection left idle may have dropped.
 */
#include "core/ftp/RemoteEdit.h"

#include "core/ftp/RemoteCache.h"
#include "core/ftp/RemoteSession.h"
#include "core/ftp/Uploads.h"

#include <QStringList>

namespace RemoteEdit {

namespace {

// Every folder above remotePath that the server does not have yet is made, top down.
bool makeFoldersFor(FtpClient &client, const QString &remotePath, QString *error)
{
    // For "/a/b/c.txt" the parts are a, b and c.txt, and the loop stops before the last one: /a
    // and /a/b are tried, and the file's own name does not become a folder.
    const QStringList parts = remotePath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString folder;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        folder += QLatin1Char('/') + parts.at(i);
        // Entering the folder is the test that it exists. Only a refusal leads to creating it, and
        // entering it afterwards proves that the new folder can be used.
        if (client.setCurrentDirectory(folder))
            continue;
        if (!client.createDirectory(folder) || !client.setCurrentDirectory(folder)) {
            *error = QStringLiteral("Cannot make the remote folder %1: %2").arg(folder, client.lastError());
            return false;
        }
    }
    return true;
}

} // namespace

Fetched fetch(RemoteSession &session, const QString &remotePath, const QString &local)
{
    Fetched r;
    if (!session.ensureConnected()) {
        r.error = session.lastError();
        r.cancelled = session.lastCancelled();
        return r;
    }
    FtpClient &c = session.client();
    // Described before it comes: a change during the download then shows as a change later.
    const std::optional<RemoteStamp> stamp = c.stat(remotePath);
    if (!stamp) {
        r.error = c.lastError();
        r.cancelled = c.lastCancelled();
        return r;
    }
    if (!c.getFile(remotePath, local, TransferType::Binary, stamp->size)) {
        r.error = c.lastError();
        r.cancelled = c.lastCancelled();
        return r;
    }
    if (!RemoteCache::makePrivate(local)) {
        r.error = QStringLiteral("Cannot restrict %1 to its owner.").arg(local);
        return r;
    }
    r.ok = true;
    r.stamp = *stamp;
    return r;
}

Change compare(RemoteSession &session, const QString &remotePath, const RemoteStamp &fetched)
{
    if (!session.ensureConnected())
        return Change::Unknown;
    FtpClient &c = session.client();
    const std::optional<RemoteStamp> now = c.stat(remotePath);
    if (!now) {
        // Not described: gone only when its folder is listed without it.
        const qsizetype slash = remotePath.lastIndexOf(QLatin1Char('/'));
        // For "/a.txt" the slash is at 0 and left(0) would be empty, so the root is named
        // outright.
        const QString folder = slash <= 0 ? QStringLiteral("/") : remotePath.left(slash);
        const QString name = remotePath.mid(slash + 1);
        const std::optional<QList<FtpFindData>> listed = c.listDirectory(folder);
        // A listing that fails proves nothing about the file, so it must not count as Gone.
        if (!listed)
            return Change::Unknown;
        for (const FtpFindData &entry : *listed)
            if (entry.name == name)
                return Change::Unknown;
        return Change::Gone;
    }
    // One known value, size or time, is enough to go on. A stamp with neither gives CannotTell
    // rather than a false Unchanged.
    const auto undescribed = [](const RemoteStamp &s) { return s.size < 0 && !s.modified.isValid(); };
    if (undescribed(fetched) || undescribed(*now))
        return Change::CannotTell;
    return *now == fetched ? Change::Unchanged : Change::Changed;
}

Stored store(RemoteSession &session, const QString &local, const QString &remotePath, bool makeFolders)
{
    Stored r;
    if (!session.ensureConnected()) {
        r.error = session.lastError();
        r.cancelled = session.lastCancelled();
        return r;
    }
    FtpClient &c = session.client();
    if (makeFolders && !makeFoldersFor(c, remotePath, &r.error))
        return r;
    const SafeStoreResult stored = storeFileSafely(c, local, remotePath, TransferType::Binary);
    if (!stored.stored) {
        r.error = c.lastError();
        r.cancelled = c.lastCancelled();
        if (!stored.leftOnServer.isEmpty())
            r.error += QStringLiteral(" (left on the server as %1)").arg(stored.leftOnServer);
        return r;
    }
    r.ok = true;
    // The upload has already succeeded here, so a failed stat() leaves ok true and only yields a
    // default stamp.
    r.stamp = c.stat(remotePath).value_or(RemoteStamp{});
    return r;
}

} // namespace RemoteEdit
