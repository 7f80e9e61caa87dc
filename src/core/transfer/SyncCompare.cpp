#include "core/transfer/SyncCompare.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <algorithm>
#include <memory>

#include <openssl/evp.h>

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

// How finely a listed time is told: a listing that gives only the minute (or only the day)
// leaves the rest zero.
qint64 precisionOf(qint64 secs)
{
    if (secs % 86400 == 0)
        return 86400;
    if (secs % 60 == 0)
        return 60;
    return 1;
}

// What a compare goes by besides the three lists.
struct Context
{
    const SyncCompare::LocalHash &hash;
    const SyncCompare::RemoteStat &stat;
    int toleranceSeconds;
    qint64 serverShift; // seconds every listed time moved by since the record was written
    QList<SyncEntry> &relisted;
    bool touched = false;
};

RemoteChange stampChanged(const RemoteFileStamp &s, const SyncEntry &r, qint64 shift)
{
    const bool sizeKnown = s.size >= 0 && r.remoteSize >= 0;
    const bool timeKnown = s.modified.isValid() && r.remoteModified.isValid();
    if (!sizeKnown && !timeKnown)
        return RemoteChange::Unknown;
    if (sizeKnown && s.size != r.remoteSize)
        return RemoteChange::Yes;
    if (timeKnown) {
        const qint64 listed = s.modified.toSecsSinceEpoch();
        const qint64 expected = r.remoteModified.toSecsSinceEpoch() + shift;
        const qint64 p = precisionOf(listed);
        if (expected - ((expected % p) + p) % p != listed)
            return RemoteChange::Yes;
    }
    return RemoteChange::No;
}

// The listing against the record; a stamp recorded by asking about the file is asked again when
// the listing tells otherwise (another time zone, another precision), and the record can then
// take the listing's.
RemoteChange remoteChanged(const RemoteFileStamp &s, const SyncEntry &r, Context &c)
{
    const RemoteChange listed = stampChanged(s, r, c.serverShift);
    if (r.remoteListed && c.serverShift == 0)
        return listed;
    if (listed != RemoteChange::No) {
        if (r.remoteListed || !c.stat)
            return listed;
        const auto asked = c.stat(s.path);
        if (!asked)
            return RemoteChange::Unknown;
        if (const RemoteChange again = stampChanged(*asked, r, c.serverShift); again != RemoteChange::No)
            return again;
    }
    c.relisted.append(r);
    c.relisted.last().remoteSize = s.size;
    c.relisted.last().remoteModified = s.modified;
    c.relisted.last().remoteListed = true;
    return RemoteChange::No;
}

// Every listed time moved by the same whole quarter hour since the record was written: the
// server tells its times in another zone now (a changed setting, summer time). A file someone
// replaced moves by its own amount, never by the same as half the site to the second.
qint64 serverShiftOf(const QHash<QString, SyncItem> &items)
{
    QHash<qint64, int> deltas;
    int comparable = 0;
    for (const SyncItem &item : items) {
        if (!item.recorded || !item.remote || !item.remote->modified.isValid()
            || !item.recorded->remoteModified.isValid() || item.remote->size != item.recorded->remoteSize)
            continue;
        ++comparable;
        const qint64 d = item.remote->modified.toSecsSinceEpoch() - item.recorded->remoteModified.toSecsSinceEpoch();
        if (d != 0 && d % 900 == 0)
            ++deltas[d];
    }
    for (auto it = deltas.cbegin(); it != deltas.cend(); ++it)
        if (it.value() >= 2 && it.value() * 2 > comparable)
            return it.key();
    return 0;
}

void set(SyncItem &item, SyncState state, SyncDirection direction, bool checked)
{
    item.state = state;
    item.direction = direction;
    item.checkedByDefault = checked;
}

void classify(SyncItem &item, Context &c)
{
    const auto &l = item.local;
    const auto &s = item.remote;
    const auto &r = item.recorded;
    if (!r) {
        if (l && !s)
            return set(item, SyncState::NewHere, SyncDirection::Upload, true);
        if (s && !l)
            return set(item, SyncState::NewOnServer, SyncDirection::Download, true);
        // A listing that tells only the minute or the day widens the tolerance to match.
        const bool sameSize = s->size >= 0 && s->size == l->size;
        bool closeTimes = false;
        if (s->modified.isValid() && l->modifiedMs >= 0) {
            const qint64 listed = s->modified.toSecsSinceEpoch();
            const qint64 p = precisionOf(listed);
            const qint64 slack = qMax<qint64>(c.toleranceSeconds, p == 86400 ? 2 * p : p);
            closeTimes = qAbs(listed - l->modifiedMs / 1000) <= slack;
        }
        return set(item, sameSize && closeTimes ? SyncState::Same : SyncState::Differ, SyncDirection::None, false);
    }
    const bool hereChanged = l && localChanged(*l, *r, c.hash, &c.touched);
    const RemoteChange serverChanged = s ? remoteChanged(*s, *r, c) : RemoteChange::No;
    if (l && s) {
        if (serverChanged == RemoteChange::Unknown)
            return set(item, SyncState::Differ, SyncDirection::None, false);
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
                       const QHash<QString, SyncEntry> &record, const LocalHash &hash, const RemoteStat &stat,
                       int toleranceSeconds)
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
    Context c{hash, stat, toleranceSeconds, serverShiftOf(byPath), result.relisted};
    result.serverShiftSeconds = c.serverShift;
    for (SyncItem &item : byPath) {
        c.touched = false;
        classify(item, c);
        if (c.touched)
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

QByteArray fileSha256(const QString &filePath, const std::atomic_bool *stop)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return QByteArray();
    // The crypto library's digest uses the processor's SHA instructions where there are
    // some: several times the speed of a portable one, which a 200 MiB file feels.
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1)
        return QByteArray();
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (;;) {
        if (stop && *stop)
            return QByteArray();
        const qint64 n = file.read(chunk.data(), chunk.size());
        if (n < 0)
            return QByteArray();
        if (n == 0)
            break;
        if (EVP_DigestUpdate(ctx.get(), chunk.constData(), size_t(n)) != 1)
            return QByteArray();
    }
    QByteArray out(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &length) != 1)
        return QByteArray();
    out.truncate(int(length));
    return out;
}

} // namespace SyncCompare
