/*
 * Queues file transfers per site and runs them on worker threads, each with its own connection. A
 * request becomes a batch of jobs that join their site's pending queue; a worker takes one, makes
 * sure it is connected, runs it with the lock released, then settles it, which updates the counts
 * and may close the batch. Folder jobs add their contents as further jobs of the same batch while
 * they run. One mutex guards the queues, jobs and counters. Job and batch signals are posted to
 * the engine's thread, and questions to the user go there too while the worker waits.
 */
#include "core/transfer/TransferEngine.h"

#include "core/common/Logging.h"
#include "core/common/TransferActivity.h"
#include "core/ftp/HostTrust.h"
#include "core/ftp/RemotePath.h"
#include "core/transfer/ExclusionList.h"
#include "core/transfer/TransferRunner.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QMetaObject>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <list>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace {

const QString kCancelled = QStringLiteral("Cancelled.");

// A worker with nothing to do keeps its connection this long for the next batch.
constexpr auto kIdleLinger = std::chrono::seconds(10);
// A connection unused for longer is asked whether it still answers before a job.
constexpr qint64 kTrustIdleMs = 5000;
// Limits a running job to about ten change signals a second, however often its runner reports.
constexpr qint64 kProgressEveryMs = 100;

// Requests with the same protocol, address, port and user share one queue, and so one connection
// limit. Password, mode and exclusions are left out of the key, so changing them updates the
// existing queue instead of starting a second one.
QString siteKey(const TransferSite &site)
{
    return QStringLiteral("%1|%2|%3|%4")
        .arg(int(site.login.details.protocol))
        .arg(site.login.url)
        .arg(site.login.details.port)
        .arg(site.login.user);
}

} // namespace

// Functions marked as running under the lock expect the caller to hold the mutex and must not take
// it again, since std::mutex is not recursive. The others take it themselves and must be called
// without it.
struct TransferEngine::Private
{
    // Held by shared_ptr from the site table, the jobs and the workers, so it stays alive as long
    // as one of them needs it.
    struct SiteQueue
    {
        TransferSite site;
        ExclusionList exclusions;
        // May hold ids whose job was cancelled or cleared in the meantime, and the same id twice
        // after a retry; the worker skips whatever is no longer queued when it comes up.
        std::deque<TransferJobId> pending;
        int workers = 0;
        // Workers running a job now; workers minus busy is the number free to take one, which
        // decides whether another thread is started.
        int busy = 0;
        // Temporary uploads a broken connection could not remove.
        QStringList leftovers;
        // One login at a time per site, so a question about the host is asked once.
        std::mutex loginMutex;
        // Logged-in sessions handed over by a caller (a compare's), taken before logging in anew.
        std::vector<std::unique_ptr<RemoteSession>> handedOver;
    };

    struct Entry
    {
        TransferJob job;
        std::shared_ptr<SiteQueue> site;
        // The folder job that added this one, or 0 for a job the batch was created with;
        // cancelling a folder follows these links upwards.
        TransferJobId parent = 0;
        // Length of the path of the folder the batch started from, passed down unchanged to every
        // level below it: for a download of /srv/site it is 9 for all the jobs found inside. It is
        // -1 for a job listed by the batch itself.
        int rootLength = -1;
        // Set only while the job runs; the worker sees it through cancelRequested(). A queued job
        // is settled at once instead.
        bool cancel = false;
    };

    struct Batch
    {
        TransferKind kind = TransferKind::Upload;
        // Jobs not yet settled. A folder adds its children while it is still open itself, so this
        // cannot reach 0 between listing a folder and running its files.
        int open = 0;
        int finished = 0;
        int failed = 0;
        int cancelled = 0;
    };

    struct Worker
    {
        std::thread thread;
        // Set by the thread under the lock when it leaves its loop; startWorkers() then joins it
        // and drops the entry.
        bool exited = false;
    };

    // Asks the engine's thread on behalf of a worker, which waits for the answer.
    class ThreadTrust : public HostTrust
    {
    public:
        explicit ThreadTrust(Private &d) : m_d(d) {}
        bool trustNewHost(const QString &question) override
        {
            // Without a handler, or when the engine is stopping, the answer is no, so an unknown
            // host is refused.
            return m_d.ask<bool>([this, question] { return m_d.trust && m_d.trust->trustNewHost(question); }, false);
        }
        void refusedChangedHost(const QString &warning) override
        {
            // The returned value carries nothing; asking instead of posting makes the worker wait
            // until the handler has returned.
            m_d.ask<bool>([this, warning] {
                if (m_d.trust)
                    m_d.trust->refusedChangedHost(warning);
                return true;
            }, true);
        }
        std::optional<QString> keyPassphrase(const QString &keyFile) override
        {
            return m_d.ask<std::optional<QString>>(
                [this, keyFile] { return m_d.trust ? m_d.trust->keyPassphrase(keyFile) : std::nullopt; }, std::nullopt);
        }

    private:
        Private &m_d;
    };

    // The queue's side of one running job.
    class JobContext : public TransferContext
    {
    public:
        JobContext(Private &d, TransferJobId id) : m_d(d), m_id(id) { m_clock.start(); }
        bool cancelRequested() const override
        {
            std::lock_guard lock(m_d.mutex);
            // The entry is sure to exist, because clearFinished() removes only jobs that are
            // finished or cancelled, and this one is running.
            return m_d.stopping || m_d.entry(m_id).cancel;
        }
        void progressed(qint64 done, qint64 total) override
        {
            std::lock_guard lock(m_d.mutex);
            TransferJob &job = m_d.entry(m_id).job;
            job.done = done;
            // A negative total means unknown and leaves the size known so far in place.
            if (total >= 0)
                job.total = total;
            const qint64 ms = m_clock.elapsed();
            // Average since the context was made, not the current speed: 3,000,000 bytes after
            // 1,500 ms give 2,000,000 a second. The check avoids dividing by zero in the first
            // millisecond.
            job.bytesPerSecond = ms > 0 ? done * 1000 / ms : 0;
            // The job already holds the new numbers; only the signal is skipped. The first report
            // always gets through, as the timer is not valid yet, and settle() announces the final
            // state.
            if (m_lastPost.isValid() && m_lastPost.elapsed() < kProgressEveryMs)
                return;
            m_lastPost.start();
            m_d.postChanged(m_id);
        }
        void addChildren(const QList<TransferItem> &items) override
        {
            std::lock_guard lock(m_d.mutex);
            const Entry &parent = m_d.entry(m_id);
            // A child of a top-level job takes the length of that job's path, local for an upload
            // and remote otherwise; deeper levels reuse the value they were given.
            const int root = parent.rootLength < 0
                                 ? int((parent.job.kind == TransferKind::Upload ? parent.job.localPath : parent.job.remotePath).size())
                                 : parent.rootLength;
            // Copied because the children take over the digest choice of the folder they came
            // from.
            QList<TransferItem> children = items;
            for (TransferItem &child : children)
                child.digest = parent.job.digest;
            m_d.addJobs(parent.site, parent.job.kind, children, parent.job.batch, m_id, root);
        }
        void leftBehind(const QString &remotePath) override
        {
            std::lock_guard lock(m_d.mutex);
            m_d.entry(m_id).site->leftovers << remotePath;
        }

    private:
        Private &m_d;
        TransferJobId m_id;
        QElapsedTimer m_clock;
        QElapsedTimer m_lastPost;
    };

    TransferEngine *q = nullptr;
    HostTrust *trust = nullptr;
    // On the engine's thread only: held while any job is queued or running.
    TransferActivity *activity = nullptr;
    std::unique_ptr<TransferActivity::Scope> scope;
    std::function<std::optional<QString>(const SiteLogin &)> passwordSource;
    std::function<void(const SiteLogin &)> passwordRefused;

    mutable std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable answered;
    bool stopping = false;
    ThreadTrust threadTrust{*this};

    // Adding entries to an unordered_map does not move the existing ones, and addChildren() relies
    // on it: it passes references into the parent's entry while addJobs() inserts the children.
    std::unordered_map<TransferJobId, Entry> jobs;
    // The listed jobs by row, in rising order of id. Ids are only appended and a retry keeps its
    // place, which lets rowOf() and cancelTree() use a binary search.
    std::vector<TransferJobId> order;
    std::unordered_map<TransferBatchId, Batch> batches;
    QHash<QString, std::shared_ptr<SiteQueue>> sites;
    std::list<Worker> workers;
    // Starts at 1 because 0 stands for no job, both as a parent and as the result of jobIdAt().
    TransferJobId nextJob = 1;
    TransferBatchId nextBatch = 1;
    // Queued and running jobs over all batches: raised by addJobs() and requeue(), lowered by
    // settle().
    int unfinished = 0;
    // Number of listed jobs in each state, indexed by the state's value, so those values must stay
    // within 0 to 4.
    int inState[5] = {};

    // Under the lock: every change of a listed job's state goes through here.
    void setState(TransferJob &job, TransferState state)
    {
        --inState[int(job.state)];
        ++inState[int(state)];
        job.state = state;
    }

    Entry &entry(TransferJobId id) { return jobs.at(id); }

    // Runs the question on the engine's thread and blocks the calling worker until it is answered
    // or the engine stops, in which case the fallback is returned. The caller must not hold the
    // mutex, and must not be the engine's thread, which would then wait for itself.
    template <typename T>
    T ask(std::function<T()> question, T fallback)
    {
        struct Answer
        {
            bool done = false;
            T value{};
        };
        // Shared with the posted call, so the answer still has a place to go if the worker has
        // stopped waiting.
        auto answer = std::make_shared<Answer>();
        QMetaObject::invokeMethod(
            q,
            [this, answer, question] {
                // Asked before the lock is taken: the user may take long, and the other workers
                // need the mutex meanwhile.
                T value = question();
                std::lock_guard lock(mutex);
                answer->value = value;
                answer->done = true;
                answered.notify_all();
            },
            Qt::QueuedConnection);
        std::unique_lock lock(mutex);
        answered.wait(lock, [&] { return answer->done || stopping; });
        return answer->done ? answer->value : fallback;
    }

    // Signals go out on the engine's thread, whichever thread the change happened on.
    void post(std::function<void()> fn) { QMetaObject::invokeMethod(q, std::move(fn), Qt::QueuedConnection); }
    void postChanged(TransferJobId id)
    {
        post([this, id] { emit q->jobChanged(id); });
    }
    void postCount()
    {
        // Read while the caller holds the lock, so each signal carries the count as it was at that
        // change; updateScope() reads the newest one for itself.
        const int count = unfinished;
        post([this, count] {
            updateScope();
            emit q->unfinishedCountChanged(count);
        });
    }

    // On the engine's thread, not under the lock: the scope follows whether work is left.
    void updateScope()
    {
        if (!activity)
            return;
        int left = 0;
        {
            // The lock covers only this read. cancelAll() below takes it again, which would
            // deadlock if it were still held.
            std::lock_guard lock(mutex);
            left = unfinished;
        }
        if (left == 0) {
            scope.reset();
            return;
        }
        if (!scope)
            scope = std::make_unique<TransferActivity::Scope>(*activity, TransferActivity::Kind::Background,
                                                              [this] { q->cancelAll(); });
        // Queued while the program is closing: it goes no further.
        if (activity->stopping())
            q->cancelAll();
    }

    std::shared_ptr<SiteQueue> siteFor(const TransferSite &site)
    {
        const QString key = siteKey(site);
        std::shared_ptr<SiteQueue> &queue = sites[key];
        if (!queue)
            queue = std::make_shared<SiteQueue>();
        // The latest word on the site's settings holds for its next jobs; a password typed
        // during an earlier login stays when the caller knows none.
        const QString known = queue->site.login.password;
        queue->site = site;
        if (queue->site.login.password.isEmpty())
            queue->site.login.password = known;
        // At least one connection and at most ten: 0 becomes 1 and 25 becomes 10. A lower limit
        // stops new workers from starting but does not end those already running.
        queue->site.connections = qBound(1, site.connections, 10);
        queue->exclusions = ExclusionList(site.exclusions);
        return queue;
    }

    // Under the lock. Adds jobs at the end and wakes workers for them.
    TransferJobId addJobs(const std::shared_ptr<SiteQueue> &site, TransferKind kind, const QList<TransferItem> &items,
                          TransferBatchId batch, TransferJobId parent, int rootLength)
    {
        const TransferJobId first = nextJob;
        if (items.isEmpty())
            return first;
        const auto shown = [kind](const TransferItem &i) { return kind == TransferKind::Upload ? i.localPath : i.remotePath; };
        // A folder's jobs are shown from where its batch's are; a batch's own from the folder
        // its jobs share.
        qsizetype shownFrom = 0;
        if (parent) {
            shownFrom = entry(parent).job.shownFrom;
        } else {
            // Starts from the first item's folder and drops one level at a time until every path
            // begins with it. For /a/b/x.txt and /a/c/y.txt, /a/b/ shrinks to /a/, so shownFrom is
            // 3 and the first is shown as b/x.txt. With nothing in common it ends up empty, which
            // every path starts with.
            QString shared = shown(items.first());
            shared.truncate(shared.lastIndexOf(QLatin1Char('/')) + 1);
            for (const TransferItem &item : items)
                while (!shown(item).startsWith(shared))
                    shared.truncate(shared.size() < 2 ? 0 : shared.lastIndexOf(QLatin1Char('/'), shared.size() - 2) + 1);
            shownFrom = shared.size();
        }
        for (const TransferItem &item : items) {
            Entry e;
            e.site = site;
            e.parent = parent;
            e.rootLength = rootLength;
            e.job.id = nextJob++;
            e.job.batch = batch;
            e.job.kind = kind;
            e.job.folder = item.folder;
            e.job.shownFrom = int(shownFrom);
            e.job.localPath = item.localPath;
            e.job.remotePath = item.remotePath;
            e.job.total = item.size;
            e.job.serverStamp.size = kind == TransferKind::Download ? item.size : -1;
            e.job.serverStamp.modified = item.modified;
            e.job.digest = item.digest;
            // Counted directly instead of through setState(), since a new job has no earlier state
            // to take off.
            ++inState[int(TransferState::Queued)];
            order.push_back(e.job.id);
            site->pending.push_back(e.job.id);
            jobs.emplace(e.job.id, std::move(e));
        }
        batches[batch].open += int(items.size());
        unfinished += int(items.size());
        const int count = int(items.size());
        post([this, first, count] { emit q->jobsAdded(first, count); });
        postCount();
        startWorkers(site);
        return first;
    }

    // Creates a batch with its jobs and returns its id. The signals are only posted, so a caller
    // on the engine's thread has the id before the first of them arrives.
    TransferBatchId newBatch(const TransferSite &site, TransferKind kind, const QList<TransferItem> &items,
                             const QString &target = QString())
    {
        std::lock_guard lock(mutex);
        const TransferBatchId batch = nextBatch++;
        batches[batch].kind = kind;
        const std::shared_ptr<SiteQueue> queue = siteFor(site);
        const TransferJobId first = nextJob;
        addJobs(queue, kind, items, batch, 0, -1);
        // Workers have been started already, but none can take the job before the lock is
        // released, so the target is in place in time. It goes to the first job only and needs at
        // least one item.
        if (!target.isEmpty())
            jobs.at(first).job.targetPath = target;
        // With no job there is no settle() to close the batch, so its end is announced here.
        if (items.isEmpty())
            post([this, batch, kind] { emit q->batchFinished(TransferBatchSummary{batch, kind, 0, 0, 0}); });
        return batch;
    }

    // Under the lock.
    void startWorkers(const std::shared_ptr<SiteQueue> &site)
    {
        // Threads that ended after lingering are joined here, as a finished thread must be before
        // its entry can be destroyed.
        for (auto it = workers.begin(); it != workers.end();) {
            if (it->exited) {
                it->thread.join();
                it = workers.erase(it);
            } else {
                ++it;
            }
        }
        // Starts threads only for jobs the free workers cannot cover: with 2 workers, 1 of them
        // busy, and 2 jobs pending, one is added, if the limit allows. A new thread counts as free
        // at once, so the loop does not start too many.
        while (!stopping && site->workers < site->site.connections
               && qsizetype(site->workers - site->busy) < qsizetype(site->pending.size())) {
            ++site->workers;
            workers.emplace_back();
            Worker &w = workers.back();
            // The reference to w stays valid because a std::list does not move its elements when
            // others are added or erased.
            w.thread = std::thread([this, site, &w] { work(site, w); });
        }
        // All sites share this condition, so every idle worker wakes; those whose own queue is
        // still empty go on waiting.
        wake.notify_all();
    }

    // A folder that was transferred is left out of the batch's numbers, as its files are counted
    // on their own. One that failed or was cancelled does count, or its missing contents would go
    // unnoticed.
    static bool counts(const TransferJob &job)
    {
        const bool expands = job.folder && (job.kind == TransferKind::Upload || job.kind == TransferKind::Download);
        return !expands || job.state != TransferState::Finished;
    }

    // Under the lock: a job reached its end.
    void settle(Entry &e, TransferState state, const QString &reason)
    {
        setState(e.job, state);
        e.job.reason = reason;
        e.job.bytesPerSecond = 0;
        Batch &b = batches[e.job.batch];
        --b.open;
        --unfinished;
        if (counts(e.job)) {
            if (state == TransferState::Finished)
                ++b.finished;
            else if (state == TransferState::Failed)
                ++b.failed;
            else
                ++b.cancelled;
        }
        const TransferJobId id = e.job.id;
        // Posted before batchFinished below, and posted calls arrive in order, so a listener has
        // heard of a batch's last job before the batch is reported over.
        post([this, id] {
            emit q->jobChanged(id);
            emit q->jobFinished(id);
        });
        postCount();
        if (b.open == 0) {
            const TransferBatchSummary summary{e.job.batch, b.kind, b.finished, b.failed, b.cancelled};
            post([this, summary] { emit q->batchFinished(summary); });
        }
    }

    // Under the lock: marks the job and whatever it added as cancelled.
    void cancelTree(TransferJobId id)
    {
        // Climbs the parent links until it meets the given job, the top, or a job already removed
        // from the list.
        auto isUnder = [this, id](TransferJobId j) {
            for (int depth = 0; j != 0 && depth < 1000; ++depth) {
                if (j == id)
                    return true;
                const auto it = jobs.find(j);
                if (it == jobs.end())
                    return false;
                j = it->second.parent;
            }
            return false;
        };
        // Children always get higher ids than the folder that added them, so nothing before this
        // job can belong to it.
        const auto from = std::lower_bound(order.begin(), order.end(), id);
        for (auto it = from; it != order.end(); ++it) {
            if (isUnder(*it))
                cancelOne(jobs.at(*it));
        }
    }

    void cancelOne(Entry &e)
    {
        if (e.job.state == TransferState::Queued)
            settle(e, TransferState::Cancelled, kCancelled);
        else if (e.job.state == TransferState::Running)
            e.cancel = true;
    }

    // Under the lock.
    void requeue(Entry &e)
    {
        // Jobs that are queued, running or finished are left alone, so retrying twice does not
        // queue a job a second time.
        if (e.job.state != TransferState::Failed && e.job.state != TransferState::Cancelled)
            return;
        Batch &b = batches[e.job.batch];
        // Takes the old result out of the batch again, and must come before setState(), which
        // overwrites the state it depends on. The batch is open once more and will report its end
        // again.
        if (counts(e.job)) {
            if (e.job.state == TransferState::Failed)
                --b.failed;
            else
                --b.cancelled;
        }
        ++b.open;
        ++unfinished;
        setState(e.job, TransferState::Queued);
        e.job.reason.clear();
        e.job.done = 0;
        e.cancel = false;
        e.site->pending.push_back(e.job.id);
        postChanged(e.job.id);
        postCount();
        startWorkers(e.site);
    }

    // One worker: one connection to the site, one job after another.
    void work(std::shared_ptr<SiteQueue> site, Worker &self)
    {
        std::unique_ptr<RemoteSession> session;
        bool checkFirst = true;
        QElapsedTimer sinceUse;
        std::unique_lock lock(mutex);
        while (!stopping) {
            if (site->pending.empty()) {
                // The predicate looks at this site's queue only. If ten seconds pass without work
                // the thread ends and its connection goes with it.
                if (!wake.wait_for(lock, kIdleLinger, [&] { return stopping || !site->pending.empty(); }))
                    break;
                continue;
            }
            const TransferJobId id = site->pending.front();
            site->pending.pop_front();
            const auto it = jobs.find(id);
            // Covers ids left over in the queue. A job cancelled while queued and then retried is
            // listed twice: the first id starts it, and the second is skipped unless the job is
            // queued again by then.
            if (it == jobs.end() || it->second.job.state != TransferState::Queued)
                continue;
            Entry &e = it->second;
            setState(e.job, TransferState::Running);
            e.job.done = 0;
            ++site->busy;
            // Job and settings are copied so the transfer can run without the lock; settings
            // changed meanwhile apply from the next job on.
            const TransferJob job = e.job;
            const int rootLength = e.rootLength;
            const ExclusionList exclusions = site->exclusions;
            const TransferMode mode = site->site.mode;
            postChanged(id);
            lock.unlock();

            JobContext context(*this, id);
            TransferOutcome outcome;
            // A session that served a job without failure within the last five seconds is used as
            // it is. After 7 seconds idle, or after a failure, connect() checks it or logs in
            // again.
            if (checkFirst || !sinceUse.isValid() || sinceUse.elapsed() > kTrustIdleMs || !session)
                outcome.ok = connect(site, session, context, &outcome.reason);
            else
                outcome.ok = true;
            if (outcome.ok) {
                TransferRunner runner(*session, exclusions, mode, context);
                outcome = runner.run(job, rootLength);
            }
            // After a failure the connection may be gone: the next job finds out first.
            checkFirst = !outcome.ok;
            sinceUse.start();
            lock.lock();
            --site->busy;
            Entry &done = jobs.at(id);
            if (outcome.ok) {
                done.job.serverStamp = outcome.serverStamp;
                done.job.sha256 = outcome.sha256;
                done.job.localSize = outcome.localSize;
                done.job.localModifiedMs = outcome.localModifiedMs;
                settle(done, TransferState::Finished, QString());
            } else {
                // A job stopped on request usually ends with some error; it is reported as
                // cancelled, not failed, so retryFailed() does not pick it up.
                const bool cancelled = done.cancel || stopping;
                if (!cancelled)
                    qCWarning(lcFtp) << "transfer of" << job.remotePath << "failed:" << outcome.reason;
                settle(done, cancelled ? TransferState::Cancelled : TransferState::Failed,
                       cancelled ? kCancelled : outcome.reason);
            }
        }
        --site->workers;
        // The lock was declared after the session, so on return it is released first and the
        // connection is closed without holding up the others.
        self.exited = true;
    }

    // Logged in and answering, with whatever a broken connection left removed.
    bool connect(const std::shared_ptr<SiteQueue> &site, std::unique_ptr<RemoteSession> &session, JobContext &context,
                 QString *reason)
    {
        // Taken before the main mutex, never while holding it. Other workers of the site wait here
        // during a login, and then find the password it may have stored.
        std::lock_guard login(site->loginMutex);
        // Checked after the wait for the other login, during which the job may have been
        // cancelled.
        if (context.cancelRequested()) {
            *reason = kCancelled;
            return false;
        }
        if (!session) {
            std::lock_guard lock(mutex);
            if (!site->handedOver.empty()) {
                session = std::move(site->handedOver.back());
                site->handedOver.pop_back();
                // Its questions now come to this worker's side, as a new session's would.
                session->client().setHostTrust(&threadTrust);
            }
        }
        if (!session) {
            SiteLogin known;
            {
                std::lock_guard lock(mutex);
                known = site->site.login;
            }
            session = std::make_unique<RemoteSession>(known, &threadTrust);
        }
        // Without anyone to ask, a failed login keeps its own reason.
        if (passwordSource) {
            // Reads the login afresh for each question, and releases the lock before ask() takes
            // it.
            const auto loginOf = [this, site] {
                std::lock_guard lock(mutex);
                return site->site.login;
            };
            session->setPasswordSource(
                [this, loginOf]() -> std::optional<QString> {
                    const SiteLogin login = loginOf();
                    return ask<std::optional<QString>>(
                        [this, login] { return passwordSource ? passwordSource(login) : std::nullopt; }, std::nullopt);
                },
                [this, loginOf] {
                    const SiteLogin login = loginOf();
                    post([this, login] {
                        if (passwordRefused)
                            passwordRefused(login);
                    });
                });
        }
        if (!session->ensureConnected()) {
            *reason = session->lastError();
            // The next job then starts from a handed-over or new session instead of the broken
            // one.
            session.reset();
            return false;
        }
        QStringList leftovers;
        {
            std::lock_guard lock(mutex);
            // A password the user typed serves the site's other connections too.
            if (site->site.login.password.isEmpty())
                site->site.login.password = session->login().password;
            // Taken out of the queue in one step, so no other worker tries the same files, and the
            // slow deletions run without the lock.
            leftovers.swap(site->leftovers);
        }
        for (const QString &path : std::as_const(leftovers)) {
            // A failed deletion matters only if the file is still there, so one that has already
            // gone causes no warning.
            if (!session->client().deleteFile(path) && session->client().stat(path))
                qCWarning(lcFtp) << "could not remove the temporary upload" << path;
        }
        return true;
    }
};

TransferEngine::TransferEngine(HostTrust *trust, QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
    d->q = this;
    d->trust = trust;
}

TransferEngine::~TransferEngine()
{
    // Dropped first, so its callback can no longer reach cancelAll() while the engine is being
    // taken down.
    d->scope.reset();
    {
        std::lock_guard lock(d->mutex);
        d->stopping = true;
        for (auto &[id, e] : d->jobs) {
            if (e.job.state == TransferState::Running)
                e.cancel = true;
        }
        d->wake.notify_all();
        // Workers waiting for an answer must be released, since this thread is about to join them
        // and will not handle their questions any more.
        d->answered.notify_all();
    }
    // Each worker stops its job and cleans up after it before it ends.
    for (Private::Worker &w : d->workers)
        w.thread.join();
}

void TransferEngine::countIn(TransferActivity &activity)
{
    // The old scope belongs to the previous activity; updateScope() takes a new one if work is
    // left.
    d->scope.reset();
    d->activity = &activity;
    d->updateScope();
}

// Call this before queueing the jobs, so their workers find the sessions when they first connect.
// Empty ones and those above the site's connection limit are not kept, and are destroyed on
// return.
void TransferEngine::handOver(const TransferSite &site, std::vector<std::unique_ptr<RemoteSession>> sessions)
{
    std::lock_guard lock(d->mutex);
    const auto queue = d->siteFor(site);
    for (auto &session : sessions) {
        if (session && int(queue->handedOver.size()) < queue->site.connections)
            queue->handedOver.push_back(std::move(session));
    }
}

void TransferEngine::setPasswordSource(std::function<std::optional<QString>(const SiteLogin &)> source,
                                       std::function<void(const SiteLogin &)> refused)
{
    d->passwordSource = std::move(source);
    d->passwordRefused = std::move(refused);
}

TransferBatchId TransferEngine::upload(const TransferSite &site, const QStringList &localPaths, const QString &remoteFolder,
                                      bool digest)
{
    QList<TransferItem> items;
    for (const QString &path : localPaths) {
        const QFileInfo info(path);
        TransferItem item;
        item.localPath = info.absoluteFilePath();
        item.remotePath = remotePath(remoteFolder, info.fileName());
        item.folder = info.isDir();
        // A folder has no size of its own, so -1 marks it as unknown.
        item.size = item.folder ? -1 : info.size();
        item.digest = digest;
        items << item;
    }
    return enqueue(site, TransferKind::Upload, items);
}

TransferBatchId TransferEngine::download(const TransferSite &site, const QList<TransferItem> &remoteItems,
                                         const QString &localFolder)
{
    QList<TransferItem> items = remoteItems;
    for (TransferItem &item : items) {
        // The part after the last slash: /pub/docs/a.txt gives a.txt. Without a slash the search
        // returns -1 and the whole path is the name.
        const QString name = item.remotePath.mid(item.remotePath.lastIndexOf(QLatin1Char('/')) + 1);
        item.localPath = QFileInfo(localFolder + QLatin1Char('/') + name).absoluteFilePath();
    }
    return enqueue(site, TransferKind::Download, items);
}

TransferBatchId TransferEngine::enqueue(const TransferSite &site, TransferKind kind, const QList<TransferItem> &items)
{
    const TransferBatchId batch = d->newBatch(site, kind, items);
    // Done at once instead of waiting for the posted count, so the activity knows of the work
    // before the caller goes on. Needs the engine's thread.
    d->updateScope();
    return batch;
}

TransferBatchId TransferEngine::makeFolder(const TransferSite &site, const QString &remotePath)
{
    TransferItem item;
    item.remotePath = remotePath;
    const TransferBatchId batch = d->newBatch(site, TransferKind::MakeFolder, {item});
    d->updateScope();
    return batch;
}

TransferBatchId TransferEngine::rename(const TransferSite &site, const QString &remotePath, const QString &newRemotePath)
{
    TransferItem item;
    item.remotePath = remotePath;
    const TransferBatchId batch = d->newBatch(site, TransferKind::Rename, {item}, newRemotePath);
    d->updateScope();
    return batch;
}

void TransferEngine::cancel(TransferJobId id)
{
    std::lock_guard lock(d->mutex);
    if (d->jobs.count(id))
        d->cancelTree(id);
}

void TransferEngine::cancelAll()
{
    std::lock_guard lock(d->mutex);
    // Goes through every listed job, so no parent links need to be followed.
    for (const TransferJobId id : d->order)
        d->cancelOne(d->jobs.at(id));
}

void TransferEngine::retry(TransferJobId id)
{
    {
        std::lock_guard lock(d->mutex);
        const auto it = d->jobs.find(id);
        if (it != d->jobs.end())
            d->requeue(it->second);
    }
    d->updateScope();
}

void TransferEngine::retryFailed()
{
    {
        std::lock_guard lock(d->mutex);
        for (const TransferJobId id : d->order) {
            Private::Entry &e = d->jobs.at(id);
            if (e.job.state == TransferState::Failed)
                d->requeue(e);
        }
    }
    d->updateScope();
}

void TransferEngine::clearFinished()
{
    {
        std::lock_guard lock(d->mutex);
        std::vector<TransferJobId> kept;
        kept.reserve(d->order.size());
        for (const TransferJobId id : d->order) {
            const auto it = d->jobs.find(id);
            const TransferState state = it->second.job.state;
            // Failed jobs stay listed so they can still be retried.
            if (state == TransferState::Finished || state == TransferState::Cancelled) {
                --d->inState[int(state)];
                d->jobs.erase(it);
            } else {
                kept.push_back(id);
            }
        }
        d->order.swap(kept);
    }
    // Emitted directly and after the lock is released, because a listener is likely to call
    // jobCount() or jobIdAt(), which take it.
    emit jobsRemoved();
}

int TransferEngine::jobCount() const
{
    std::lock_guard lock(d->mutex);
    return int(d->order.size());
}

TransferJobId TransferEngine::jobIdAt(int row) const
{
    std::lock_guard lock(d->mutex);
    return row >= 0 && row < int(d->order.size()) ? d->order[size_t(row)] : 0;
}

int TransferEngine::rowOf(TransferJobId id) const
{
    std::lock_guard lock(d->mutex);
    const auto it = std::lower_bound(d->order.begin(), d->order.end(), id);
    // The binary search gives the first id not below the one asked for, so a removed job yields
    // its successor and has to be told apart here.
    return it != d->order.end() && *it == id ? int(it - d->order.begin()) : -1;
}

std::optional<TransferJob> TransferEngine::job(TransferJobId id) const
{
    std::lock_guard lock(d->mutex);
    const auto it = d->jobs.find(id);
    if (it == d->jobs.end())
        return std::nullopt;
    // A copy, so the caller can read it without the lock while a worker goes on changing the
    // original.
    return it->second.job;
}

int TransferEngine::unfinishedCount() const
{
    std::lock_guard lock(d->mutex);
    return d->unfinished;
}

int TransferEngine::count(TransferState state) const
{
    std::lock_guard lock(d->mutex);
    return d->inState[int(state)];
}
