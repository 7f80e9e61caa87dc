// Searches a folder for a text and prints each result line ("path:line", relative to the
// folder) and the tally: the search test runs it as another user, for whom permission
// bits count.
#include "core/authoring/FolderSearch.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    FolderQuery query;
    query.folder = QFile::decodeName(argv[1]);
    query.text = QString::fromUtf8(argv[2]);
    query.namePatterns = QStringLiteral("*.html;*.css;*.js");
    FolderSearch search;
    QList<FileResult> results;
    QObject::connect(&search, &FolderSearch::resultsReady, &search, [&] { results += search.takeResults(); });
    QObject::connect(&search, &FolderSearch::finished, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    QString error;
    if (!search.start(query, &error)) {
        QTextStream(stderr) << error << '\n';
        return 1;
    }
    app.exec();
    results += search.takeResults();
    QTextStream out(stdout);
    for (const FileResult &f : results)
        for (const FoundLines &l : f.lines)
            out << QDir(query.folder).relativeFilePath(f.path) << ':' << l.line << '\n';
    const SearchTally t = search.tally();
    out << "searched " << t.searched << " binary " << t.binary << " unreadable " << t.unreadable << " loops " << t.loops
        << '\n';
    return 0;
}
