#pragma once

#include <QList>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class FtpClient;

// Finds out which of many paths are folders, on connections of its own beside the
// caller's, several at a time: a listing whose entries say nothing of their kind costs
// one round trip per entry, and in parallel only a fraction of the wait. Each helper takes
// the next path in order, so the first entries are decided first. A helper that cannot log
// in leaves its paths undecided for the caller to try on its own connection.
class FolderProbe
{
public:
    // Configures a fresh client for the site and logs it in; called on a helper's thread.
    using Connect = std::function<bool(FtpClient &)>;
    enum Result : signed char { Undecided = -1, NotFolder = 0, Folder = 1 };

    FolderProbe(Connect connect, QStringList paths, int helpers);
    // Cancels what is left and waits for the helpers.
    ~FolderProbe();
    FolderProbe(const FolderProbe &) = delete;
    FolderProbe &operator=(const FolderProbe &) = delete;

    void start();
    // Paths decided (or given up) so far.
    int done() const;
    bool finished() const;
    // The helpers stop after the path each is asking about.
    void cancel();
    // Per path, in the order given; call once finished().
    QList<Result> results() const;

private:
    void run();

    Connect m_connect;
    QStringList m_paths;
    int m_helpers;
    std::unique_ptr<std::atomic<signed char>[]> m_results;
    std::atomic<int> m_next{0};
    std::atomic<int> m_done{0};
    std::atomic<int> m_running{0};
    std::atomic<bool> m_cancelled{false};
    std::vector<std::thread> m_threads;
};
