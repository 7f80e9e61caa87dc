#include "core/files/SettingsStore.h"

#include "core/common/Logging.h"
#include "core/common/SqliteStatement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SettingsStore {
namespace {

QString &overridePath()
{
    static QString path;
    return path;
}

const char *const kSchema =
    "CREATE TABLE IF NOT EXISTS settings ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " tree INTEGER NOT NULL,"
    " section TEXT NOT NULL COLLATE NOCASE,"
    " key TEXT NOT NULL COLLATE NOCASE,"
    " value BLOB NOT NULL,"
    " UNIQUE (tree, section, key))";

// The connection of the open Transaction on this thread, which every call then shares.
thread_local sqlite3 *t_shared = nullptr;

sqlite3 *openDatabase()
{
    const QString path = databasePath();
    preparePrivateDatabaseFile(path);
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        qCWarning(lcFiles, "cannot open %s: %s", qPrintable(path), db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 5000);
    if (sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
        qCWarning(lcFiles, "cannot prepare %s: %s", qPrintable(path), sqlite3_errmsg(db));
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

// One open connection for the length of one call (or the transaction's, when one is open).
class Connection
{
public:
    Connection()
        : m_db(t_shared ? t_shared : openDatabase())
        , m_own(!t_shared)
    {
    }
    ~Connection()
    {
        if (m_own)
            sqlite3_close(m_db);
    }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    sqlite3 *db() const { return m_db; }

private:
    sqlite3 *m_db = nullptr;
    bool m_own = true;
};

using Statement = SqliteStatement;

} // namespace

QString databasePath()
{
    if (!overridePath().isEmpty())
        return overridePath();
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/pelmora/settings.sqlite");
}

void setDatabasePath(const QString &path)
{
    overridePath() = path;
}

QByteArray read(Tree tree, const QString &section, const QString &key, bool *found)
{
    if (found)
        *found = false;
    Connection c;
    Statement s(c.db(), "SELECT value FROM settings WHERE tree = ?1 AND section = ?2 AND key = ?3");
    if (!s.ok())
        return {};
    s.bind(1, int(tree));
    s.bind(2, section);
    s.bind(3, key);
    if (s.step() != SQLITE_ROW)
        return {};
    if (found)
        *found = true;
    return s.blob(0);
}

bool write(Tree tree, const QString &section, const QString &key, const QByteArray &value)
{
    Connection c;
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

bool remove(Tree tree, const QString &section, const QString &key)
{
    Connection c;
    Statement s(c.db(), "DELETE FROM settings WHERE tree = ?1 AND section = ?2 AND key = ?3");
    if (!s.ok())
        return false;
    s.bind(1, int(tree));
    s.bind(2, section);
    s.bind(3, key);
    return s.step() == SQLITE_DONE && sqlite3_changes(c.db()) > 0;
}

bool removeSection(Tree tree, const QString &section)
{
    Connection c;
    Statement s(c.db(), "DELETE FROM settings WHERE tree = ?1 AND section = ?2");
    if (!s.ok())
        return false;
    s.bind(1, int(tree));
    s.bind(2, section);
    return s.step() == SQLITE_DONE && sqlite3_changes(c.db()) > 0;
}

QList<QPair<QString, QByteArray>> readSection(Tree tree, const QString &section)
{
    QList<QPair<QString, QByteArray>> pairs;
    Connection c;
    Statement s(c.db(), "SELECT key, value FROM settings WHERE tree = ?1 AND section = ?2 ORDER BY id");
    if (!s.ok())
        return pairs;
    s.bind(1, int(tree));
    s.bind(2, section);
    while (s.step() == SQLITE_ROW)
        pairs.append({s.text(0), s.blob(1)});
    return pairs;
}

Transaction::Transaction()
{
    if (t_shared)
        return; // inside another one: that one decides
    sqlite3 *db = openDatabase();
    if (db && sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        qCWarning(lcFiles, "cannot begin a transaction: %s", sqlite3_errmsg(db));
        sqlite3_close(db);
        db = nullptr;
    }
    t_shared = db;
    m_open = db != nullptr;
}

Transaction::~Transaction()
{
    if (!m_open)
        return;
    sqlite3_exec(t_shared, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(t_shared);
    t_shared = nullptr;
}

bool Transaction::commit()
{
    if (!m_open)
        return t_shared != nullptr; // an outer transaction commits
    const bool ok = sqlite3_exec(t_shared, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok) {
        qCWarning(lcFiles, "cannot commit: %s", sqlite3_errmsg(t_shared));
        sqlite3_exec(t_shared, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    sqlite3_close(t_shared);
    t_shared = nullptr;
    m_open = false;
    return ok;
}

} // namespace SettingsStore
