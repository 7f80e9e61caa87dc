#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <condition_variable>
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
    struct Entry
    {
        QString file;  // the recovery file
        QString path;  // the page's path ("" when it had none)
        QString title; // the page's caption
        QByteArray text; // UTF-8, "\n" breaks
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
    void save(const QString &key, const QString &path, const QString &title, const QByteArray &text);
    // Queues the removal of the page's copy (saved, or closed on purpose).
    void remove(const QString &key);
    // Waits until everything queued so far is on disk.
    void flush();
    // The reason of the last failed write, "" while all went well.
    QString lastWriteError() const;

    // The pages that sessions no longer running left behind, oldest first.
    QList<Entry> orphans() const;
    // Removes the files of entries taken back (and the lock files of their sessions).
    void discard(const QList<Entry> &entries) const;

    // The file format, for reading an entry back.
    static QByteArray serialize(const QString &path, const QString &title, const QByteArray &text);
    static std::optional<Entry> parse(const QByteArray &bytes);

private:
    struct Job
    {
        bool remove = false;
        QString path;
        QString title;
        QByteArray text;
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
    std::thread m_worker;
};
