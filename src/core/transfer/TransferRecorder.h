#pragma once

#include "core/ftp/RemoteSession.h"
#include "core/transfer/TransferJob.h"

#include <QHash>
#include <QObject>
#include <memory>

class TransferEngine;

// Keeps a site's sync record in step with transfers made outside a sync (the site panel's):
// a file that went whole between the site's local folder and the same place under the
// server's folder is recorded as a sync would record it, so the next compare knows it is
// the same on both sides instead of calling it "Differ".
class TransferRecorder : public QObject
{
public:
    // recordFile: the program's sync record (SyncRecord::fileBeside).
    TransferRecorder(TransferEngine &engine, const QString &recordFile, QObject *parent = nullptr);
    ~TransferRecorder() override;

    // Follows batch (queued just now) until it ends with nothing failed or cancelled.
    void follow(TransferBatchId batch, const SiteLogin &login, const QString &localRoot, const QString &remoteRoot);

private:
    struct Site;
    void jobFinished(TransferJobId id);
    void batchFinished(const TransferBatchSummary &summary);

    TransferEngine &m_engine;
    QString m_file;
    QHash<TransferBatchId, std::shared_ptr<Site>> m_batches;
};
