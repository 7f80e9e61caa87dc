#pragma once

#include "core/authoring/FindEngine.h"
#include "core/files/DocumentFile.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

// A file as the disk knows it (device and inode), however a path spells it.
struct FileKey
{
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const FileKey &) const = default;
};
inline size_t qHash(const FileKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.device, k.inode);
}

struct FolderQuery
{
    QString folder;
    QString text;
    FindEngine::SearchOptions options;
    // ";"-separated name patterns ("*.html;*.css;*.js"), letter case ignored; empty: every file.
    QString namePatterns;
    // With a replacement, each result also tells what its lines become.
    std::optional<QString> replacement;
    // Texts that stand in for their files (open pages): UTF-8 with "\n" breaks.
    QHash<FileKey, QByteArray> openTexts;
};

// One or more neighbouring lines holding matches (a match across a line break joins
// its lines).
struct FoundLines
{
    int line = 0;      // 1-based, the first of the lines
    int column = 0;    // of the first match, in characters from the line's start
    int length = 0;    // of the first match, up to its line's end
    int matches = 0;   // matches in these lines
    QString text;      // the lines as they are, cut around the first match when very long
    QString replaced;  // what they become (with a replacement only)
};

struct FileResult
{
    QString path;
    FileKey key;
    // What the file was when it was searched: a replace acts only on a file still so.
    FileIdentity identity;
    bool fromOpenPage = false;
    int matches = 0;
    QList<FoundLines> lines; // empty beyond FolderSearch::lineLimit
};

struct SearchTally
{
    int searched = 0;   // files read and searched
    int filesMatched = 0;
    qint64 matches = 0;
    int binary = 0;     // files with a NUL byte
    int unreadable = 0; // files and folders that could not be read
    int loops = 0;      // links to a folder already searched, and links that lead round
    bool truncated = false; // more lines matched than the results keep
};

// Searches the files under a folder whose names match the patterns, off the caller's
// thread: a walker lists the folder in name order while workers read and search the
// files. Results arrive in the walker's order, batched: resultsReady() says takeResults()
// has more. Binary files, unreadable files and folders, and links that lead back are
// skipped and counted; nothing blocks on a pipe or a device. Version-control folders
// (.git, .hg, .svn) are not searched.
class FolderSearch : public QObject
{
    Q_OBJECT

public:
    // The lines kept over a whole search; matches beyond them are still counted.
    static constexpr int lineLimit = 20000;

    explicit FolderSearch(QObject *parent = nullptr);
    // Stops the search and waits for its threads (they stop between files).
    ~FolderSearch() override;

    // Starts a search, stopping any earlier one; false with the reason when the query
    // cannot run (no text, no such folder, an invalid regular expression).
    bool start(const FolderQuery &query, QString *error = nullptr);
    // Stops the search now: nothing more is delivered, finished() still comes.
    void cancel();
    bool isRunning() const;
    bool wasCancelled() const;

    // The results found since the last call, in order.
    QList<FileResult> takeResults();
    SearchTally tally() const;

    // Whether a file name matches ";"-separated patterns (empty patterns match everything).
    static bool nameMatches(const QString &name, const QString &patterns);

signals:
    // More results wait in takeResults(); sent once until they are taken.
    void resultsReady();
    // The search ended (ran out or was cancelled); its threads are done.
    void finished();

public:
    struct Run;

private:
    void stop();
    std::shared_ptr<Run> m_run;
};
