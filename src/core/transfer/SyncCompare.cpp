#include "core/transfer/SyncCompare.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QSet>
#include <algorithm>

namespace {

// An entry written within this long of the file's own time may not see a second save in
// the same clock tick (file systems and the record keep times to a tick): such a file is
// always hashed.
constexpr qint64 kRacyWindowMs = 2000;

bool localChanged(const LocalFileStamp &l, const SyncEntry &r, const SyncCompare::LocalHash &hash, bool *touched)
{
    if (l.size != r.localSize)
        return true;
    const bool racy = r.recordedAtMs >= 0 && r.recordedAtMs - r.localModifiedMs < kRacyWindowMs;
    if (l.modifiedMs == r.localModifiedMs && !racy)
        return false;
    const QByteArray now = hash(l.path);
    const bool changed = now.isEmpty() || now != r.sha256;
    *touched = !changed && l.modifiedMs != r.localModifiedMs;
    return changed;
}

enum class RemoteChange { No, Yes, Unknown };

QDateTime toSecond(const QDateTime &t)
{
    return QDateTime::fromSecsSinceEpoch(t.toSecsSinceEpoch(), Qt::UTC);
}

RemoteChange remoteChanged(const RemoteFileStamp &s, const SyncEntry &r)
{
    const bool sizeKnown = s.size >= 0 && r.remoteSize >= 0;
    const bool timeKnown = s.modified.isValid() && r.remoteModified.isValid();
    if (!sizeKnown && !timeKnown)
        return RemoteChange::Unknown;
    if (sizeKnown && s.size != r.remoteSize)
        return RemoteChange::Yes;
    if (timeKnown && toSecond(s.modified) != toSecond(r.remoteModified))
        return RemoteChange::Yes;
    return RemoteChange::No;
}

void set(SyncItem &item, SyncState state, SyncDirection direction, bool checked)
{
    item.state = state;
    item.direction = direction;
    item.checkedByDefault = checked;
}

void classify(SyncItem &item, const SyncCompare::LocalHash &hash, int toleranceSeconds, bool *touched)
{
    const auto &l = item.local;
    const auto &s = item.remote;
    const auto &r = item.recorded;
    if (!r) {
        if (l && !s)
            return set(item, SyncState::NewHere, SyncDirection::Upload, true);
        if (s && !l)
            return set(item, SyncState::NewOnServer, SyncDirection::Download, true);
        const bool sameSize = s->size >= 0 && s->size == l->size;
        const bool closeTimes = s->modified.isValid() && l->modifiedMs >= 0
            && qAbs(s->modified.toMSecsSinceEpoch() - l->modifiedMs) <= qint64(toleranceSeconds) * 1000 + 999;
        return set(item, sameSize && closeTimes ? SyncState::Same : SyncState::Differ, SyncDirection::None, false);
    }
    const bool hereChanged = l && localChanged(*l, *r, hash, touched);
    const RemoteChange serverChanged = s ? remoteChanged(*s, *r) : RemoteChange::No;
    if (l && s) {
        if (serverChanged == RemoteChange::Unknown)
            return set(item, hereChanged ? SyncState::Differ : SyncState::Same, SyncDirection::None, false);
        const bool there = serverChanged == RemoteChange::Yes;
        if (hereChanged && there)
            return set(item, SyncState::Conflict, SyncDirection::None, false);
        if (hereChanged)
            return set(item, SyncState::ChangedHere, SyncDirection::Upload, true);
        if (there)
            return set(item, SyncState::ChangedOnServer, SyncDirection::Download, true);
        return set(item, SyncState::Same, SyncDirection::None, false);
    }
    if (l) // gone from the server
        return hereChanged ? set(item, SyncState::Conflict, SyncDirection::None, false)
                           : set(item, SyncState::DeletedOnServer, SyncDirection::DeleteLocal, false);
    // gone from here
    return serverChanged == RemoteChange::No ? set(item, SyncState::DeletedHere, SyncDirection::DeleteRemote, false)
                                             : set(item, SyncState::Conflict, SyncDirection::None, false);
}

} // namespace

qint64 SyncItem::bytes() const
{
    if (direction == SyncDirection::Upload && local)
        return qMax<qint64>(0, local->size);
    if (direction == SyncDirection::Download && remote)
        return qMax<qint64>(0, remote->size);
    return 0;
}

namespace SyncCompare {

SyncComparison compare(const QList<LocalFileStamp> &local, const QList<RemoteFileStamp> &remote,
                       const QHash<QString, SyncEntry> &record, const LocalHash &hash, int toleranceSeconds)
{
    QHash<QString, SyncItem> byPath;
    byPath.reserve(local.size() + remote.size());
    for (const LocalFileStamp &l : local) {
        SyncItem &item = byPath[l.path];
        item.path = l.path;
        item.local = l;
    }
    for (const RemoteFileStamp &s : remote) {
        SyncItem &item = byPath[s.path];
        item.path = s.path;
        item.remote = s;
    }
    SyncComparison result;
    for (auto it = record.cbegin(); it != record.cend(); ++it) {
        auto found = byPath.find(it.key());
        if (found == byPath.end())
            result.staleRecords.append(it.key());
        else
            found->recorded = it.value();
    }
    result.items.reserve(byPath.size());
    for (SyncItem &item : byPath) {
        bool touched = false;
        classify(item, hash, toleranceSeconds, &touched);
        if (touched)
            result.touchedOnly.append(*item.local);
        result.items.append(std::move(item));
    }
    std::sort(result.items.begin(), result.items.end(),
              [](const SyncItem &a, const SyncItem &b) { return a.path < b.path; });
    std::sort(result.staleRecords.begin(), result.staleRecords.end());
    return result;
}

QString stateText(SyncState state)
{
    switch (state) {
    case SyncState::NewHere: return QCoreApplication::translate("SyncCompare", "New here");
    case SyncState::ChangedHere: return QCoreApplication::translate("SyncCompare", "Changed here");
    case SyncState::NewOnServer: return QCoreApplication::translate("SyncCompare", "New on the server");
    case SyncState::ChangedOnServer: return QCoreApplication::translate("SyncCompare", "Changed on the server");
    case SyncState::Conflict: return QCoreApplication::translate("SyncCompare", "Changed on both sides");
    case SyncState::DeletedHere: return QCoreApplication::translate("SyncCompare", "Deleted here");
    case SyncState::DeletedOnServer: return QCoreApplication::translate("SyncCompare", "Deleted on the server");
    case SyncState::Same: return QCoreApplication::translate("SyncCompare", "Same");
    case SyncState::Differ: return QCoreApplication::translate("SyncCompare", "Differ");
    }
    return QString();
}

QByteArray fileSha256(const QString &filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return QByteArray();
    return hash.result();
}

} // namespace SyncCompare
