/*
 * Keeps recovery copies of pages on disk through one worker thread, and finds the copies left by
 * programs that have ended. save() and remove() put a job per page key into m_pending under
 * m_mutex and wake run(), which takes the whole batch and does the disk work unlocked; flush()
 * waits on m_idle until nothing is queued or in progress. The constructor must get through the
 * folder checks and the session lock before the worker starts; otherwise queueing does nothing.
 * File names tie a page to its session, whose lock file shows whether its program still runs.
 */
#include "core/files/RecoveryStore.h"

#include "core/common/Logging.h"
#include "core/common/ReplacementFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRandomGenerator>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Version 1 had no identity and no origin line; such copies still come back.
const QByteArray kMagic = "PELMORA-RECOVERY 2\n";
// parse() skips kMagic.size() bytes whichever version it met, so both marks must have the same
// length.
const QByteArray kMagicV1 = "PELMORA-RECOVERY 1\n";
const QString kPageSuffix = QStringLiteral(".page");

QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The session a page file belongs to: its name up to the last '-'.
QString sessionOf(const QString &fileName)
{
    // "812x9f-3.page" loses its suffix here and gives "812x9f" below.
    const QString base = fileName.left(fileName.size() - kPageSuffix.size());
    return base.left(base.lastIndexOf(QLatin1Char('-')));
}

} // namespace

QString RecoveryStore::defaultFolder()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // The base directory rules ignore a relative value.
    if (state.isEmpty() || QDir::isRelativePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/pelmora/recovery");
}

RecoveryStore::RecoveryStore(const QString &folder)
    : m_folder(folder)
{
    // The id holds no '-', which sessionOf() relies on to split it from the page number; the
    // random part tells apart programs that get the same process id.
    m_session = QString::number(::getpid()) + QLatin1Char('x')
        + QString::number(QRandomGenerator::global()->generate64(), 16);
    const QByteArray native = QFile::encodeName(m_folder);
    // Only the parents are made here; the last folder is left to mkdir so that it starts out with
    // mode 0700.
    QDir().mkpath(QFileInfo(m_folder).absolutePath());
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        m_error = errnoText();
        return;
    }
    struct stat st = {};
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        // Another user's folder, or a link to one: the text stays off it.
        m_error = QStringLiteral("%1 is not a folder of this user").arg(m_folder);
        return;
    }
    // A folder that was already there passes mkdir with EEXIST, so its mode may be wider, such as
    // 0755, and is narrowed here.
    if ((st.st_mode & 07777) != 0700 && ::chmod(native.constData(), 0700) != 0) {
        m_error = errnoText();
        return;
    }
    m_lock = std::make_unique<QLockFile>(m_folder + QLatin1Char('/') + m_session + QStringLiteral(".lock"));
    if (!m_lock->tryLock(0)) {
        m_error = QStringLiteral("cannot lock the recovery session");
        return;
    }
    // Every file in the folder is the user's alone, the lock too.
    ::chmod(QFile::encodeName(m_folder + QLatin1Char('/') + m_session + QStringLiteral(".lock")).constData(), 0600);
    m_ready = true;
    // Started last: run() uses the members set up above, and a constructor that returned early
    // leaves no thread to join.
    m_worker = std::thread([this] { run(); });
}

RecoveryStore::~RecoveryStore()
{
    if (m_worker.joinable()) {
        {
            std::lock_guard lock(m_mutex);
            // Set under the mutex so the worker cannot miss it between testing its condition and
            // going to sleep.
            m_stop = true;
        }
        m_wake.notify_all();
        m_worker.join();
    }
}

QString RecoveryStore::newKey()
{
    return m_session + QLatin1Char('-') + QString::number(++m_next);
}

QString RecoveryStore::pageFile(const QString &key) const
{
    return m_folder + QLatin1Char('/') + key + kPageSuffix;
}

void RecoveryStore::save(const QString &key, const Page &page)
{
    if (!m_ready)
        return;
    {
        std::lock_guard lock(m_mutex);
        m_pending.insert(key, Job{false, page});
    }
    m_wake.notify_one();
}

void RecoveryStore::remove(const QString &key)
{
    if (!m_ready)
        return;
    {
        std::lock_guard lock(m_mutex);
        // Replaces a waiting save of the same key, so that copy is never written; a file from an
        // earlier round is still unlinked.
        m_pending.insert(key, Job{true, {}});
    }
    m_wake.notify_one();
}

void RecoveryStore::flush()
{
    std::unique_lock lock(m_mutex);
    // m_pending is emptied before the writing begins, so m_busy has to be tested too. The listener
    // runs while m_busy is set and must not call flush(), which would wait for itself.
    m_idle.wait(lock, [this] { return !m_ready || (m_pending.isEmpty() && !m_busy); });
}

QString RecoveryStore::lastWriteError() const
{
    std::lock_guard lock(m_mutex);
    return m_writeError;
}

void RecoveryStore::setWriteListener(std::function<void(const QString &)> listener)
{
    std::lock_guard lock(m_mutex);
    m_listener = std::move(listener);
}

void RecoveryStore::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_pending.isEmpty(); });
        // Stopping waits for an empty queue, so jobs queued before the destructor ran are still
        // carried out.
        if (m_pending.isEmpty() && m_stop)
            return;
        // Taking the whole queue lets save() and remove() fill a new one while this batch is
        // worked through without the lock.
        const QHash<QString, Job> jobs = std::exchange(m_pending, {});
        m_busy = true;
        lock.unlock();
        QString error;
        bool wrote = false;
        for (auto it = jobs.cbegin(); it != jobs.cend(); ++it) {
            if (it->remove) {
                // ENOENT is no failure: the save may have been replaced before it was written.
                if (::unlink(QFile::encodeName(pageFile(it.key())).constData()) != 0 && errno != ENOENT)
                    error = errnoText();
            } else {
                wrote = true;
                writeFile(it.key(), *it, &error);
            }
        }
        if (!error.isEmpty())
            qCWarning(lcFiles) << "recovery copy in" << m_folder << "failed:" << error;
        lock.lock();
        // A round without errors keeps the reason of an earlier one.
        if (!error.isEmpty())
            m_writeError = error;
        // Copied so that the call can run without the mutex; the listener may then call save() or
        // set another listener.
        const auto listener = m_listener;
        lock.unlock();
        // Told before flush() returns, so whoever waited for the copies sees the outcome too.
        if (listener && (wrote || !error.isEmpty()))
            listener(error);
        lock.lock();
        m_busy = false;
        m_idle.notify_all();
    }
}

bool RecoveryStore::writeFile(const QString &key, const Job &job, QString *error) const
{
    // The text of a page is the user's alone, from the first byte written.
    ReplacementFile out(pageFile(key), ReplacementFile::Durability::Synced);
    const QByteArray bytes = serialize(job.page);
    // A short write counts as a failure and keeps commit() from running.
    if (!out.open(QFileDevice::ReadOwner | QFileDevice::WriteOwner) || out.file()->write(bytes) != bytes.size()
        || !out.commit()) {
        *error = out.errorString();
        return false;
    }
    return true;
}

namespace {

QByteArray identityLine(const FileIdentity &id)
{
    // The single "-" does not split into four parts, so identityFrom() turns it back into a
    // default identity.
    if (!id.exists)
        return "-";
    return QByteArray::number(id.size) + ' ' + QByteArray::number(id.modifiedNs) + ' ' + QByteArray::number(id.device)
        + ' ' + QByteArray::number(id.inode);
}

FileIdentity identityFrom(const QByteArray &line)
{
    FileIdentity id;
    const QList<QByteArray> parts = line.split(' ');
    if (parts.size() != 4)
        return id;
    bool ok[4] = {};
    id.size = parts.at(0).toLongLong(&ok[0]);
    id.modifiedNs = parts.at(1).toLongLong(&ok[1]);
    id.device = parts.at(2).toULongLong(&ok[2]);
    id.inode = parts.at(3).toULongLong(&ok[3]);
    id.exists = ok[0] && ok[1] && ok[2] && ok[3];
    return id.exists ? id : FileIdentity{};
}

} // namespace

QByteArray RecoveryStore::serialize(const Page &page)
{
    // Percent-encoding turns a line break inside a path, title or origin into %0A, so each keeps
    // to one header line. The text goes last and raw, needing no end mark.
    return kMagic + QUrl::toPercentEncoding(page.path) + '\n' + QUrl::toPercentEncoding(page.title) + '\n'
        + identityLine(page.identity) + '\n' + QUrl::toPercentEncoding(page.origin) + '\n' + page.text;
}

std::optional<RecoveryStore::Entry> RecoveryStore::parse(const QByteArray &bytes)
{
    const bool v1 = bytes.startsWith(kMagicV1);
    if (!v1 && !bytes.startsWith(kMagic))
        return std::nullopt;
    // The header lines, then the text as it is.
    QList<QByteArray> lines;
    qsizetype at = kMagic.size();
    // Version 1 has path and title; version 2 adds identity and origin. A file that ends within
    // these lines is rejected.
    for (int i = 0; i < (v1 ? 2 : 4); ++i) {
        const qsizetype end = bytes.indexOf('\n', at);
        if (end < 0)
            return std::nullopt;
        lines.append(bytes.mid(at, end - at));
        at = end + 1;
    }
    Entry e;
    e.path = QUrl::fromPercentEncoding(lines.at(0));
    e.title = QUrl::fromPercentEncoding(lines.at(1));
    if (!v1) {
        e.identity = identityFrom(lines.at(2));
        e.origin = QUrl::fromPercentEncoding(lines.at(3));
    }
    e.text = bytes.mid(at);
    return e;
}

QList<RecoveryStore::Entry> RecoveryStore::orphans() const
{
    QList<Entry> out;
    if (!m_ready)
        return out;
    QDir dir(m_folder);
    const QFileInfoList files =
        dir.entryInfoList({QStringLiteral("*") + kPageSuffix}, QDir::Files | QDir::Hidden, QDir::Time | QDir::Reversed);
    // Remembers the answer per session, so a session with many pages has its lock tried once.
    QHash<QString, bool> gone;
    for (const QFileInfo &info : files) {
        const QString session = sessionOf(info.fileName());
        if (session.isEmpty() || session == m_session)
            continue;
        auto known = gone.find(session);
        if (known == gone.end()) {
            // A lock that can be taken belongs to a program that is no longer running.
            QLockFile lock(dir.filePath(session + QStringLiteral(".lock")));
            const bool dead = lock.tryLock(0);
            if (dead)
                lock.unlock();
            known = gone.insert(session, dead);
        }
        if (!*known)
            continue;
        QFile f(info.filePath());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        if (std::optional<Entry> e = parse(f.readAll())) {
            e->file = info.filePath();
            out.append(*e);
        }
    }
    return out;
}

void RecoveryStore::discard(const QList<Entry> &entries) const
{
    QDir dir(m_folder);
    QStringList sessions;
    for (const Entry &e : entries) {
        QFile::remove(e.file);
        const QString session = sessionOf(QFileInfo(e.file).fileName());
        if (!sessions.contains(session))
            sessions.append(session);
    }
    for (const QString &session : sessions) {
        // A copy cut short by the crash is of no use (".tmp": written by earlier versions).
        const QStringList partial{ReplacementFile::temporaryPattern(session + QStringLiteral("-*") + kPageSuffix),
                                  session + QStringLiteral("-*.tmp")};
        for (const QString &temp : dir.entryList(partial, QDir::Files | QDir::Hidden))
            dir.remove(temp);
        // Pages not among entries keep the session's lock file: with page 1 taken back and page 2
        // still there, the loop moves on.
        if (!dir.entryList({session + QStringLiteral("-*")}, QDir::Files | QDir::Hidden).isEmpty())
            continue;
        QLockFile lock(dir.filePath(session + QStringLiteral(".lock")));
        if (lock.tryLock(0))
            lock.unlock(); // unlock removes the file
    }
}

bool RecoveryStore::otherSessionRunning() const
{
    if (!m_ready)
        return false;
    QDir dir(m_folder);
    for (const QString &name : dir.entryList({QStringLiteral("*.lock")}, QDir::Files | QDir::Hidden)) {
        // m_lock holds this one, so trying it would report the program itself as another.
        if (name == m_session + QStringLiteral(".lock"))
            continue;
        QLockFile lock(dir.filePath(name));
        if (!lock.tryLock(0))
            return true;
        lock.unlock();
    }
    return false;
}
