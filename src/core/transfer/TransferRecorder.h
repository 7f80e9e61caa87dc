#pragma once

#include "core/transfer/TransferJob.h"

#include <QHash>
#include <QObject>
#include <memory>

class SiteSyncRecord;
class TransferEngine;

// Keeps a site's sync record in step with transfers made outside a sync (the site panel's):
// each job of a followed batch that ends is recorded as a sync records its own (see
// SiteSync::recordTransfer), so the next compare knows a file that went whole between the
// site's two folders is the same on both sides instead of calling it "Differ", and forgets
// what was deleted or renamed.
class TransferRecorder : public QObject
{
public:
    explicit TransferRecorder(TransferEngine &engine, QObject *parent = nullptr);
    ~TransferRecorder() override;

    // Follows batch (queued just now) until it ends with nothing failed or cancelled; a retry
    // is still followed. The record stays open for it even when the site is changed meanwhile.
    void follow(TransferBatchId batch, std::shared_ptr<SiteSyncRecord> record);

private:
    void jobFinished(TransferJobId id);
    void batchFinished(const TransferBatchSummary &summary);

    TransferEngine &m_engine;
    QHash<TransferBatchId, std::shared_ptr<SiteSyncRecord>> m_batches;
};
