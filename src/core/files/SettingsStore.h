#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// The per-user settings database: one SQLite file holding both settings trees.
// Every call opens the file, runs one statement or transaction and closes it again,
// so a value written anywhere is seen by the next read anywhere. Section and key
// names compare without regard to letter case; values are kept byte for byte.
namespace SettingsStore {

enum class Tree { Registry = 0, Application = 1 };

// Full path of the database file (created 0600 inside a 0700 folder on first use).
QString databasePath();
// Tests and tools may point the store elsewhere; an empty path restores the default.
void setDatabasePath(const QString &path);

// nullopt-free API: a missing value reads as an empty, null QByteArray.
QByteArray read(Tree tree, const QString &section, const QString &key, bool *found = nullptr);
bool write(Tree tree, const QString &section, const QString &key, const QByteArray &value);
// Removes one key; returns true when something was removed.
bool remove(Tree tree, const QString &section, const QString &key);
// Removes a whole section; returns true when something was removed.
bool removeSection(Tree tree, const QString &section);
// The section's pairs in the order their keys were first written.
QList<QPair<QString, QByteArray>> readSection(Tree tree, const QString &section);

// Makes the calls on this thread, while it lives, one transaction: every one of them takes
// effect or none does, also when the process dies in between. Not committed, it rolls back.
class Transaction
{
public:
    Transaction();
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    // False (with the reason logged) when the changes could not be kept.
    bool commit();

private:
    bool m_open = false;
};

} // namespace SettingsStore
