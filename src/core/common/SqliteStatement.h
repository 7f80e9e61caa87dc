#pragma once

#include <QByteArray>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

// One prepared SQLite statement, finalized when it goes. Values are bound and read by their
// 1-based parameter and 0-based column numbers; step() gives SQLite's own result code.
class SqliteStatement
{
public:
    // ok() is false when db is null or the statement does not compile.
    SqliteStatement(sqlite3 *db, const char *sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    bool ok() const { return m_stmt != nullptr; }
    void bind(int index, int value);
    void bind(int index, qint64 value);
    void bind(int index, const QString &text);
    // A zero-length blob is still a blob, not NULL.
    void bindBlob(int index, const QByteArray &blob);
    int step();
    qint64 integer(int column) const;
    QString text(int column) const;
    // Never null: an empty blob reads as "".
    QByteArray blob(int column) const;

private:
    sqlite3_stmt *m_stmt = nullptr;
};

// Makes sure the database's folder (0700) and file (0600) exist with private permissions
// before SQLite creates anything with the process umask.
void preparePrivateDatabaseFile(const QString &path);
