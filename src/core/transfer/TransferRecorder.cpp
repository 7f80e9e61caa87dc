#include "core/transfer/TransferRecorder.h"

#include "core/common/Logging.h"
#include "core/transfer/SiteScan.h"
#include "core/transfer/SiteSync.h"
#include "core/transfer/SyncRecord.h"
#include "core/transfer/TransferEngine.h"

#include <QDateTime>

namespace {

QString relativeTo(const QString &root, const QString &path)
{
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    return path.startsWith(prefix) ? path.mid(prefix.size()) : QString();
}

// A file changed this close to its batch being queued may have been sent as it was before
// or after the change (file times can be as coarse as two seconds).
constexpr qint64 kUnchangedMarginMs = 2000;

} // namespace

struct TransferRecorder::Site
{
    Site(const QString &file, const SiteLogin &login, const QString &local, const QString &remote)
        : record(file, SyncRecord::siteKey(SiteList::protocolName(login.details.protocol), login.url, login.details.port,
                                           login.user, remote, local))
        , sync(record, local, remote, [](const QString &, bool) { return false; })
        , localRoot(local)
        , remoteRoot(remote)
    {
    }
    SyncRecord record;
    SiteSync sync;
    QString localRoot;
    QString remoteRoot;
    qint64 queuedAtMs = QDateTime::currentMSecsSinceEpoch();
};

TransferRecorder::TransferRecorder(TransferEngine &engine, const QString &recordFile, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
    , m_file(recordFile)
{
    connect(&m_engine, &TransferEngine::jobFinished, this, &TransferRecorder::jobFinished);
    connect(&m_engine, &TransferEngine::batchFinished, this, &TransferRecorder::batchFinished);
}

TransferRecorder::~TransferRecorder() = default;

void TransferRecorder::follow(TransferBatchId batch, const SiteLogin &login, const QString &localRoot,
                              const QString &remoteRoot)
{
    if (localRoot.isEmpty() || remoteRoot.isEmpty())
        return;
    m_batches.insert(batch, std::make_shared<Site>(m_file, login, localRoot, remoteRoot));
}

void TransferRecorder::jobFinished(TransferJobId id)
{
    const std::optional<TransferJob> job = m_engine.job(id);
    if (!job || job->folder || job->state != TransferState::Finished
        || (job->kind != TransferKind::Upload && job->kind != TransferKind::Download))
        return;
    const std::shared_ptr<Site> site = m_batches.value(job->batch);
    if (!site)
        return;
    // Only a file that lies at the same place on both sides is the site's file.
    const QString path = relativeTo(site->localRoot, job->localPath);
    if (path.isEmpty() || path != relativeTo(site->remoteRoot, job->remotePath))
        return;
    if (job->kind == TransferKind::Download) {
        if (!site->sync.recordDownload(path, job->serverStamp, job->sha256))
            qCInfo(lcFtp) << "the download of" << path << "was not recorded:" << site->sync.error();
        return;
    }
    // What was sent is known only of a file left alone since before its batch was queued.
    const std::optional<LocalFileStamp> now = SiteScan::localStamp(job->localPath, path);
    if (!now || now->modifiedMs >= site->queuedAtMs - kUnchangedMarginMs) {
        qCInfo(lcFtp) << path << "may have changed while it went up: not recorded";
        return;
    }
    const QByteArray sha = job->sha256.isEmpty() ? SyncCompare::fileSha256(job->localPath) : job->sha256;
    if (!site->sync.recordUpload(PendingUpload{*now, sha}, job->serverStamp))
        qCInfo(lcFtp) << "the upload of" << path << "was not recorded:" << site->sync.error();
}

void TransferRecorder::batchFinished(const TransferBatchSummary &summary)
{
    // A batch with failed or cancelled jobs may be retried.
    if (summary.failed == 0 && summary.cancelled == 0)
        m_batches.remove(summary.batch);
}
