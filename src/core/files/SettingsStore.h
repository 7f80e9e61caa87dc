#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>

struct sqlite3;

// The per-user settings database: one SQLite file holding both settings trees. The program
// builds one at start-up and hands it in through its services; a test builds its own.
// Every call opens the file, runs one statement or transaction and closes it again, so a
// value written anywhere is seen by the next read anywhere (also by another store on the
// same file, or another process). Section and key names compare without regard to letter
// case; values are kept byte for byte. The calls change the file, not the object: they are
// const, so readers can share one store.
class SettingsStore
{
public:
    enum class Tree { Registry = 0, Application = 1 };

    // The user's database: "pelmora/settings.sqlite" in the configuration folder.
    static QString defaultPath();

    // The database at path (created 0600 inside a 0700 folder on first use).
    explicit SettingsStore(const QString &databasePath);
    SettingsStore(const SettingsStore &) = delete;
    SettingsStore &operator=(const SettingsStore &) = delete;

    const QString &databasePath() const { return m_path; }

    // A missing value reads as an empty, null QByteArray.
    QByteArray read(Tree tree, const QString &section, const QString &key, bool *found = nullptr) const;
    bool write(Tree tree, const QString &section, const QString &key, const QByteArray &value) const;
    // Removes one key; returns true when something was removed.
    bool remove(Tree tree, const QString &section, const QString &key) const;
    // Removes a whole section; returns true when something was removed.
    bool removeSection(Tree tree, const QString &section) const;
    // The section's pairs in the order their keys were first written.
    QList<QPair<QString, QByteArray>> readSection(Tree tree, const QString &section) const;

    // Makes the store's calls on this thread, while it lives, one transaction: every one of
    // them takes effect or none does, also when the process dies in between. Not committed,
    // it rolls back. One inside another on the same store joins the outer one.
    class Transaction
    {
    public:
        explicit Transaction(const SettingsStore &store);
        ~Transaction();
        Transaction(const Transaction &) = delete;
        Transaction &operator=(const Transaction &) = delete;
        // False (with the reason logged) when the changes could not be kept.
        bool commit();

    private:
        void end();

        const SettingsStore &m_store;
        sqlite3 *m_db = nullptr; // set while this one owns the transaction
        bool m_joined = false;   // inside an outer one, which decides
    };

private:
    class Connection;
    // The connection of the transaction open on the calling thread; null when none.
    sqlite3 *transactionConnection() const;
    void setTransactionConnection(sqlite3 *db) const;

    const QString m_path;
    // Open transactions by thread: calls on that thread share its connection.
    mutable QMutex m_lock;
    mutable QHash<Qt::HANDLE, sqlite3 *> m_transactions;
};
