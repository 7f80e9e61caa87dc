/*
 * Carries out a chosen list of sync items through the transfer engine and keeps the record in
 * step. apply() sorts the items by direction, makes missing server folders, deletes local files
 * itself and queues the rest as up to three batches. The engine's signals then drive the run:
 * finished jobs of these batches go to the SiteSync, and batch summaries are added up until the
 * last running batch ends. finished() comes only from a batch ending, so a call that queues
 * nothing does not emit it.
 */
#include "core/transfer/SyncRun.h"

#include "core/common/Logging.h"
#include "core/files/LocalTreeOps.h"
#include "core/ftp/FtpClient.h"
#include "core/ftp/RemoteSession.h"
#include "core/transfer/SiteSync.h"
#include "core/transfer/TransferEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// "a/b/c.txt" gives "a/b" and "c.txt" gives an empty string, which stands for the root and ends
// the loops that climb with this.
QString parentOf(const QString &path)
{
    return path.section(QLatin1Char('/'), 0, -2);
}

} // namespace

SyncRun::SyncRun(TransferEngine &engine, const TransferSite &site, SiteSync &sync, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
    , m_site(site)
    , m_sync(sync)
{
    connect(&m_engine, &TransferEngine::jobFinished, this, &SyncRun::jobFinished);
    connect(&m_engine, &TransferEngine::batchFinished, this, &SyncRun::batchFinished);
}

SyncRun::~SyncRun() = default;

QStringList SyncRun::apply(const QList<SyncItem> &items, const SyncComparison &comparison,
                           std::vector<std::unique_ptr<RemoteSession>> sessions)
{
    // Stays null without a session or a connection; uploads are then still queued, but no folders
    // are made for them here.
    FtpClient *folderMaker = !sessions.empty() && sessions.front()->ensureConnected() ? &sessions.front()->client() : nullptr;
    // The server's folders that hold a file already.
    QSet<QString> folders{QString()};
    // Goes through the whole comparison, not only the chosen items, so that fewer folders have to
    // be made. A file "a/b/c.txt" on the server proves both "a/b" and "a".
    for (const SyncItem &item : comparison.items) {
        if (item.remote)
            for (QString f = parentOf(item.path); !f.isEmpty(); f = parentOf(f))
                folders.insert(f);
    }
    QList<TransferItem> uploads, downloads, deletions;
    QStringList failures;
    for (const SyncItem &item : items) {
        const QString local = m_sync.localPath(item.path);
        const QString remote = m_sync.remotePath(item.path);
        switch (item.direction) {
        case SyncDirection::Upload: {
            // The engine stamps the file again just before it reads it to send and hash it:
            // an edit meanwhile leaves the upload unrecorded.
            const auto stamp = m_sync.localStamp(item.path);
            if (!stamp) {
                failures.append(item.path);
                continue;
            }
            // Climbs to the nearest known folder and prepends, so parents are made before their
            // children: for "a/b/c.txt" with nothing known the list is "a", "a/b". A folder that
            // failed stays out of the set and is tried again for the next file in it.
            QStringList missing;
            for (QString f = parentOf(item.path); !f.isEmpty() && !folders.contains(f); f = parentOf(f))
                missing.prepend(f);
            for (const QString &f : std::as_const(missing)) {
                // A folder that cannot be made fails its uploads, each with the reason.
                if (folderMaker && folderMaker->createDirectory(m_sync.remotePath(f)))
                    folders.insert(f);
                else if (folderMaker)
                    qCWarning(lcFtp) << "sync: making the folder" << f << "failed:" << folderMaker->lastError();
            }
            uploads.append(TransferItem{local, remote, false, stamp->size, {}, true});
            break;
        }
        case SyncDirection::Download:
            QDir().mkpath(QFileInfo(local).absolutePath());
            downloads.append(TransferItem{local, remote, false, item.remote ? item.remote->size : -1,
                                          item.remote ? item.remote->modified : QDateTime(), true});
            break;
        // The record is left alone here; the job comes back through jobFinished() once the engine
        // is done with it.
        case SyncDirection::DeleteRemote:
            deletions.append(TransferItem{QString(), remote, false, -1, {}});
            break;
        case SyncDirection::DeleteLocal:
            // The file is removed for good only when moving it to the trash fails. No engine job
            // reports a local deletion, so its entry has to be forgotten right here.
            if (LocalTreeOps::moveToTrash(local).ok || QFile::remove(local))
                m_sync.forget(item.path);
            else
                failures.append(item.path);
            break;
        case SyncDirection::None:
            break;
        }
    }
    // Ownership of the sessions passes to the engine, so folderMaker must not be used past this
    // point.
    m_engine.handOver(m_site, std::move(sessions));
    const auto queue = [this](TransferKind kind, const QList<TransferItem> &list) {
        if (list.isEmpty())
            return;
        const TransferBatchId batch = m_engine.enqueue(m_site, kind, list);
        // m_batches keeps a batch for the life of the run, so jobs of a later retry are still
        // recorded; m_running holds it only until its first summary.
        m_batches.insert(batch);
        m_running.insert(batch);
    };
    queue(TransferKind::Upload, uploads);
    queue(TransferKind::Download, downloads);
    queue(TransferKind::Delete, deletions);
    if (!failures.isEmpty())
        qCWarning(lcFtp) << "sync: not started:" << failures;
    return failures;
}

// The engine reports jobs of other batches too, and those must not reach this site's record.
void SyncRun::jobFinished(TransferJobId id)
{
    const auto job = m_engine.job(id);
    if (job && m_batches.contains(job->batch))
        m_sync.recordTransfer(*job);
}

void SyncRun::batchFinished(const TransferBatchSummary &summary)
{
    if (!m_batches.contains(summary.batch))
        return;
    // A retried batch reports again, with its own counts: the last word holds.
    m_summaries[summary.batch] = summary;
    // Totals are rebuilt from the latest summaries, not added to: a batch reporting 8 finished and
    // 2 failed, then 10 and 0, ends at 10 and 0. Cancelled jobs count as failed.
    m_done = m_failed = 0;
    for (const TransferBatchSummary &s : std::as_const(m_summaries)) {
        m_done += s.finished;
        m_failed += s.failed + s.cancelled;
    }
    // A retried batch has already left m_running, so its second summary updates the totals without
    // emitting finished() again.
    if (m_running.remove(summary.batch) && m_running.isEmpty())
        emit finished();
}
