#pragma once

#include "core/files/DocumentFile.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class QLockFile;

// Copies of modified pages kept on disk so that a crash, a kill or a power cut loses
// nothing: one file per page (0600) in a private folder (0700), each written atomically
// on a worker thread, so a save never waits on the disk. Every running program holds a
// lock on its own session; files of a session whose program is gone are orphans, which
// the next start offers back.
class RecoveryStore
{
public:
    // What a copy keeps of its page.
    struct Page
    {
        QString path;  // the page's path ("" when it had none)
        QString title; // the page's caption
        QByteArray text; // UTF-8, "\n" breaks
        // The file as the page last read or wrote it, so a change made meanwhile is seen.
        FileIdentity identity;
        // Where the page's file came from when that is not the local disk (a server), in
        // the words of whoever opened it; "" for a local file.
        QString origin;
    };
    struct Entry : Page
    {
        QString file;  // the recovery file
    };

    // $XDG_STATE_HOME/pelmora/recovery, ~/.local/state when that is not set.
    static QString defaultFolder();

    explicit RecoveryStore(const QString &folder = defaultFolder());
    // Waits for the writes still queued.
    ~RecoveryStore();
    RecoveryStore(const RecoveryStore &) = delete;
    RecoveryStore &operator=(const RecoveryStore &) = delete;

    // False (with the reason) when the folder could not be made private to this user.
    bool isReady() const { return m_ready; }
    QString errorString() const { return m_error; }
    QString folder() const { return m_folder; }

    // A key for one page of this session.
    QString newKey();
    // Queues a copy of the page; returns at once. A later copy of the same page replaces
    // one not yet written.
    void save(const QString &key, const Page &page);
    void save(const QString &key, const QString &path, const QString &title, const QByteArray &text)
    {
        save(key, Page{path, title, text, {}, {}});
    }
    // Queues the removal of the page's copy (saved, or closed on purpose).
    void remove(const QString &key);
    // Waits until everything queued so far is on disk.
    void flush();
    // The reason of the last failed write, "" while all went well.
    QString lastWriteError() const;
    // Called on the worker thread after each round of writes: "" when every copy of the
    // round was written, else the reason one was not.
    void setWriteListener(std::function<void(const QString &error)> listener);

    // The pages that sessions no longer running left behind, oldest first.
    QList<Entry> orphans() const;
    // Removes the files of entries taken back (and the lock files of their sessions).
    void discard(const QList<Entry> &entries) const;
    // Whether a program other than this one keeps copies here now.
    bool otherSessionRunning() const;

    // The file format, for reading an entry back.
    static QByteArray serialize(const Page &page);
    static std::optional<Entry> parse(const QByteArray &bytes);

private:
    struct Job
    {
        bool remove = false;
        Page page;
    };
    void run();
    bool writeFile(const QString &key, const Job &job, QString *error) const;
    QString pageFile(const QString &key) const;

    QString m_folder;
    QString m_session;
    bool m_ready = false;
    QString m_error;
    std::unique_ptr<QLockFile> m_lock;
    int m_next = 0;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    QHash<QString, Job> m_pending;
    bool m_busy = false;
    bool m_stop = false;
    QString m_writeError;
    std::function<void(const QString &)> m_listener;
    std::thread m_worker;
};
