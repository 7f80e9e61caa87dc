#pragma once

#include "core/transfer/TransferJob.h"
#include "core/transfer/TransferSite.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class HostTrust;
class TransferActivity;

// The queue of transfers, run off the caller's thread: per site up to its number of
// connections at once, each connection a worker of its own that logs in when first needed
// and stays logged in while there is work. Jobs are kept until cleared, so the transfers
// panel can show what was queued, what runs, what finished and what failed (with why).
//
// Every call and every signal belongs to the thread the engine lives on. Questions that
// come up while logging in (an unknown host, a key's passphrase, a missing password) are
// asked on that thread too, one site login at a time.
class TransferEngine : public QObject
{
    Q_OBJECT

public:
    // trust: asked about servers not seen before; null trusts none. Not owned.
    explicit TransferEngine(HostTrust *trust = nullptr, QObject *parent = nullptr);
    // Cancels everything and waits until each worker has cleaned up after its job.
    ~TransferEngine() override;

    // The program's record of running transfers: while jobs are queued or running the engine
    // holds one Background scope there, and its cancelAll() cancels them all. Not owned; it
    // outlives the engine.
    void countIn(TransferActivity &activity);

    // Asked when a site has no password; nullopt (or none set) fails the login. refused is
    // told when the answer did not log in.
    void setPasswordSource(std::function<std::optional<QString>(const SiteLogin &)> source,
                           std::function<void(const SiteLogin &)> refused = {});

    // Files and folders (recursively, less what the site's exclusion list names) into the
    // remote folder (absolute), each under its own name. digest: each file's SHA-256 is read
    // while it is sent (for a sync record).
    TransferBatchId upload(const TransferSite &site, const QStringList &localPaths, const QString &remoteFolder,
                           bool digest = false);
    // Remote files and folders (remotePath, folder, and size and modified where the listing
    // said) into the local folder, each under its own name.
    TransferBatchId download(const TransferSite &site, const QList<TransferItem> &remoteItems, const QString &localFolder);
    // The general form: each item names both ends itself. Upload, Download and Delete take
    // folders; MakeFolder and Delete use remotePath only.
    TransferBatchId enqueue(const TransferSite &site, TransferKind kind, const QList<TransferItem> &items);
    TransferBatchId makeFolder(const TransferSite &site, const QString &remotePath);
    TransferBatchId rename(const TransferSite &site, const QString &remotePath, const QString &newRemotePath);

    // Sessions already logged in to the site (a compare's, done with its listing): the site's
    // next jobs run on them before any new login is made. The engine owns them from now on.
    void handOver(const TransferSite &site, std::vector<std::unique_ptr<RemoteSession>> sessions);

    // A queued job is dropped, a running one stopped; so is everything a folder job added.
    void cancel(TransferJobId id);
    void cancelAll();
    // A failed or cancelled job goes back into the queue.
    void retry(TransferJobId id);
    void retryFailed();
    // Forgets finished and cancelled jobs; failed ones stay until retried.
    void clearFinished();

    // The jobs in the order they were queued; rows count from 0.
    int jobCount() const;
    TransferJobId jobIdAt(int row) const;
    // -1 when the job is not (or no longer) listed.
    int rowOf(TransferJobId id) const;
    std::optional<TransferJob> job(TransferJobId id) const;
    // Jobs queued or running.
    int unfinishedCount() const;
    // Listed jobs in one state.
    int count(TransferState state) const;

signals:
    // count new jobs with the ids first, first + 1, ...; they are the last rows.
    void jobsAdded(TransferJobId first, int count);
    // Its state, bytes, speed or reason changed (bytes at most about ten times a second).
    void jobChanged(TransferJobId id);
    // It finished, failed or was cancelled; for a finished upload or download the file is
    // whole on the other side, and serverStamp says what the server holds.
    void jobFinished(TransferJobId id);
    // Rows went (Clear Finished): the list is to be read again.
    void jobsRemoved();
    // Every job of a batch is over (again, after a retry).
    void batchFinished(const TransferBatchSummary &summary);
    void unfinishedCountChanged(int count);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
