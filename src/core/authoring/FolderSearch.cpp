#include "core/authoring/FolderSearch.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cctype>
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
    explicit NameFilter(const QString &patterns)
    {
        for (QString p : patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            p = p.trimmed();
            if (p.isEmpty())
                continue;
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
                same = (c >= 'A' && c <= 'Z' ? c + 32 : c) == static_cast<unsigned char>(s.at(i));
            }
            if (same)
                return true;
        }
        if (m_wildcards.empty())
            return false;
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

FileKey keyOf(const struct stat &st)
{
    return FileKey{quint64(st.st_dev), quint64(st.st_ino)};
}

FileIdentity identityOf(const struct stat &st)
{
    FileIdentity id;
    id.exists = true;
    id.size = qint64(st.st_size);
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
    const int from = qBound(0, column - before, int(text.size()) - shown);
    QString piece = text.mid(from, shown);
    if (from > 0)
        piece.prepend(QChar(0x2026));
    if (from + shown < text.size())
        piece.append(QChar(0x2026));
    return piece;
}

// The search for an ASCII needle (plain or whole word) on the file's bytes: its bytes are
// the same in UTF-8 and Windows-1252, so no file needs decoding to learn whether it matches.
class ByteSearch
{
public:
    explicit ByteSearch(const FolderQuery &q)
    {
        if (q.options.regex)
            return;
        for (const QChar c : q.text)
            if (c.unicode() >= 0x80 || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
                return;
        m_needle = q.text.toLatin1();
        m_foldCase = !q.options.matchCase;
        m_wholeWord = q.options.wholeWord;
        if (m_foldCase) {
            m_needle = m_needle.toLower();
            // A needle byte that has no case is looked for as it is and the rest compared
            // around it, which spares a lower-case copy of the file.
            for (qsizetype i = 0; i < m_needle.size(); ++i)
                if (!std::isalpha(static_cast<unsigned char>(m_needle.at(i)))) {
                    m_anchor = i;
                    break;
                }
        }
        m_usable = !m_needle.isEmpty();
    }

    bool usable() const { return m_usable; }

    // The bytes to search: data itself, or its copy with ASCII letters in lower case.
    const char *prepare(const char *data, size_t size, std::vector<char> &scratch) const
    {
        if (!m_usable || !m_foldCase || m_anchor >= 0)
            return data;
        scratch.resize(size);
        lowerAscii(data, size, scratch.data());
        return scratch.data();
    }

    // True when the bytes may hold a match (always, when the needle is not ASCII).
    bool mayMatch(const char *hay, size_t size) const { return !m_usable || find(hay, size, 0) != npos; }

    // The matches in the bytes, as the page's own search counts them; -1 when a whole word
    // borders on a character beyond ASCII, which only the decoded text can tell.
    qint64 count(const char *hay, size_t size) const
    {
        const size_t len = size_t(m_needle.size());
        qint64 n = 0;
        for (size_t from = 0;;) {
            const size_t at = find(hay, size, from);
            if (at == npos)
                break;
            if (m_wholeWord) {
                const int before = at > 0 ? static_cast<unsigned char>(hay[at - 1]) : -1;
                const int after = at + len < size ? static_cast<unsigned char>(hay[at + len]) : -1;
                if (before >= 0x80 || after >= 0x80)
                    return -1;
                if (isWordByte(before) || isWordByte(after)) {
                    from = at + 1;
                    continue;
                }
            }
            ++n;
            from = at + len;
        }
        return n;
    }

private:
    static constexpr size_t npos = size_t(-1);

    __attribute__((optimize("O3"))) static void lowerAscii(const char *in, size_t size, char *out)
    {
        for (size_t i = 0; i < size; ++i) {
            const unsigned char c = static_cast<unsigned char>(in[i]);
            out[i] = char(c | ((unsigned(c - 'A') < 26u) << 5));
        }
    }

    size_t find(const char *hay, size_t size, size_t from) const
    {
        const size_t len = size_t(m_needle.size());
        if (from + len > size)
            return npos;
        if (m_anchor < 0) {
            const void *hit = ::memmem(hay + from, size - from, m_needle.constData(), len);
            return hit ? size_t(static_cast<const char *>(hit) - hay) : npos;
        }
        const size_t k = size_t(m_anchor);
        const char anchor = m_needle.at(m_anchor);
        for (size_t p = from + k; p + (len - k) <= size;) {
            const char *q = static_cast<const char *>(std::memchr(hay + p, anchor, size - p - (len - k) + 1));
            if (!q)
                return npos;
            const size_t at = size_t(q - hay) - k;
            size_t i = 0;
            for (; i < len; ++i) {
                const unsigned char c = static_cast<unsigned char>(hay[at + i]);
                if (char(c | ((unsigned(c - 'A') < 26u) << 5)) != m_needle.at(qsizetype(i)))
                    break;
            }
            if (i == len)
                return at;
            p = size_t(q - hay) + 1;
        }
        return npos;
    }

    static bool isWordByte(int c)
    {
        return c >= 0 && (std::isalnum(c) || c == '_');
    }

    QByteArray m_needle;
    qsizetype m_anchor = -1;
    bool m_foldCase = false;
    bool m_wholeWord = false;
    bool m_usable = false;
};

} // namespace

struct FolderSearch::Run
{
    FolderSearch *owner = nullptr;
    FolderQuery query;
    FindEngine::Search search;
    NameFilter names;
    ByteSearch bytes;
    QByteArray root;

    std::atomic<bool> cancelled{false};
    std::atomic<bool> done{false};
    std::atomic<int> searched{0}, filesMatched{0}, binary{0}, unreadable{0}, loops{0};
    std::atomic<qint64> matches{0};
    std::atomic<int> linesKept{0};
    std::atomic<bool> truncated{false};

    // The walker's list of files to read, bounded so a huge tree is not listed far ahead.
    std::mutex queueLock;
    std::condition_variable queueChanged;
    std::deque<std::pair<int, QByteArray>> queue;
    bool walked = false;
    static constexpr size_t queueLimit = 4096;

    // Results put back in the walker's order.
    std::mutex resultLock;
    // What a worker made of one file; counted once it is the file's turn, so a file reached
    // twice (a link, a hard link) counts, and is replaced, once: where the walk met it first.
    struct Done
    {
        enum Kind { Skipped, Binary, Searched } kind = Skipped;
        FileKey key;
        std::optional<FileResult> result;
    };
    std::map<int, Done> pending;
    int nextToDeliver = 0;
    QList<FileResult> outbox;
    bool signalled = false;
    QSet<FileKey> filesSeen;

    std::thread coordinator;

    Run(FolderSearch *o, const FolderQuery &q)
        : owner(o)
        , query(q)
        , search(q.text, q.options)
        , names(q.namePatterns)
        , bytes(q)
    {
    }

    void walk();
    void enqueue(int seq, QByteArray path);
    void work();
    Done searchFile(const QByteArray &path, std::vector<char> &buffer, std::vector<char> &scratch);
    bool findLines(const QString &text, FileResult &result);
    void deliver(int seq, Done done);
    void runAll();
};

void FolderSearch::Run::enqueue(int seq, QByteArray path)
{
    std::unique_lock lock(queueLock);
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
        if (!path.endsWith('/'))
            path += '/';
        path += e.name;
        unsigned char type = e.type;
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
            enqueue(seq++, std::move(path));
        }
    }
    std::lock_guard lock(queueLock);
    walked = true;
    queueChanged.notify_all();
}

void FolderSearch::Run::work()
{
    std::vector<char> buffer, scratch;
    for (;;) {
        std::pair<int, QByteArray> job;
        {
            std::unique_lock lock(queueLock);
            queueChanged.wait(lock, [this] { return !queue.empty() || walked || cancelled; });
            if (cancelled || queue.empty())
                return;
            job = std::move(queue.front());
            queue.pop_front();
            queueChanged.notify_all();
        }
        deliver(job.first, searchFile(job.second, buffer, scratch));
    }
}

FolderSearch::Run::Done FolderSearch::Run::searchFile(const QByteArray &path, std::vector<char> &buffer,
                                                        std::vector<char> &scratch)
{
    // Non-blocking, so a pipe named like a page cannot hold the search.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        ++(errno == ELOOP ? loops : unreadable);
        return {};
    }
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return {};
    }
    const FileKey key = keyOf(st);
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
        buffer.resize(capacity);
        for (;;) {
            if (size == capacity) {
                capacity *= 2;
                buffer.resize(capacity);
            }
            const ssize_t n = ::read(fd, buffer.data() + size, std::min<size_t>(capacity - size, 16u << 20));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                ::close(fd);
                ++unreadable;
                return {};
            }
            if (n == 0)
                break;
            size += size_t(n);
            if (cancelled) {
                ::close(fd);
                return {};
            }
        }
        data = buffer.data();
    }
    ::close(fd);
    if (std::memchr(data, 0, size))
        return {Done::Binary, key, std::nullopt};
    Done done{Done::Searched, key, std::nullopt};
    const char *hay = bytes.prepare(data, size, scratch);
    if (!bytes.mayMatch(hay, size))
        return done;

    FileResult result;
    result.path = QFile::decodeName(path);
    result.key = key;
    result.identity = identityOf(st);
    result.fromOpenPage = fromPage;
    // Past the lines the results keep only the count matters: the bytes tell it.
    const qint64 counted = bytes.usable() && linesKept >= query.lineLimit ? bytes.count(hay, size) : -1;
    if (counted >= 0) {
        if (counted == 0)
            return done;
        result.matches = int(counted);
        truncated = true;
    } else {
        const QByteArray raw(data, qsizetype(size));
        const QString text = fromPage ? DocumentFile::textOf(raw) : DocumentFile::decode(raw, nullptr);
        if (!findLines(text, result) || result.matches == 0)
            return done;
    }
    done.result = std::move(result);
    return done;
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
        found.length = int(qMin(m.pos + m.length, lineEnd(m.pos)) - m.pos);
        const qsizetype hunkStart = lineStart;
        qsizetype hunkEnd = lineEnd(m.pos + m.length);
        QString replaced;
        qsizetype copied = hunkStart;
        // Every match that starts before these lines end joins them.
        for (;;) {
            ++found.matches;
            if (replacing) {
                replaced += view.sliced(copied, m.pos - copied);
                replaced += search.replacement(text, m, *query.replacement);
                copied = m.pos + m.length;
            }
            m = search.next(text, m.pos + m.length);
            if (!m.found() || m.pos > hunkEnd)
                break;
            hunkEnd = qMax(hunkEnd, lineEnd(m.pos + m.length));
        }
        result.matches += found.matches;
        if (linesKept.fetch_add(1) >= query.lineLimit) {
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

void FolderSearch::Run::deliver(int seq, Done done)
{
    bool signal = false;
    {
        std::lock_guard lock(resultLock);
        pending.emplace(seq, std::move(done));
        for (auto it = pending.begin(); it != pending.end() && it->first == nextToDeliver; it = pending.erase(it)) {
            ++nextToDeliver;
            Done &d = it->second;
            if (d.kind == Done::Skipped || filesSeen.contains(d.key))
                continue;
            filesSeen.insert(d.key);
            if (d.kind == Done::Binary) {
                ++binary;
                continue;
            }
            ++searched;
            if (d.result) {
                ++filesMatched;
                matches += d.result->matches;
                outbox.append(std::move(*d.result));
            }
        }
        if (!outbox.isEmpty() && !signalled && !cancelled) {
            signalled = true;
            signal = true;
        }
    }
    if (signal)
        emit owner->resultsReady();
}

void FolderSearch::Run::runAll()
{
    const int count = qBound(1, int(std::thread::hardware_concurrency()), 6);
    std::vector<std::thread> workers;
    workers.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        workers.emplace_back([this] { work(); });
    walk();
    for (std::thread &t : workers)
        t.join();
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

void FolderSearch::stop()
{
    if (!m_run)
        return;
    cancel();
    if (m_run->coordinator.joinable())
        m_run->coordinator.join();
    m_run.reset();
}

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
    if (!run->search.isValid())
        return fail(run->search.error());
    run->root = root;
    m_run = run;
    run->coordinator = std::thread([raw = run.get()] { raw->runAll(); });
    return true;
}

void FolderSearch::cancel()
{
    if (!m_run)
        return;
    m_run->cancelled = true;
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
    m_run->signalled = false;
    if (m_run->cancelled)
        return {};
    return std::exchange(m_run->outbox, {});
}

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

bool FolderSearch::nameMatches(const QString &name, const QString &patterns)
{
    const QByteArray bytes = QFile::encodeName(name);
    return NameFilter(patterns).matches(bytes.constData(), size_t(bytes.size()));
}
