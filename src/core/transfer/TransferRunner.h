#pragma once

#include "core/transfer/ExclusionList.h"
#include "core/transfer/TransferJob.h"
#include "core/transfer/TransferSite.h"

#include <QList>

class RemoteSession;

// What a running job needs from the queue it came from.
class TransferContext
{
public:
    virtual ~TransferContext() = default;
    // The user cancelled the job (or everything).
    virtual bool cancelRequested() const = 0;
    virtual void progressed(qint64 done, qint64 total) = 0;
    // A folder's contents, as jobs of the same kind and batch after it.
    virtual void addChildren(const QList<TransferItem> &items) = 0;
    // A temporary upload that could not be removed yet, for the next connection to remove.
    virtual void leftBehind(const QString &remotePath) = 0;
};

struct TransferOutcome
{
    bool ok = false;
    QString reason;
    RemoteStamp serverStamp;
    QByteArray sha256;
    // An upload with a digest: the local file before it was read (see TransferJob).
    qint64 localSize = -1;
    qint64 localModifiedMs = -1;
};

// Carries out one job over one logged-in connection. A job that fails or is cancelled
// leaves nothing half-written on either side: uploads go to a temporary name and downloads
// to a temporary file, and both are removed on the way out.
class TransferRunner
{
public:
    TransferRunner(RemoteSession &session, const ExclusionList &exclusions, TransferMode mode, TransferContext &context);

    // rootLength: the length of the path of the folder the batch named, for the paths the
    // exclusion list matches against (-1 when the job is that folder or a single file).
    TransferOutcome run(const TransferJob &job, int rootLength);

private:
    TransferOutcome upload(const TransferJob &job);
    TransferOutcome download(const TransferJob &job);
    TransferOutcome uploadFolder(const TransferJob &job, int rootLength);
    TransferOutcome downloadFolder(const TransferJob &job, int rootLength);
    TransferOutcome removeTree(const QString &path, int depth);
    // Makes the remote folder unless it is there already.
    bool ensureRemoteFolder(const QString &path, QString *reason);
    TransferOutcome failure(const QString &reason) const;

    RemoteSession &m_session;
    const ExclusionList &m_exclusions;
    TransferMode m_mode;
    TransferContext &m_context;
};
