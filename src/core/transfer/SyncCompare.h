#pragma once

#include <atomic>

#include "core/transfer/SyncRecord.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// A file of the site's local folder, by its path relative to that folder.
struct LocalFileStamp
{
    QString path;
    qint64 size = -1;
    qint64 modifiedMs = -1;
};

// A file of the server's folder as the listing reported it.
struct RemoteFileStamp
{
    QString path;
    qint64 size = -1;         // -1 when the listing did not say
    QDateTime modified;       // UTC; invalid when the listing did not say
};

enum class SyncState {
    NewHere,          // only here, never transferred
    ChangedHere,      // changed here since the last transfer, the server's copy is as it was left
    NewOnServer,      // only on the server, never transferred
    ChangedOnServer,  // changed on the server since the last transfer, the local copy is as it was left
    Conflict,         // changed on both sides (or changed on one and deleted on the other)
    DeletedHere,      // transferred once, deleted here since, the server's copy is as it was left
    DeletedOnServer,  // transferred once, deleted on the server since, the local copy is as it was left
    Same,
    Differ,           // no record to go by (or the server tells neither size nor time): they may differ
};

enum class SyncDirection { None, Upload, Download, DeleteRemote, DeleteLocal };

struct SyncItem
{
    QString path;
    SyncState state = SyncState::Same;
    // What would bring the sides together; None where only the user can tell (a conflict, a
    // difference without a record).
    SyncDirection direction = SyncDirection::None;
    // Whether the preview ticks it by default: plain uploads and downloads only; never a
    // conflict, a deletion or a difference without a record.
    bool checkedByDefault = false;
    std::optional<LocalFileStamp> local;
    std::optional<RemoteFileStamp> remote;
    std::optional<SyncEntry> recorded;
    // The bytes the default direction moves (0 for deletions and for None).
    qint64 bytes() const;
};

struct SyncComparison
{
    QList<SyncItem> items;          // every file of either side, sorted by path, Same included
    QStringList staleRecords;       // recorded paths gone from both sides: the record can drop them
    // Local files whose time moved but whose bytes are what the record holds (touched only):
    // their record can take the new time, so the next compare need not hash them again.
    QList<LocalFileStamp> touchedOnly;
    // Entries whose server stamp was taken by asking about the file and that the listing now
    // shows unchanged: the record can take the listing's stamp instead (remoteListed), so the
    // next compare needs to ask about none of them.
    QList<SyncEntry> relisted;
    // Seconds every listed time moved by since the record was written (the server tells its
    // times in another zone now); 0 when none.
    qint64 serverShiftSeconds = 0;
};

namespace SyncCompare {

// SHA-256 of a local file by its relative path; an empty array when it cannot be read.
using LocalHash = std::function<QByteArray(const QString &path)>;
// The server's stamp of one file asked about alone (as a finished transfer records it);
// nullopt when the server cannot tell.
using RemoteStat = std::function<std::optional<RemoteFileStamp>(const QString &path)>;

// Sorts every file into its state. "Changed here" goes by the record: size, then time, and the
// hash when the size is the same but the time is not (a file only touched is the same) or the
// time is too close to when the record was written to tell two saves apart. "Changed on the
// server" goes by the server's size and time against what the server reported when the record was
// written, so its clock and its time granularity never matter. Without a record a file on both
// sides is Same only when the sizes agree and the times lie within toleranceSeconds (or the
// listing's own precision, when it tells only the minute or the day); else Differ. When the
// server's times all moved by one whole quarter hour since the record (another time zone),
// that move is taken out before comparing.
// A recorded server stamp that did not come from a listing is held against the listing only
// when they agree; else stat (when given) asks about the file again and the two answers of the
// same kind decide (without stat the listing decides).
SyncComparison compare(const QList<LocalFileStamp> &local, const QList<RemoteFileStamp> &remote,
                       const QHash<QString, SyncEntry> &record, const LocalHash &hash,
                       const RemoteStat &stat = {}, int toleranceSeconds = 2);

QString stateText(SyncState state);

// SHA-256 of a whole file; empty when it cannot be read or *stop was raised meanwhile.
QByteArray fileSha256(const QString &filePath, const std::atomic_bool *stop = nullptr);

} // namespace SyncCompare
