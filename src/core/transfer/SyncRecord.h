#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <memory>
#include <optional>

class SettingsStore;

// What one file looked like on both sides the last time a transfer of it was confirmed.
struct SyncEntry
{
    QString path;               // relative to the site's folders, "/"-separated
    qint64 localSize = -1;
    qint64 localModifiedMs = -1; // milliseconds since the epoch
    QByteArray sha256;          // of the bytes that were transferred (32 bytes)
    qint64 remoteSize = -1;     // as the server reported it; -1 when it did not say
    QDateTime remoteModified;   // as the server reported it (UTC); invalid when it did not say
    // Whether the server's stamp came from a listing, as a compare sees it, or from asking about
    // the one file (which some servers answer in another time zone or to another precision).
    bool remoteListed = false;
    qint64 recordedAtMs = -1;   // when this entry was written (milliseconds since the epoch)
};

// The record of the last synchronization of one site: one entry per file whose transfer was
// confirmed whole. Kept in an SQLite file of its own (0600 in a 0700 folder); every put and
// remove is one transaction, so a killed program leaves the record as it was after the last
// confirmed file, never half written. Sites are told apart by a key (see siteKey()).
class SyncRecord
{
public:
    SyncRecord(const QString &filePath, const QString &siteKey);
    ~SyncRecord();
    SyncRecord(const SyncRecord &) = delete;
    SyncRecord &operator=(const SyncRecord &) = delete;

    // The program's record of every site: "sync.db" beside the settings database of store,
    // private like it.
    static QString fileBeside(const SettingsStore &store);

    // A key that stays the same as long as the site points at the same folders on the same
    // server, whatever its place in the site list.
    static QString siteKey(const QString &protocol, const QString &host, int port, const QString &user,
                           const QString &remoteFolder, const QString &localFolder);

    // Every entry of this site by path; nullopt (with error()) when the file cannot be read.
    std::optional<QHash<QString, SyncEntry>> entries();
    std::optional<SyncEntry> entry(const QString &path);
    bool put(const SyncEntry &entry);
    // Several entries in one transaction: all are written or none.
    bool putAll(const QList<SyncEntry> &entries);
    bool remove(const QString &path);
    bool removeAll(const QStringList &paths);
    // Forgets the whole site (its folders changed).
    bool clear();

    QString error() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
