#pragma once

#include "core/transfer/SyncCompare.h"
#include "core/transfer/TransferJob.h"
#include "core/transfer/TransferSite.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <memory>
#include <vector>

class RemoteSession;
class SiteSync;
class TransferEngine;

// Carries out what the user chose from a compare on the transfer engine, and keeps the site's
// sync record in step: each file is recorded when the engine confirms it arrived whole (and,
// for an upload, only while the local file is still what was sent), so a run cut short
// anywhere leaves a record that is true of what arrived.
class SyncRun : public QObject
{
    Q_OBJECT

public:
    SyncRun(TransferEngine &engine, const TransferSite &site, SiteSync &sync, QObject *parent = nullptr);
    ~SyncRun() override;

    // Queues the items. Folders the uploads need on the server are made first over the first
    // of sessions (the compare's, logged in and idle; none: no folder is made), parents first,
    // so uploads running side by side never race for one; the sessions then go to the engine,
    // which runs the transfers on them instead of logging in again. Local deletions go to the
    // trash at once. Returns the paths that could not be started (unreadable here, not removable).
    QStringList apply(const QList<SyncItem> &items, const SyncComparison &comparison,
                      std::vector<std::unique_ptr<RemoteSession>> sessions);
    // Transfers queued by apply() are not all over yet.
    bool isRunning() const { return !m_running.isEmpty(); }
    // Files (and deletions) carried out, and those that failed or were cancelled, so far.
    int doneCount() const { return m_done; }
    int failedCount() const { return m_failed; }

signals:
    // Every transfer queued by apply() is over (again after a retry).
    void finished();

private:
    void jobFinished(TransferJobId id);
    void batchFinished(const TransferBatchSummary &summary);

    TransferEngine &m_engine;
    TransferSite m_site;
    SiteSync &m_sync;
    QSet<TransferBatchId> m_batches; // every batch of this run: a retried job is still recorded
    QSet<TransferBatchId> m_running;
    QHash<TransferBatchId, TransferBatchSummary> m_summaries;
    int m_done = 0;
    int m_failed = 0;
};
