/*
 * Keeps settings as rows of one SQLite table, addressed by tree, section and key. Each call builds
 * a Connection, which borrows the connection of the transaction open on the calling thread or else
 * opens the file for itself, and runs one prepared statement on it. A Transaction enters its
 * connection in a map keyed by thread, which is how later calls on that thread land inside it.
 * Threads share that map, so a mutex guards every access.
 */
#include "core/files/SettingsStore.h"

#include "core/common/Logging.h"
#include "core/common/SqliteStatement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The UNIQUE constraint takes over the columns' NOCASE, so "Font" and "font" are one key; SQLite
// folds ASCII letters only. The upsert in write names this same constraint as its conflict target.
// Ids only grow, so a key removed and written again moves to the end of its section.
const char *const kSchema =
    "CREATE TABLE IF NOT EXISTS settings ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " tree INTEGER NOT NULL,"
    " section TEXT NOT NULL COLLATE NOCASE,"
    " key TEXT NOT NULL COLLATE NOCASE,"
    " value BLOB NOT NULL,"
    " UNIQUE (tree, section, key))";

// Returns null on failure, with the reason logged; otherwise the caller owns the connection and
// must close it.
sqlite3 *openDatabase(const QString &path)
{
    // Comes before the open, because SQLITE_OPEN_CREATE would make a missing file with SQLite's
    // own default permissions.
    preparePrivateDatabaseFile(path);
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        qCWarning(lcFiles, "cannot open %s: %s", qPrintable(path), db ? sqlite3_errmsg(db) : "out of memory");
        // A failed open usually still yields a handle that has to be released; closing null does
        // nothing.
        sqlite3_close(db);
        return nullptr;
    }
    // Set before the schema statement, which may itself have to wait for another connection's
    // lock.
    sqlite3_busy_timeout(db, 5000);
    if (sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
        qCWarning(lcFiles, "cannot prepare %s: %s", qPrintable(path), sqlite3_errmsg(db));
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

using Statement = SqliteStatement;

} // namespace

// One open connection for the length of one call (or the transaction's, when one is open).
class SettingsStore::Connection
{
public:
    explicit Connection(const SettingsStore &store)
        : m_db(store.transactionConnection())
        , m_own(!m_db)
    {
        if (m_own)
            m_db = openDatabase(store.databasePath());
    }
    ~Connection()
    {
        // A borrowed connection belongs to the Transaction, which still needs it after this call.
        if (m_own)
            sqlite3_close(m_db);
    }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    sqlite3 *db() const { return m_db; }

private:
    // Must stay declared before m_own, whose initialiser reads it.
    sqlite3 *m_db = nullptr;
    bool m_own = true;
};

QString SettingsStore::defaultPath()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/pelmora/settings.sqlite");
}

SettingsStore::SettingsStore(const QString &databasePath)
    : m_path(databasePath)
{
}

sqlite3 *SettingsStore::transactionConnection() const
{
    const QMutexLocker locker(&m_lock);
    return m_transactions.value(QThread::currentThreadId(), nullptr);
}

void SettingsStore::setTransactionConnection(sqlite3 *db) const
{
    const QMutexLocker locker(&m_lock);
    if (db)
        m_transactions.insert(QThread::currentThreadId(), db);
    else
        m_transactions.remove(QThread::currentThreadId());
}

QByteArray SettingsStore::read(Tree tree, const QString &section, const QString &key, bool *found) const
{
    if (found)
        *found = false;
    // Declared before the statement so that it is destroyed after it: sqlite3_close refuses a
    // connection that still has an unfinalised statement.
    Connection c(*this);
    Statement s(c.db(), "SELECT value FROM settings WHERE tree = ?1 AND section = ?2 AND key = ?3");
    if (!s.ok())
        return {};
    // The enum's number is what the file stores, so renumbering Tree would detach existing rows.
    s.bind(1, int(tree));
    s.bind(2, section);
    s.bind(3, key);
    if (s.step() != SQLITE_ROW)
        return {};
    // Set only once a row is there, which lets a caller tell a stored empty value from a missing
    // one.
    if (found)
        *found = true;
    return s.blob(0);
}

bool SettingsStore::write(Tree tree, const QString &section, const QString &key, const QByteArray &value) const
{
    Connection c(*this);
    // The upsert keeps the row (and so its place in first-write order) of an existing key.
    Statement s(c.db(),
                "INSERT INTO settings (tree, section, key, value) VALUES (?1, ?2, ?3, ?4) "
                "ON CONFLICT (tree, section, key) DO UPDATE SET value = excluded.value");
    if (!s.ok())
        return false;
    s.bind(1, int(tree));
    s.bind(2, section);
    s.bind(3, key);
    s.bindBlob(4, value);
    return s.step() == SQLITE_DONE;
}

bool SettingsStore::remove(Tree tree, const QString &section, const QString &key) const
{
    Connection c(*this);
    Statement s(c.db(), "DELETE FROM settings WHERE tree = ?1 AND section = ?2 AND key = ?3");
    if (!s.ok())
        return false;
    s.bind(1, int(tree));
    s.bind(2, section);
    s.bind(3, key);
    // A DELETE that matches nothing also ends in SQLITE_DONE, so the change count decides. It is
    // asked only after success, as a failed statement leaves the previous count standing.
    return s.step() == SQLITE_DONE && sqlite3_changes(c.db()) > 0;
}

bool SettingsStore::removeSection(Tree tree, const QString &section) const
{
    Connection c(*this);
    Statement s(c.db(), "DELETE FROM settings WHERE tree = ?1 AND section = ?2");
    if (!s.ok())
        return false;
    s.bind(1, int(tree));
    s.bind(2, section);
    return s.step() == SQLITE_DONE && sqlite3_changes(c.db()) > 0;
}

QList<QPair<QString, QByteArray>> SettingsStore::readSection(Tree tree, const QString &section) const
{
    QList<QPair<QString, QByteArray>> pairs;
    Connection c(*this);
    Statement s(c.db(), "SELECT key, value FROM settings WHERE tree = ?1 AND section = ?2 ORDER BY id");
    if (!s.ok())
        return pairs;
    s.bind(1, int(tree));
    s.bind(2, section);
    while (s.step() == SQLITE_ROW)
        pairs.append({s.text(0), s.blob(1)});
    return pairs;
}


SettingsStore::Transaction::Transaction(const SettingsStore &store)
    : m_store(store)
{
    if (store.transactionConnection()) {
        m_joined = true; // inside another one: that one decides
        return;
    }
    sqlite3 *db = openDatabase(store.databasePath());
    // IMMEDIATE takes the write lock now, so waiting for another writer happens here and not at
    // the first write inside the transaction.
    if (db && sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        qCWarning(lcFiles, "cannot begin a transaction: %s", sqlite3_errmsg(db));
        sqlite3_close(db);
        db = nullptr;
    }
    // After a failure m_db stays null and m_joined false, which makes commit answer false.
    m_db = db;
    if (m_db)
        store.setTransactionConnection(m_db);
}

SettingsStore::Transaction::~Transaction()
{
    // Null when this one joined another, never began or has already ended.
    if (!m_db)
        return;
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    end();
}

// Unregisters before closing, so no call can pick up a closed connection. The entry removed is the
// calling thread's, so a transaction must end on the thread that began it.
void SettingsStore::Transaction::end()
{
    m_store.setTransactionConnection(nullptr);
    sqlite3_close(m_db);
    m_db = nullptr;
}

bool SettingsStore::Transaction::commit()
{
    // A joined transaction writes nothing here; true means only that the outer one is still open.
    if (!m_db)
        return m_joined && m_store.transactionConnection() != nullptr; // an outer transaction commits
    const bool ok = sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok) {
        qCWarning(lcFiles, "cannot commit: %s", sqlite3_errmsg(m_db));
        // A failed COMMIT, for instance on a busy file, can leave the transaction open.
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    end();
    return ok;
}
