/*
 * Searches a folder tree on background threads and hands the matching lines over in a repeatable
 * order. A coordinator thread walks the tree and puts numbered paths in a bounded queue; up to six
 * workers read and search those files, and deliver puts the outcomes back in number order in an
 * outbox. resultsReady is emitted on a worker thread and not again until takeResults has been
 * called; finished comes from the coordinator once the workers have ended. Cancelling sets an
 * atomic flag that the loops poll, and a new start or the destructor joins the earlier run first.
 */
#include "core/authoring/FolderSearch.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Name patterns, compiled once: "*.ext" compares the name's end, anything else goes
// through a wildcard expression. Letter case is ignored.
class NameFilter
{
public:
    // Sorts the patterns into two kinds: "*.HTM" becomes the suffix ".htm", while "page?.htm"
    // needs an expression. Suffixes are lowercased here because matches folds just the file's
    // name. A list with nothing but blanks and semicolons accepts all names.
    explicit NameFilter(const QString &patterns)
    {
        for (QString p : patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            p = p.trimmed();
            if (p.isEmpty())
                continue;
            // "*.*" is taken as any name, so files without a dot match too.
            if (p == QLatin1String("*") || p == QLatin1String("*.*")) {
                m_all = true;
                continue;
            }
            const QString tail = p.mid(1);
            if (p.startsWith(QLatin1Char('*')) && !tail.contains(QLatin1Char('*')) && !tail.contains(QLatin1Char('?'))
                && !tail.contains(QLatin1Char('[')) && !tail.isEmpty()) {
                m_suffixes.push_back(QFile::encodeName(tail.toLower()));
                continue;
            }
            m_wildcards.push_back(QRegularExpression(
                QRegularExpression::wildcardToRegularExpression(p),
                QRegularExpression::CaseInsensitiveOption));
        }
        if (m_suffixes.empty() && m_wildcards.empty())
            m_all = true;
    }

    bool matches(const char *name, size_t length) const
    {
        if (m_all)
            return true;
        for (const QByteArray &s : m_suffixes) {
            if (size_t(s.size()) > length)
                continue;
            const char *end = name + length - s.size();
            bool same = true;
            for (qsizetype i = 0; i < s.size() && same; ++i) {
                const unsigned char c = static_cast<unsigned char>(end[i]);
                // Folds an ASCII capital on the fly: 'H' is 72, and 72 + 32 is 104, 'h'.
                same = (c >= 'A' && c <= 'Z' ? c + 32 : c) == static_cast<unsigned char>(s.at(i));
            }
            if (same)
                return true;
        }
        if (m_wildcards.empty())
            return false;
        // The name is decoded only after the cheap suffix comparisons have failed.
        const QString decoded = QFile::decodeName(QByteArray(name, qsizetype(length)));
        for (const QRegularExpression &re : m_wildcards)
            if (re.match(decoded).hasMatch())
                return true;
        return false;
    }

private:
    bool m_all = false;
    std::vector<QByteArray> m_suffixes;
    std::vector<QRegularExpression> m_wildcards;
};

bool isVersionControlFolder(const char *name)
{
    return std::strcmp(name, ".git") == 0 || std::strcmp(name, ".hg") == 0 || std::strcmp(name, ".svn") == 0;
}

// Inode numbers are unique within one device, so the key needs both.
FileKey keyOf(const struct stat &st)
{
    return FileKey{quint64(st.st_dev), quint64(st.st_ino)};
}

FileIdentity identityOf(const struct stat &st)
{
    FileIdentity id;
    id.exists = true;
    id.size = qint64(st.st_size);
    // Seconds and nanoseconds become one number: 2 s and 5 ns give 2000000005. A rewrite within
    // the same second can still show up as a change.
    id.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    id.device = quint64(st.st_dev);
    id.inode = quint64(st.st_ino);
    return id;
}

// The part of a long line the results show: around the match, marked where it was cut.
QString cutAround(const QString &text, int column)
{
    constexpr int shown = 300, before = 80;
    if (text.size() <= shown + before)
        return text;
    // For 1000 characters and a match at column 500 the piece runs from 420 to 719, marked at both
    // ends. At column 950 the start is held to 700, so 300 characters are still shown and only the
    // front is marked. The early return above keeps the upper bound over 80, never below the lower
    // one.
    const int from = qBound(0, column - before, int(text.size()) - shown);
    QString piece = text.mid(from, shown);
    if (from > 0)
        piece.prepend(QChar(0x2026));
    if (from + shown < text.size())
        piece.append(QChar(0x2026));
    return piece;
}

// Whether a search for needle could match anywhere in bytes. Exact for an ASCII needle
// in UTF-8 or Windows-1252 text: its bytes are the same in both.
class BytePrefilter
{
public:
    // Leaves the filter unused for expressions, non-ASCII text and line breaks, whose bytes in a
    // file may differ from those of the query; such searches decode each file instead.
    BytePrefilter(const FolderQuery &q)
    {
        if (q.options.regex)
            return;
        for (const QChar c : q.text)
            if (c.unicode() >= 0x80 || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
                return;
        m_needle = q.text.toLatin1();
        m_foldCase = !q.options.matchCase;
        if (m_foldCase)
            m_needle = m_needle.toLower();
        m_usable = !m_needle.isEmpty();
    }

    // True when the bytes may hold a match (always, when no prefilter applies).
    bool mayMatch(const char *data, size_t size, std::vector<char> &scratch) const
    {
        if (!m_usable)
            return true;
        if (m_foldCase) {
            // Folding goes to scratch, since the caller still decodes the original bytes
            // afterwards.
            scratch.resize(size);
            char *out = scratch.data();
            for (size_t i = 0; i < size; ++i) {
                const unsigned char c = static_cast<unsigned char>(data[i]);
                // Lowercases without a branch: for 'A' to 'Z' the comparison is 1, and shifted by
                // 5 it sets bit 32, so 65 becomes 97. '[' gives 26 and stays; bytes below 'A' wrap
                // to huge values and stay too.
                out[i] = char(c | ((unsigned(c - 'A') < 26u) << 5));
            }
            data = out;
        }
        return ::memmem(data, size, m_needle.constData(), size_t(m_needle.size())) != nullptr;
    }

private:
    QByteArray m_needle;
    bool m_foldCase = false;
    bool m_usable = false;
};

} // namespace

// State of one search, shared by the coordinator, the workers and the owner. queueLock guards
// queue and walked; resultLock guards pending, nextToDeliver, outbox, signalled and filesSeen. The
// counters are atomic, so tally reads them without a lock.
struct FolderSearch::Run
{
    FolderSearch *owner = nullptr;
    FolderQuery query;
    FindEngine::Search search;
    NameFilter names;
    BytePrefilter prefilter;
    QByteArray root;

    std::atomic<bool> cancelled{false};
    std::atomic<bool> done{false};
    std::atomic<int> searched{0}, filesMatched{0}, binary{0}, unreadable{0}, loops{0};
    std::atomic<qint64> matches{0};
    std::atomic<int> linesKept{0};
    std::atomic<bool> truncated{false};

    // The walker's list of files to read, bounded so a huge tree is not listed far ahead.
    std::mutex queueLock;
    // Serves both directions: the walker waits for room and the workers wait for jobs, hence
    // notify_all.
    std::condition_variable queueChanged;
    std::deque<std::pair<int, QByteArray>> queue;
    // Tells the workers that an empty queue will stay empty.
    bool walked = false;
    static constexpr size_t queueLimit = 4096;

    // Results put back in the walker's order.
    std::mutex resultLock;
    // Outcomes that arrived ahead of their turn. Files without a match are kept as nullopt,
    // because their number must be passed as well.
    std::map<int, std::optional<FileResult>> pending;
    int nextToDeliver = 0;
    QList<FileResult> outbox;
    // True from a resultsReady until takeResults, so one notice can cover many files.
    bool signalled = false;
    QSet<FileKey> filesSeen;

    std::thread coordinator;

    Run(FolderSearch *o, const FolderQuery &q)
        : owner(o)
        , query(q)
        , search(q.text, q.options)
        , names(q.namePatterns)
        , prefilter(q)
    {
    }

    void walk();
    void enqueue(int seq, QByteArray path);
    void work();
    std::optional<FileResult> searchFile(const QByteArray &path, std::vector<char> &buffer, std::vector<char> &scratch);
    bool findLines(const QString &text, FileResult &result);
    void deliver(int seq, std::optional<FileResult> result);
    void runAll();
};

void FolderSearch::Run::enqueue(int seq, QByteArray path)
{
    std::unique_lock lock(queueLock);
    // A cancel also ends the wait, as the workers may already have left and would no longer make
    // room.
    queueChanged.wait(lock, [this] { return queue.size() < queueLimit || cancelled; });
    queue.emplace_back(seq, std::move(path));
    queueChanged.notify_all();
}

void FolderSearch::Run::walk()
{
    struct Entry
    {
        QByteArray name;
        unsigned char type;
    };
    // One open level of the depth-first walk; next is the index of the entry to visit when the
    // walk comes back to this folder.
    struct Frame
    {
        QByteArray path;
        std::vector<Entry> entries;
        size_t next = 0;
    };
    std::vector<Frame> stack;
    QSet<FileKey> foldersSeen;
    int seq = 0;

    // Lists a folder; false when it cannot be read or was searched already.
    const auto enter = [&](const QByteArray &path, bool reachedByLink) {
        DIR *dir = ::opendir(path.constData());
        if (!dir) {
            if (errno == ELOOP)
                ++loops;
            else
                ++unreadable;
            return;
        }
        struct stat st = {};
        // The identity is taken from the opened folder itself. A link back to a parent finds its
        // key here and is not entered, which is what ends a cycle.
        if (::fstat(::dirfd(dir), &st) != 0 || foldersSeen.contains(keyOf(st))) {
            ::closedir(dir);
            if (reachedByLink)
                ++loops;
            return;
        }
        foldersSeen.insert(keyOf(st));
        Frame frame;
        frame.path = path;
        errno = 0;
        while (const dirent *e = ::readdir(dir)) {
            if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
                continue;
            frame.entries.push_back(Entry{QByteArray(e->d_name), e->d_type});
        }
        ::closedir(dir);
        // readdir gives no fixed order. Sorting by bytes makes the file numbers, and so the order
        // of results, repeatable.
        std::sort(frame.entries.begin(), frame.entries.end(),
                  [](const Entry &a, const Entry &b) { return a.name < b.name; });
        stack.push_back(std::move(frame));
    };

    enter(root, false);
    while (!stack.empty() && !cancelled) {
        Frame &top = stack.back();
        if (top.next == top.entries.size()) {
            stack.pop_back();
            continue;
        }
        const Entry &e = top.entries[top.next++];
        QByteArray path = top.path;
        // A root of "/" already ends in a slash, so "a" in it becomes "/a" and not "//a".
        if (!path.endsWith('/'))
            path += '/';
        path += e.name;
        unsigned char type = e.type;
        // Some file systems do not report the type. lstat does not follow links, so a link is
        // still seen as one below.
        if (type == DT_UNKNOWN) {
            struct stat st = {};
            if (::lstat(path.constData(), &st) != 0)
                continue;
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : S_ISLNK(st.st_mode) ? DT_LNK : DT_UNKNOWN;
        }
        bool byLink = false;
        if (type == DT_LNK) {
            byLink = true;
            struct stat st = {};
            if (::stat(path.constData(), &st) != 0) {
                if (errno == ELOOP)
                    ++loops;
                else if (names.matches(e.name.constData(), size_t(e.name.size())))
                    ++unreadable; // a dangling link with a page's name
                continue;
            }
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
        }
        if (type == DT_DIR) {
            if (!isVersionControlFolder(e.name.constData()))
                enter(path, byLink); // top may move: nothing of it is used after this
        } else if (type == DT_REG && names.matches(e.name.constData(), size_t(e.name.size()))) {
            // The number advances only for files that are queued. A gap would stop deliver, which
            // waits for the numbers one by one.
            enqueue(seq++, std::move(path));
        }
    }
    // Set under the lock, so a worker cannot miss the notice between testing its condition and
    // going to sleep.
    std::lock_guard lock(queueLock);
    walked = true;
    queueChanged.notify_all();
}

void FolderSearch::Run::work()
{
    // Reused for all files of this thread, which saves an allocation per file.
    std::vector<char> buffer, scratch;
    for (;;) {
        std::pair<int, QByteArray> job;
        {
            std::unique_lock lock(queueLock);
            queueChanged.wait(lock, [this] { return !queue.empty() || walked || cancelled; });
            // Woken with an empty queue means the walk is over. After a cancel, the jobs still
            // queued are left unread.
            if (cancelled || queue.empty())
                return;
            job = std::move(queue.front());
            queue.pop_front();
            queueChanged.notify_all();
        }
        // Delivered even when there is no result; otherwise later files would stay in pending.
        deliver(job.first, searchFile(job.second, buffer, scratch));
    }
}

std::optional<FileResult> FolderSearch::Run::searchFile(const QByteArray &path, std::vector<char> &buffer,
                                                        std::vector<char> &scratch)
{
    // Non-blocking, so a pipe named like a page cannot hold the search.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        ++(errno == ELOOP ? loops : unreadable);
        return std::nullopt;
    }
    struct stat st = {};
    // Tested on the open descriptor, so the answer is about the very file that is read. Pipes and
    // devices are dropped here without being counted.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    const FileKey key = keyOf(st);
    {
        // A file reached twice (a link, a hard link) is searched, and replaced, once.
        std::lock_guard lock(resultLock);
        if (filesSeen.contains(key)) {
            ::close(fd);
            return std::nullopt;
        }
        filesSeen.insert(key);
    }
    // A file open in a page is searched in the page's text instead of the bytes on disk. The
    // lookup is by device and inode, so the path by which the file was reached does not matter.
    const auto open = query.openTexts.constFind(key);
    const bool fromPage = open != query.openTexts.constEnd();
    const char *data = nullptr;
    size_t size = 0;
    if (fromPage) {
        data = open->constData();
        size = size_t(open->size());
    } else {
        // Read in pieces, so a cancel does not wait for a large file to come in whole.
        size_t capacity = size_t(st.st_size) + 1;
        // The extra byte leaves room for the read that reports the end: with 1000 bytes the
        // capacity is 1001, the first read can take 1000 and the next returns 0 without growing
        // the buffer.
        buffer.resize(capacity);
        for (;;) {
            if (size == capacity) {
                // Reached when the file has grown since fstat.
                capacity *= 2;
                buffer.resize(capacity);
            }
            const ssize_t n = ::read(fd, buffer.data() + size, std::min<size_t>(capacity - size, 16u << 20));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                ::close(fd);
                ++unreadable;
                return std::nullopt;
            }
            if (n == 0)
                break;
            size += size_t(n);
            if (cancelled) {
                ::close(fd);
                return std::nullopt;
            }
        }
        data = buffer.data();
    }
    ::close(fd);
    // A zero byte marks the file as binary. UTF-16 text with ASCII letters falls under this too.
    if (std::memchr(data, 0, size)) {
        ++binary;
        return std::nullopt;
    }
    // Counted before the prefilter, so the tally includes files that turn out to hold no match.
    ++searched;
    if (!prefilter.mayMatch(data, size, scratch))
        return std::nullopt;

    FileResult result;
    result.path = QFile::decodeName(path);
    result.key = key;
    result.identity = identityOf(st);
    result.fromOpenPage = fromPage;
    const QByteArray bytes(data, qsizetype(size));
    const QString text = fromPage ? DocumentFile::textOf(bytes) : DocumentFile::decode(bytes, nullptr);
    // A cancelled search returns false, and its partial lines are dropped.
    if (!findLines(text, result) || result.matches == 0)
        return std::nullopt;
    ++filesMatched;
    matches += result.matches;
    return result;
}

bool FolderSearch::Run::findLines(const QString &text, FileResult &result)
{
    const QStringView view(text);
    const auto lineEnd = [&view](qsizetype from) {
        const qsizetype at = view.indexOf(QLatin1Char('\n'), from);
        return at < 0 ? view.size() : at;
    };
    // The line number of a position, counted forward from the last one asked about.
    int line = 0;
    qsizetype lineStart = 0;
    // Positions must not go backwards. Resuming at lineStart keeps the line counting to one pass
    // over the text.
    const auto advanceTo = [&](qsizetype pos) {
        for (qsizetype nl = view.indexOf(QLatin1Char('\n'), lineStart); nl >= 0 && nl < pos;
             nl = view.indexOf(QLatin1Char('\n'), lineStart)) {
            ++line;
            lineStart = nl + 1;
        }
    };
    const bool replacing = query.replacement.has_value();
    int checks = 0;
    FindEngine::Match m = search.next(text, 0);
    while (m.found()) {
        if ((++checks & 1023) == 0 && cancelled)
            return false;
        advanceTo(m.pos);
        FoundLines found;
        found.line = line + 1;
        found.column = int(m.pos - lineStart);
        // Stops at the end of the first line: a match at 3 of length 6, in a line ending at 5,
        // gets length 2.
        found.length = int(qMin(m.pos + m.length, lineEnd(m.pos)) - m.pos);
        const qsizetype hunkStart = lineStart;
        qsizetype hunkEnd = lineEnd(m.pos + m.length);
        QString replaced;
        qsizetype copied = hunkStart;
        // Every match that starts before these lines end joins them.
        for (;;) {
            ++found.matches;
            if (replacing) {
                // Copies the text between the previous match and this one, then the replacement.
                // The rest of the lines follows once the group is complete.
                replaced += view.sliced(copied, m.pos - copied);
                replaced += search.replacement(text, m, *query.replacement);
                copied = m.pos + m.length;
            }
            m = search.next(text, m.pos + m.length);
            // A match starting exactly at hunkEnd still joins, because the line break there
            // belongs to these lines.
            if (!m.found() || m.pos > hunkEnd)
                break;
            // A match that runs over a break pulls the line it ends in into the group, and matches
            // on that line then join as well.
            hunkEnd = qMax(hunkEnd, lineEnd(m.pos + m.length));
        }
        result.matches += found.matches;
        // fetch_add returns the earlier value, so the workers together keep exactly lineLimit
        // entries. Beyond that, matches are still counted but their text is not built.
        if (linesKept.fetch_add(1) >= lineLimit) {
            truncated = true;
            continue;
        }
        found.text = cutAround(view.sliced(hunkStart, hunkEnd - hunkStart).toString(), found.column);
        if (replacing) {
            replaced += view.sliced(copied, hunkEnd - copied);
            found.replaced = cutAround(replaced, found.column);
        }
        result.lines.append(std::move(found));
    }
    return true;
}

// Stores an outcome and moves on all that are now in turn. If 1 arrives before 0, it waits; when 0
// comes, both go to the outbox.
void FolderSearch::Run::deliver(int seq, std::optional<FileResult> result)
{
    bool signal = false;
    {
        std::lock_guard lock(resultLock);
        pending.emplace(seq, std::move(result));
        for (auto it = pending.begin(); it != pending.end() && it->first == nextToDeliver; it = pending.erase(it)) {
            if (it->second)
                outbox.append(std::move(*it->second));
            ++nextToDeliver;
        }
        if (!outbox.isEmpty() && !signalled && !cancelled) {
            signalled = true;
            signal = true;
        }
    }
    // Emitted after the lock is released: a directly connected slot may call takeResults, which
    // takes the same lock.
    if (signal)
        emit owner->resultsReady();
}

void FolderSearch::Run::runAll()
{
    // hardware_concurrency may return 0 when the number is unknown, which gives one worker; 16
    // cores give six.
    const int count = qBound(1, int(std::thread::hardware_concurrency()), 6);
    std::vector<std::thread> workers;
    workers.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        workers.emplace_back([this] { work(); });
    walk();
    for (std::thread &t : workers)
        t.join();
    // Set after the joins and before the signal, so a slot on finished finds isRunning false and
    // no more results on their way.
    done = true;
    emit owner->finished();
}

FolderSearch::FolderSearch(QObject *parent)
    : QObject(parent)
{
}

FolderSearch::~FolderSearch()
{
    stop();
}

// Waits until the run's threads have ended before freeing the state they use through raw pointers.
// It must not be called on the coordinator thread, which cannot join itself.
void FolderSearch::stop()
{
    if (!m_run)
        return;
    cancel();
    if (m_run->coordinator.joinable())
        m_run->coordinator.join();
    m_run.reset();
}

// The earlier run is stopped and its results discarded even if the new query is then refused.
bool FolderSearch::start(const FolderQuery &query, QString *error)
{
    stop();
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (query.text.isEmpty())
        return fail(tr("There is no text to find."));
    struct stat st = {};
    const QByteArray root = QFile::encodeName(query.folder);
    if (query.folder.isEmpty() || ::stat(root.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return fail(tr("There is no folder %1.").arg(query.folder));
    auto run = std::make_shared<Run>(this, query);
    // An invalid expression is refused before a thread exists, so m_run stays empty.
    if (!run->search.isValid())
        return fail(run->search.error());
    run->root = root;
    m_run = run;
    // The raw pointer stays valid because stop joins this thread before it resets m_run.
    run->coordinator = std::thread([raw = run.get()] { raw->runAll(); });
    return true;
}

// Returns without waiting for the threads. The run is kept, so wasCancelled and tally still
// answer.
void FolderSearch::cancel()
{
    if (!m_run)
        return;
    m_run->cancelled = true;
    // With the lock held, a thread that has just tested its condition is already asleep and gets
    // the notice.
    std::lock_guard lock(m_run->queueLock);
    m_run->queueChanged.notify_all();
}

bool FolderSearch::isRunning() const
{
    return m_run && !m_run->done;
}

bool FolderSearch::wasCancelled() const
{
    return m_run && m_run->cancelled;
}

QList<FileResult> FolderSearch::takeResults()
{
    if (!m_run)
        return {};
    std::lock_guard lock(m_run->resultLock);
    // Lets the next delivery emit resultsReady again.
    m_run->signalled = false;
    if (m_run->cancelled)
        return {};
    // Empties the outbox, so a result is handed out once.
    return std::exchange(m_run->outbox, {});
}

// The counters are read one after another, so during a run they may be slightly out of step.
SearchTally FolderSearch::tally() const
{
    SearchTally t;
    if (!m_run)
        return t;
    t.searched = m_run->searched;
    t.filesMatched = m_run->filesMatched;
    t.matches = m_run->matches;
    t.binary = m_run->binary;
    t.unreadable = m_run->unreadable;
    t.loops = m_run->loops;
    t.truncated = m_run->truncated;
    return t;
}

// Uses the search's own filter, so the answers agree; the patterns are compiled anew on each call.
bool FolderSearch::nameMatches(const QString &name, const QString &patterns)
{
    const QByteArray bytes = QFile::encodeName(name);
    return NameFilter(patterns).matches(bytes.constData(), size_t(bytes.size()));
}
