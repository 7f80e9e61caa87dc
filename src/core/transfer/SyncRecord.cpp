/*
 * Keeps sync entries in one SQLite table shared by many sites, each object seeing only the rows
 * under its own site key. Reads and writes first go through ensureOpen(), which opens the
 * connection on first use and keeps it until the destructor. Single writes commit on their own;
 * putAll() and removeAll() wrap the same put() and remove() in a Batch, so one failure undoes the
 * whole list. Most failures pass through fail(), which keeps the text that error() returns.
 */
#include "core/transfer/SyncRecord.h"

#include "core/common/Logging.h"
#include "core/common/SqliteStatement.h"
#include "core/files/SettingsStore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace {

// Runs at every open and leaves an existing table as it is, so a column added here does not reach
// files already on disk. The primary key is what lets put() replace a file's earlier entry.
const char *const kSchema =
    "CREATE TABLE IF NOT EXISTS sync_entries ("
    " site TEXT NOT NULL,"
    " path TEXT NOT NULL,"
    " local_size INTEGER NOT NULL,"
    " local_mtime INTEGER NOT NULL,"
    " sha256 BLOB NOT NULL,"
    " remote_size INTEGER NOT NULL,"
    " remote_mtime INTEGER NOT NULL," // milliseconds since the epoch, -1 when the server did not say
    " recorded_at INTEGER NOT NULL,"
    " remote_listed INTEGER NOT NULL,"
    " PRIMARY KEY (site, path))";

} // namespace

struct SyncRecord::Private
{
    QString filePath;
    QString site;
    sqlite3 *db = nullptr;
    QString error;

    // Always returns false, so a caller can report and return in one expression. The message is
    // read from the connection, so this has to run before the connection is closed or used for
    // another statement.
    bool fail(const char *what)
    {
        error = QStringLiteral("%1: %2").arg(QString::fromLatin1(what),
                                             db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("cannot open"));
        qCWarning(lcFtp, "sync record %s: %s", qPrintable(filePath), qPrintable(error));
        return false;
    }

    // Does nothing once the connection is open. After a failure db is null again, so the next call
    // starts over instead of using a half-prepared connection.
    bool ensureOpen()
    {
        if (db)
            return true;
        preparePrivateDatabaseFile(filePath);
        if (sqlite3_open_v2(QFile::encodeName(filePath).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK) {
            // SQLite usually hands out a handle even when opening fails: it holds the error text,
            // and it still has to be closed.
            fail("open");
            sqlite3_close(db);
            db = nullptr;
            return false;
        }
        // Another connection may hold the lock; a statement then waits up to 5 seconds before it
        // fails as busy.
        sqlite3_busy_timeout(db, 5000);
        // WAL keeps every committed entry across a killed process; NORMAL drops the fsync per
        // file, which a transfer of thousands of files cannot afford. A power cut may lose the
        // last entries, never make one wrong.
        if (sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr)
                != SQLITE_OK
            || sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
            fail("prepare");
            sqlite3_close(db);
            db = nullptr;
            return false;
        }
        return true;
    }
};

namespace {

using Statement = SqliteStatement;

// Reads columns by position, counted from 0, so both SELECT lists below must keep this order.
// Bound parameters, by contrast, count from 1.
SyncEntry readEntry(const Statement &s)
{
    SyncEntry e;
    e.path = s.text(0);
    e.localSize = s.integer(1);
    e.localModifiedMs = s.integer(2);
    e.sha256 = s.blob(3);
    e.remoteSize = s.integer(4);
    const qint64 remoteMs = s.integer(5);
    // A stored -1 leaves remoteModified invalid, which a compare takes as time unknown; converting
    // it would give a real date just before the epoch.
    if (remoteMs >= 0)
        e.remoteModified = QDateTime::fromMSecsSinceEpoch(remoteMs, Qt::UTC);
    e.recordedAtMs = s.integer(6);
    e.remoteListed = s.integer(7) != 0;
    return e;
}

} // namespace

SyncRecord::SyncRecord(const QString &filePath, const QString &siteKey)
    : d(std::make_unique<Private>())
{
    d->filePath = filePath;
    d->site = siteKey;
}

// Closing a null handle is a no-op, so a record that was never used needs no special case.
SyncRecord::~SyncRecord()
{
    sqlite3_close(d->db);
}

QString SyncRecord::fileBeside(const SettingsStore &store)
{
    return QFileInfo(store.databasePath()).absolutePath() + QStringLiteral("/sync.db");
}

// The host is lowercased and the local folder cleaned, so "/a/b/" and "/a/b" give one key; the
// user and remote folder count exactly as given. The zero character between the parts keeps "ab" +
// "c" apart from "a" + "bc". Changing the parts, their order or the hash makes the existing rows
// unreachable.
QString SyncRecord::siteKey(const QString &protocol, const QString &host, int port, const QString &user,
                            const QString &remoteFolder, const QString &localFolder)
{
    // Hashed so that the record names no server or user in the clear.
    const QString joined = QStringList{protocol, host.toLower(), QString::number(port), user, remoteFolder,
                                       QDir::cleanPath(localFolder)}
                               .join(QChar(0));
    return QString::fromLatin1(QCryptographicHash::hash(joined.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// An empty hash means the site has no entries yet, while nullopt means the read failed. Callers
// must keep the two apart, since without its entry a known file counts as new or differing.
std::optional<QHash<QString, SyncEntry>> SyncRecord::entries()
{
    if (!d->ensureOpen())
        return std::nullopt;
    Statement s(d->db, "SELECT path, local_size, local_mtime, sha256, remote_size, remote_mtime, recorded_at, remote_listed"
                       " FROM sync_entries WHERE site = ?1");
    if (!s.ok()) {
        d->fail("read");
        return std::nullopt;
    }
    s.bind(1, d->site);
    QHash<QString, SyncEntry> result;
    int rc;
    while ((rc = s.step()) == SQLITE_ROW) {
        SyncEntry e = readEntry(s);
        result.insert(e.path, e);
    }
    // The loop also ends on an error such as a busy database. The rows read so far are then
    // dropped, as a partial record would pass for a complete one.
    if (rc != SQLITE_DONE) {
        d->fail("read");
        return std::nullopt;
    }
    return result;
}

// Here nullopt stands for a path without an entry as well as for a failed read.
std::optional<SyncEntry> SyncRecord::entry(const QString &path)
{
    if (!d->ensureOpen())
        return std::nullopt;
    Statement s(d->db, "SELECT path, local_size, local_mtime, sha256, remote_size, remote_mtime, recorded_at, remote_listed"
                       " FROM sync_entries WHERE site = ?1 AND path = ?2");
    if (!s.ok())
        return std::nullopt;
    s.bind(1, d->site);
    s.bind(2, path);
    if (s.step() != SQLITE_ROW)
        return std::nullopt;
    return readEntry(s);
}

// Replaces the whole row for this site and path, so the caller must fill in every field, not just
// the changed ones. Called from putAll() it joins the open transaction.
bool SyncRecord::put(const SyncEntry &e)
{
    if (!d->ensureOpen())
        return false;
    Statement s(d->db, "INSERT OR REPLACE INTO sync_entries"
                       " (site, path, local_size, local_mtime, sha256, remote_size, remote_mtime, recorded_at,"
                       " remote_listed) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
    if (!s.ok())
        return d->fail("write");
    s.bind(1, d->site);
    s.bind(2, e.path);
    s.bind(3, e.localSize);
    s.bind(4, e.localModifiedMs);
    s.bindBlob(5, e.sha256);
    s.bind(6, e.remoteSize);
    s.bind(7, e.remoteModified.isValid() ? e.remoteModified.toMSecsSinceEpoch() : qint64(-1));
    // A time already set is kept, so rewriting an entry read earlier does not make it look newly
    // recorded. The compare depends on this: a file modified at 10000 and recorded at 11500 is
    // within its 2000 ms window and gets hashed, one recorded at 13000 is not.
    s.bind(8, e.recordedAtMs >= 0 ? e.recordedAtMs : QDateTime::currentMSecsSinceEpoch());
    s.bind(9, qint64(e.remoteListed ? 1 : 0));
    if (s.step() != SQLITE_DONE)
        return d->fail("write");
    return true;
}

namespace {

// BEGIN ... COMMIT around a loop of writes; rolled back unless committed.
class Batch
{
public:
    // IMMEDIATE takes the write lock at once, so waiting for another writer happens here and not
    // in the middle of the loop.
    explicit Batch(sqlite3 *db)
        : m_db(db)
        , m_open(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK)
    {
    }
    ~Batch()
    {
        if (m_open)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    Batch(const Batch &) = delete;
    Batch &operator=(const Batch &) = delete;
    bool open() const { return m_open; }
    bool commit()
    {
        m_open = false;
        return sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    }

private:
    sqlite3 *m_db;
    bool m_open;
};

} // namespace

// An empty list succeeds without opening or creating the file. When put() fails it has already
// stored the error, and leaving the function rolls back the entries written before it.
bool SyncRecord::putAll(const QList<SyncEntry> &entries)
{
    if (entries.isEmpty())
        return true;
    if (!d->ensureOpen())
        return false;
    Batch batch(d->db);
    if (!batch.open())
        return d->fail("write");
    for (const SyncEntry &e : entries)
        if (!put(e))
            return false;
    return batch.commit() || d->fail("write");
}

bool SyncRecord::removeAll(const QStringList &paths)
{
    if (paths.isEmpty())
        return true;
    if (!d->ensureOpen())
        return false;
    Batch batch(d->db);
    if (!batch.open())
        return d->fail("remove");
    for (const QString &path : paths)
        if (!remove(path))
            return false;
    return batch.commit() || d->fail("remove");
}

// A path without an entry also succeeds, as a DELETE that matches no row still ends in
// SQLITE_DONE.
bool SyncRecord::remove(const QString &path)
{
    if (!d->ensureOpen())
        return false;
    Statement s(d->db, "DELETE FROM sync_entries WHERE site = ?1 AND path = ?2");
    if (!s.ok())
        return d->fail("remove");
    s.bind(1, d->site);
    s.bind(2, path);
    return s.step() == SQLITE_DONE || d->fail("remove");
}

// Deletes this site's rows only; the other sites share the table.
bool SyncRecord::clear()
{
    if (!d->ensureOpen())
        return false;
    Statement s(d->db, "DELETE FROM sync_entries WHERE site = ?1");
    if (!s.ok())
        return d->fail("clear");
    s.bind(1, d->site);
    return s.step() == SQLITE_DONE || d->fail("clear");
}

// The last failure stays here after later calls succeed, so it means something only right after a
// call that failed.
QString SyncRecord::error() const
{
    return d->error;
}
