// Find in Files over a folder, timed from the start to the last result, and to the first:
// prints "total_ms first_ms files matches" for each run. Run by bench/find_in_files.sh
// beside grep -rn on the same folder.
#include "core/authoring/FolderSearch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        QTextStream(stderr) << "usage: folder_search_bench FOLDER TEXT [--icase] [--runs N]\n";
        return 2;
    }
    FolderQuery query;
    query.folder = args.at(1);
    query.text = args.at(2);
    // Letter case counts unless --icase is given, anywhere among the arguments.
    query.options.matchCase = !args.contains(QStringLiteral("--icase"));
    query.namePatterns = QStringLiteral("*.html;*.css;*.js");
    const int runsAt = int(args.indexOf(QStringLiteral("--runs")));
    // A --runs with nothing after it means one run; a value that is no number becomes 0 and
    // nothing is searched.
    const int runs = runsAt > 0 && runsAt + 1 < args.size() ? args.at(runsAt + 1).toInt() : 1;
    QTextStream out(stdout);
    for (int i = 0; i < runs; ++i) {
        // A new search for each run, so no results or tally carry over.
        FolderSearch search;
        QElapsedTimer clock;
        // Stays -1 when no result ever arrives.
        qint64 first = -1;
        qint64 lines = 0;
        QObject::connect(&search, &FolderSearch::resultsReady, &search, [&] {
            if (first < 0)
                first = clock.elapsed();
            for (const FileResult &f : search.takeResults())
                lines += f.lines.size();
        });
        // Queued, because quit() does nothing before the event loop runs: if the search finished
        // before app.exec(), a direct call would be lost and the loop would never end.
        QObject::connect(&search, &FolderSearch::finished, &app, &QCoreApplication::quit, Qt::QueuedConnection);
        clock.start();
        QString error;
        if (!search.start(query, &error)) {
            QTextStream(stderr) << error << '\n';
            return 1;
        }
        app.exec();
        // Collects results not yet taken when the loop ended; the total is read after this, so it
        // includes them.
        for (const FileResult &f : search.takeResults())
            lines += f.lines.size();
        const qint64 total = clock.elapsed();
        const SearchTally t = search.tally();
        // The fifth figure is the number of result lines counted here, beside the search's own
        // tally. The flush shows each run's line before the next starts.
        out << total << ' ' << first << ' ' << t.searched << ' ' << t.matches << ' ' << lines << '\n';
        out.flush();
    }
    return 0;
}
