/*
 * Checks which of a list of paths are folders, using several threads that each open their own
 * connection. The threads draw indexes from one shared counter and write each answer to the slot
 * of the same index, so results keep the order of the paths.
 */
#include "core/ftp/FolderProbe.h"

#include "core/common/Logging.h"
#include "core/ftp/FtpClient.h"

FolderProbe::FolderProbe(Connect connect, QStringList paths, int helpers)
    : m_connect(std::move(connect))
    , m_paths(std::move(paths))
    , m_helpers(qMax(1, helpers))
    , m_results(std::make_unique<std::atomic<signed char>[]>(size_t(m_paths.size())))
{
    for (qsizetype i = 0; i < m_paths.size(); ++i)
        m_results[size_t(i)] = Undecided;
}

FolderProbe::~FolderProbe()
{
    // Stops the helpers from taking further paths, so the joins wait only for work already under
    // way.
    cancel();
    for (std::thread &t : m_threads)
        t.join();
}

void FolderProbe::start()
{
    // No more threads than paths: 4 helpers for 2 paths start 2, and an empty list starts none.
    const int n = int(qMin<qsizetype>(m_helpers, m_paths.size()));
    // Set before any thread starts, because each one subtracts itself when it ends.
    m_running = n;
    for (int i = 0; i < n; ++i)
        m_threads.emplace_back([this] { run(); });
}

void FolderProbe::run()
{
    FtpClient client;
    const bool up = !m_cancelled && m_connect(client);
    if (!up)
        qCWarning(lcFtp) << "a helper connection for folder checks failed:" << client.lastError();
    for (int i = m_next++; up && i < int(m_paths.size()) && !m_cancelled; i = m_next++) {
        m_results[size_t(i)] = client.isDirectory(m_paths.at(i)) ? Folder : NotFolder;
        ++m_done;
        // A helper whose connection went stops; the others (or the caller) take the rest.
        if (!client.isConnected())
            break;
    }
    client.close();
    --m_running;
}

int FolderProbe::done() const
{
    return m_done;
}

bool FolderProbe::finished() const
{
    return m_running == 0;
}

void FolderProbe::cancel()
{
    m_cancelled = true;
}

// Paths not checked yet, or skipped after a cancel, read Undecided.
QList<FolderProbe::Result> FolderProbe::results() const
{
    QList<Result> out;
    out.reserve(m_paths.size());
    for (qsizetype i = 0; i < m_paths.size(); ++i)
        out.append(Result(m_results[size_t(i)].load()));
    return out;
}
