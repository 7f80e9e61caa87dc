/*
 * Maps each followed batch to a shared sync record and, driven by two engine signals, passes every
 * job of that batch that ends to the record, dropping the entry once the batch ends with nothing
 * failed or cancelled.
 */
#include "core/transfer/TransferRecorder.h"

#include "core/transfer/SiteSyncRecord.h"
#include "core/transfer/TransferEngine.h"

TransferRecorder::TransferRecorder(TransferEngine &engine, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
{
    connect(&m_engine, &TransferEngine::jobFinished, this, &TransferRecorder::jobFinished);
    connect(&m_engine, &TransferEngine::batchFinished, this, &TransferRecorder::batchFinished);
}

TransferRecorder::~TransferRecorder() = default;

void TransferRecorder::follow(TransferBatchId batch, std::shared_ptr<SiteSyncRecord> record)
{
    // A null record is not entered, so jobFinished() finds nothing for that batch and records
    // nothing.
    if (record)
        m_batches.insert(batch, std::move(record));
}

void TransferRecorder::jobFinished(TransferJobId id)
{
    if (m_batches.isEmpty())
        return;
    const std::optional<TransferJob> job = m_engine.job(id);
    if (!job)
        return;
    if (const std::shared_ptr<SiteSyncRecord> record = m_batches.value(job->batch))
        record->sync().recordTransfer(*job);
}

void TransferRecorder::batchFinished(const TransferBatchSummary &summary)
{
    // A batch with failed or cancelled jobs may be retried.
    if (summary.failed == 0 && summary.cancelled == 0)
        m_batches.remove(summary.batch);
}
