/*
 * Hashes a stream with SHA-256 on a worker thread fed through a bounded queue. add() copies bytes
 * in, run() takes the chunks out in order, and result() closes the queue, joins the worker and
 * reads the digest. The mutex guards the queue and the closed flag; once the thread runs, the hash
 * context and the failed flag are the worker's until the join.
 */
#include "core/common/StreamDigest.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <openssl/evp.h>

namespace {

// Enough backlog to ride out a pause of the hashing thread, little enough to stay small.
constexpr qsizetype kMaxBacklog = 32 << 20;

} // namespace

struct StreamDigest::Private
{
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<QByteArray> backlog;
    qsizetype backlogBytes = 0;
    bool closed = false;
    bool failed = false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx{EVP_MD_CTX_new(), &EVP_MD_CTX_free};
    std::thread worker;

    void run()
    {
        for (;;) {
            QByteArray chunk;
            {
                std::unique_lock lock(mutex);
                // Closing alone does not end the loop: chunks still queued are hashed first.
                changed.wait(lock, [this] { return closed || !backlog.empty(); });
                if (backlog.empty())
                    return;
                chunk = std::move(backlog.front());
                backlog.pop_front();
                backlogBytes -= chunk.size();
            }
            // Wakes an add() waiting for room. The hashing below runs without the lock, so more
            // can be queued meanwhile.
            changed.notify_all();
            // After a failure chunks are still taken out, or add() would wait for ever on a full
            // queue.
            if (!failed && EVP_DigestUpdate(ctx.get(), chunk.constData(), size_t(chunk.size())) != 1)
                failed = true;
        }
    }
};

StreamDigest::StreamDigest()
    : d(std::make_unique<Private>())
{
    d->failed = !d->ctx || EVP_DigestInit_ex(d->ctx.get(), EVP_sha256(), nullptr) != 1;
    d->worker = std::thread([this] { d->run(); });
}

StreamDigest::~StreamDigest()
{
    {
        std::lock_guard lock(d->mutex);
        d->backlog.clear();
        d->closed = true;
    }
    d->changed.notify_all();
    if (d->worker.joinable())
        d->worker.join();
}

void StreamDigest::add(const char *data, qint64 size)
{
    if (size <= 0)
        return;
    QByteArray chunk(data, qsizetype(size));
    std::unique_lock lock(d->mutex);
    // The limit is tested before the new chunk is counted: with 31 MiB queued a 4 MiB chunk goes
    // in at once, making 35, and the next add() waits.
    d->changed.wait(lock, [this] { return d->closed || d->backlogBytes < kMaxBacklog; });
    if (d->closed)
        return;
    d->backlogBytes += chunk.size();
    d->backlog.push_back(std::move(chunk));
    lock.unlock();
    d->changed.notify_all();
}

QByteArray StreamDigest::result()
{
    {
        std::lock_guard lock(d->mutex);
        d->closed = true;
    }
    d->changed.notify_all();
    if (d->worker.joinable())
        d->worker.join();
    if (d->failed)
        return QByteArray();
    QByteArray out(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(d->ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &length) != 1)
        return QByteArray();
    out.truncate(qsizetype(length));
    return out;
}
