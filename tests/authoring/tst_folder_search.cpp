// Searching a folder's files off the window's thread, and replacing in files on disk.
#include "core/authoring/FolderReplace.h"
#include "core/authoring/FolderSearch.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The folder every search test walks: pages in three types, a file of another type, a
// binary page, a page in Windows-1252, a folder link that leads back, a pipe named like a
// page, a page no user may read and a version-control folder.
void makeTree(const QString &root)
{
    // QDir(root) may name a folder that does not exist yet; mkpath() makes the missing parents
    // too, so creating "sub" also creates the root that the writes below need.
    QDir dir(root);
    dir.mkpath(QStringLiteral("sub"));
    dir.mkpath(QStringLiteral(".git"));
    writeFileBytes(root + QStringLiteral("/index.html"), "<p>Cat and cat</p>\r\n<b>concat</b>\r\nno\r\n");
    writeFileBytes(root + QStringLiteral("/style.css"), "a { color: red }\n.cat { }\n");
    writeFileBytes(root + QStringLiteral("/app.js"), "let cat = 1;\n");
    writeFileBytes(root + QStringLiteral("/notes.txt"), "cat\n");
    // The length is given because a C string would end at the NUL: three letters, the NUL and two
    // control bytes make 6. The text "cat" is in there, so a search that failed to skip the file
    // would show an extra row.
    writeFileBytes(root + QStringLiteral("/binary.html"), QByteArray("cat\0\x01\x02", 6));
    // The byte E9 followed by a space is not valid UTF-8, so the page has to be read as
    // Windows-1252. There é is one character, which puts "cat" at column 5.
    writeFileBytes(root + QStringLiteral("/latin.html"), "caf\xe9 cat\n");
    writeFileBytes(root + QStringLiteral("/sub/page.html"), "x\ncat\n");
    writeFileBytes(root + QStringLiteral("/.git/hidden.html"), "cat\n");
    // The page is written first and loses its permissions afterwards; with mode 0 already set, an
    // ordinary user could not open it for writing.
    writeFileBytes(root + QStringLiteral("/secret.html"), "cat\n");
    ::chmod(QFile::encodeName(root + QStringLiteral("/secret.html")).constData(), 0);
    // The link's target is relative to "sub", so it leads to the root. A walk that followed it
    // blindly would never end; the tests expect it to be counted as one loop.
    QFile::link(QStringLiteral(".."), root + QStringLiteral("/sub/back"));
    ::mkfifo(QFile::encodeName(root + QStringLiteral("/pipe.html")).constData(), 0644);
}

// "relative path:line:column:matches" for each result row, in order.
QStringList rows(const QString &root, const QList<FileResult> &results)
{
    // Paths are made relative to the root, so the expected rows do not depend on where the
    // temporary folder lies. Lines count from 1 and columns from 0.
    QStringList out;
    for (const FileResult &f : results)
        for (const FoundLines &l : f.lines)
            out << QStringLiteral("%1:%2:%3:%4").arg(QDir(root).relativeFilePath(f.path)).arg(l.line).arg(l.column).arg(l.matches);
    return out;
}

// What one run of runSearch() gave. If start() refuses the query, finished stays false and the
// tally keeps its defaults, so tests check finished before they look at the rest.
struct Outcome
{
    QList<FileResult> results;
    SearchTally tally;
    bool finished = false;
};

// Runs one search to its end and gathers its results. Batches are taken each time resultsReady
// arrives while the spy's event loop runs, and appended in the order they come, so the order of
// the rows is the search's own.
Outcome runSearch(const FolderQuery &query)
{
    // Declared before the search, since the connected lambda writes into it by reference: the
    // search and its connection are destroyed first.
    Outcome out;
    FolderSearch search;
    QObject::connect(&search, &FolderSearch::resultsReady, &search, [&] { out.results += search.takeResults(); });
    // The spy has to exist before start(), or a finished signal sent early would go unseen.
    QSignalSpy finished(&search, &FolderSearch::finished);
    QString error;
    if (!search.start(query, &error)) {
        qWarning() << error;
        return out;
    }
    // wait() reports only a signal that arrives while it waits. The count covers one that came
    // before, though then the full 30 seconds pass first.
    out.finished = finished.wait(30000) || finished.count() == 1;
    // Takes what was still waiting when the search finished, such as a last batch whose
    // resultsReady had not been handled.
    out.results += search.takeResults();
    out.tally = search.tally();
    return out;
}

// Builds a query over the three page types. With the default options the text is plain, case is
// ignored and parts of words match; notes.txt falls outside the patterns, so its "cat" must not
// show up.
FolderQuery query(const QString &folder, const QString &text, FindEngine::SearchOptions options = {})
{
    FolderQuery q;
    q.folder = folder;
    q.text = text;
    q.options = options;
    q.namePatterns = QStringLiteral("*.html;*.css;*.js");
    return q;
}

} // namespace

class FolderSearchTest : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // The shared tree inside dir. The tests that use it only search it, so they can run in any
    // order; tests that need other files make a temporary folder of their own.
    QString root;

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        root = dir.filePath(QStringLiteral("site"));
        makeTree(root);
    }

    void findsMatchesInNameOrderSkippingWhatCannotBeSearched_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<bool>("regex");
        QTest::addColumn<QStringList>("expected");
        // Root can read a file with mode 0, so the expected rows gain secret.html there. By name
        // it belongs between latin.html and style.css.
        const QStringList secret = ::geteuid() == 0 ? QStringList{QStringLiteral("secret.html:1:0:1")} : QStringList{};
        QTest::newRow("any case") << "cat" << false << false << false
                                  << (QStringList{"app.js:1:4:1", "index.html:1:3:2", "index.html:2:6:1",
                                                  "latin.html:1:5:1"} + secret
                                      + QStringList{"style.css:2:1:1", "sub/page.html:2:0:1"});
        QTest::newRow("match case") << "Cat" << true << false << false << QStringList{"index.html:1:3:1"};
        // "concat" drops out because "cat" is only its tail, while ".cat" in the style sheet still
        // counts: a dot is no part of a word.
        QTest::newRow("whole word") << "cat" << false << true << false
                                    << (QStringList{"app.js:1:4:1", "index.html:1:3:2", "latin.html:1:5:1"} + secret
                                        + QStringList{"style.css:2:1:1", "sub/page.html:2:0:1"});
        // The match begins with the "c" of "concat", so the column is 3 and not 6 as in the plain
        // search.
        QTest::newRow("regular expression") << "con?cat" << true << false << true
                                            << QStringList{"index.html:2:3:1"};
        // The file has CR LF at that place, yet "\n" in the expression has to match over it. The
        // match is listed once, under the line where it starts.
        QTest::newRow("regular expression across a line break") << "Cat.*\\n<b>" << true << false << true
                                                                 << QStringList{"index.html:1:3:1"};
        // Finding this needs both the right decoding of byte E9 and case folding beyond ASCII,
        // since the page has a small é.
        QTest::newRow("non-ASCII text in Windows-1252") << "CAFÉ" << false << false << false
                                                        << QStringList{"latin.html:1:0:1"};
        QTest::newRow("nothing") << "dog" << false << false << false << QStringList{};
    }
    void findsMatchesInNameOrderSkippingWhatCannotBeSearched()
    {
        QFETCH(QString, text);
        QFETCH(bool, matchCase);
        QFETCH(bool, wholeWord);
        QFETCH(bool, regex);
        QFETCH(QStringList, expected);
        const Outcome out = runSearch(query(root, text, {matchCase, wholeWord, regex}));
        QVERIFY(out.finished);
        QCOMPARE(rows(root, out.results), expected);
        // The counts are the same for every row, even "nothing": they tell what the walk met, not
        // what matched. The pipe and the page under .git must not raise any of them.
        QCOMPARE(out.tally.binary, 1);
        QCOMPARE(out.tally.loops, 1);
        QCOMPARE(out.tally.unreadable, ::geteuid() == 0 ? 0 : 1);
        // The five are app.js, index.html, latin.html, style.css and sub/page.html; root adds
        // secret.html. The binary page is counted apart.
        QCOMPARE(out.tally.searched, ::geteuid() == 0 ? 6 : 5);
    }

    void resultsCarryTheLinesTextAndWhatItBecomes()
    {
        FolderQuery q = query(root, QStringLiteral("c(a)t"), {false, false, true});
        // "\1" stands for the group's text, here "a", so each match becomes "dag". "Cat" becomes
        // "dag" too: the capital is not carried over.
        q.replacement = QStringLiteral("d\\1g");
        const Outcome out = runSearch(q);
        QVERIFY(out.finished);
        QCOMPARE(out.results.size(), ::geteuid() == 0 ? 6 : 5);
        // app.js sorts first, so index.html is the second result and latin.html the third.
        const FileResult &index = out.results.at(1);
        QCOMPARE(QFileInfo(index.path).fileName(), QStringLiteral("index.html"));
        QCOMPARE(index.matches, 3);
        QCOMPARE(index.lines.at(0).text, QStringLiteral("<p>Cat and cat</p>"));
        QCOMPARE(index.lines.at(0).replaced, QStringLiteral("<p>dag and dag</p>"));
        // The length of the line's first match in characters, which goes with its column.
        QCOMPARE(index.lines.at(0).length, 3);
        QCOMPARE(index.lines.at(1).replaced, QStringLiteral("<b>condag</b>"));
        QCOMPARE(out.results.at(2).lines.at(0).text, QStringLiteral("café cat"));
        // Each result carries the identity that FolderReplace::replaceInFile() takes, so a replace
        // can tell whether the file is still the one that was searched.
        QCOMPARE(index.identity, DocumentFile::identityOf(index.path));
        // One match each in app.js, latin.html, style.css and sub/page.html and three in
        // index.html make 7; secret.html adds one for root.
        QCOMPARE(out.tally.matches, qint64(::geteuid() == 0 ? 8 : 7));
    }

    // An open page's text stands in for its file, whatever the disk holds.
    void anOpenPagesTextIsSearchedInsteadOfItsFile()
    {
        FolderQuery q = query(root, QStringLiteral("cat"));
        // Open texts are keyed by device and inode instead of by path, so the page is recognised
        // whichever name the walk reaches it by.
        const FileIdentity id = DocumentFile::identityOf(root + QStringLiteral("/app.js"));
        q.openTexts.insert(FileKey{id.device, id.inode}, "one\ntwo cat\ncat\n");
        const Outcome out = runSearch(q);
        QVERIFY(out.finished);
        QVERIFY(out.results.at(0).fromOpenPage);
        QCOMPARE(rows(root, out.results).mid(0, 2), (QStringList{"app.js:2:4:1", "app.js:3:0:1"}));
    }

    // A link to a page is the page: searched once, so a replace cannot run twice on it.
    void aFileReachedTwiceIsSearchedOnce()
    {
        // A folder of its own, because an extra page or link in the shared tree would change the
        // counts other tests compare.
        QTemporaryDir other;
        writeFileBytes(other.filePath(QStringLiteral("a.html")), "cat\n");
        QFile::link(QStringLiteral("a.html"), other.filePath(QStringLiteral("b.html")));
        const Outcome out = runSearch(query(other.path(), QStringLiteral("cat")));
        // Whichever name the folder lists first stands for the file.
        const QStringList found = rows(other.path(), out.results);
        QVERIFY2(found == QStringList{"a.html:1:0:1"} || found == QStringList{"b.html:1:0:1"}, qPrintable(found.join(u' ')));
    }

    void longLinesAreCutAroundTheMatch()
    {
        QTemporaryDir other;
        writeFileBytes(other.filePath(QStringLiteral("min.js")), QByteArray(5000, 'x') + "needle" + QByteArray(5000, 'y'));
        const Outcome out = runSearch(query(other.path(), QStringLiteral("needle")));
        QCOMPARE(out.results.size(), 1);
        const FoundLines &l = out.results.at(0).lines.at(0);
        // The column counts from the start of the whole line, not of the shortened text, so it
        // cannot be used as an index into l.text.
        QCOMPARE(l.column, 5000);
        QVERIFY(l.text.size() < 400);
        // One neighbour on each side shows that the cut keeps the match together with text around
        // it.
        QVERIFY(l.text.contains(QStringLiteral("xneedley")));
    }

    void queriesThatCannotRunSayWhy_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("regex");
        // Folders are relative to dir, so "site" is the shared tree and is valid. That leaves the
        // empty text, and in the last row the unclosed group, as the one reason to refuse.
        QTest::newRow("no text") << "site" << "" << false;
        QTest::newRow("no folder") << "missing" << "cat" << false;
        QTest::newRow("a file for a folder") << "site/app.js" << "cat" << false;
        QTest::newRow("bad expression") << "site" << "(cat" << true;
    }
    void queriesThatCannotRunSayWhy()
    {
        QFETCH(QString, folder);
        QFETCH(QString, text);
        QFETCH(bool, regex);
        FolderSearch search;
        QString error;
        // A refusal comes from start() itself, so no event loop has to run before the error is
        // read.
        QVERIFY(!search.start(query(dir.filePath(folder), text, {false, false, regex}), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!search.isRunning());
    }

    void cancelStopsTheSearchAndDeliversNothingMore()
    {
        QTemporaryDir big;
        // 20 folders of 150 pages make 3000 files, enough work that a search cancelled at once
        // cannot be done already.
        for (int d = 0; d < 20; ++d) {
            const QString folder = big.filePath(QString::number(d));
            QDir().mkpath(folder);
            for (int f = 0; f < 150; ++f)
                writeFileBytes(folder + QStringLiteral("/%1.html").arg(f), QByteArray(2000, 'a') + "cat\n");
        }
        FolderSearch search;
        QSignalSpy ready(&search, &FolderSearch::resultsReady);
        QSignalSpy finished(&search, &FolderSearch::finished);
        QVERIFY(search.start(query(big.path(), QStringLiteral("cat"))));
        // The event loop has not run since start(), so no result has been delivered here yet. The
        // cancelled search must still send finished, which the next line waits for.
        search.cancel();
        QVERIFY(finished.wait(30000) || finished.count() == 1);
        QVERIFY(search.wasCancelled());
        QVERIFY(!search.isRunning());
        // Results found before the cancel took effect must be dropped, not left for the next take.
        QVERIFY(search.takeResults().isEmpty());
        QVERIFY(search.tally().searched < 3000);

        // Run to its end, the same tree gives every file, in order.
        QList<FileResult> all;
        // Connected only now, so that nothing of the cancelled run can get into the list. The same
        // search object is started again, which also shows that a cancel leaves it usable.
        connect(&search, &FolderSearch::resultsReady, this, [&] { all += search.takeResults(); });
        QVERIFY(search.start(query(big.path(), QStringLiteral("cat"))));
        // The spy already holds the cancelled run's signal, so its count proves nothing here;
        // wait() has to see a new one.
        QVERIFY(finished.wait(60000));
        all += search.takeResults();
        QCOMPARE(all.size(), 3000);
        // Names sort as text, not as numbers: folder "9" comes after "19" and "99.html" after
        // "149.html". By number the last file would be 19/149.html.
        QCOMPARE(QDir(big.path()).relativeFilePath(all.first().path), QStringLiteral("0/0.html"));
        QCOMPARE(QDir(big.path()).relativeFilePath(all.at(1).path), QStringLiteral("0/1.html"));
        QCOMPARE(QDir(big.path()).relativeFilePath(all.last().path), QStringLiteral("9/99.html"));
    }

    void namePatterns_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("patterns");
        QTest::addColumn<bool>("matches");
        // Patterns are separated by semicolons and one that fits is enough. Case is ignored, and
        // an empty list lets every name through.
        QTest::newRow("suffix") << "index.html" << "*.html;*.css" << true;
        QTest::newRow("suffix in capitals") << "INDEX.HTML" << "*.html" << true;
        QTest::newRow("other type") << "notes.txt" << "*.html; *.css" << false;
        QTest::newRow("wildcard") << "page-2.htm" << "page-?.htm" << true;
        QTest::newRow("no patterns") << "anything" << "" << true;
        // The pattern needs the dot, so a file that is merely called "html" does not fit.
        QTest::newRow("name only") << "html" << "*.html" << false;
    }
    void namePatterns()
    {
        QFETCH(QString, name);
        QFETCH(QString, patterns);
        QFETCH(bool, matches);
        QCOMPARE(FolderSearch::nameMatches(name, patterns), matches);
    }

    // Permission bits hold only for a user other than root: the search runs as nobody.
    void anUnreadablePageIsCountedAsNobody()
    {
        if (::geteuid() != 0)
            QSKIP("runs as root, which reads every file; as another user the search test covers it");
        // QTemporaryDir makes a folder that only its owner may enter. The mode 0755 set below lets
        // nobody reach the helper and the tree inside.
        QTemporaryDir shared(QDir::tempPath() + QStringLiteral("/pelmora-fif-XXXXXX"));
        QVERIFY(shared.isValid());
        ::chmod(QFile::encodeName(shared.path()).constData(), 0755);
        const QString helper = shared.filePath(QStringLiteral("search"));
        // The helper is run from a copy in the shared folder, since nobody may lack access to the
        // folder the tests were built in.
        QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/folder_search_helper"), helper));
        ::chmod(QFile::encodeName(helper).constData(), 0755);
        const QString tree = shared.filePath(QStringLiteral("site"));
        makeTree(tree);
        QProcess p;
        // setpriv changes user and group and drops root's extra groups, then runs the helper with
        // the tree and the text to find as its arguments.
        p.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                                            QStringLiteral("--clear-groups"), helper, tree, QStringLiteral("cat")});
        QVERIFY(p.waitForFinished(60000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Compared with a run as root, secret.html has no row and is counted as unreadable
        // instead, so 5 pages are searched and not 6.
        QCOMPARE(lines, (QStringList{"app.js:1", "index.html:1", "index.html:2", "latin.html:1", "style.css:2",
                                     "sub/page.html:2", "searched 5 binary 1 unreadable 1 loops 1"}));
    }

    // ---- Replace in files on disk ----

    void replacingKeepsEncodingAndLineBreaks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("with");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("CR LF") << "a.html" << QByteArray("a cat\r\nb cat\r\n") << "dog" << QByteArray("a dog\r\nb dog\r\n");
        QTest::newRow("LF, no final break") << "a.css" << QByteArray("cat\ncat") << "dog" << QByteArray("dog\ndog");
        // The literal is split after the mark because "c" and "a" are hex digits: written in one
        // piece, "\xBFcat" would be read as a longer escape.
        QTest::newRow("UTF-8 with a mark") << "a.js" << QByteArray("\xEF\xBB\xBF" "cat \xC3\xA9\n") << "d\xC3\xB6g"
                                           << QByteArray("\xEF\xBB\xBF" "d\xC3\xB6g \xC3\xA9\n");
        // The replacement arrives as UTF-8 in the test's source but must be written in the page's
        // encoding: ö becomes the single byte F6, and the é already there stays E9.
        QTest::newRow("Windows-1252") << "a.html" << QByteArray("caf\xE9 cat\r\n") << "d\xC3\xB6g"
                                      << QByteArray("caf\xE9 d\xF6g\r\n");
        // Three kinds of break in one file, each of which must come back unchanged instead of
        // being made uniform.
        QTest::newRow("each line's own break") << "a.html" << QByteArray("cat\r\ncat\ncat\r") << "dog"
                                               << QByteArray("dog\r\ndog\ndog\r");
        // Windows-1252 has no ā (U+0101). In HTML it can be written as a character reference, so
        // the replace succeeds and the file keeps its encoding.
        QTest::newRow("Windows-1252 page, a character it lacks") << "a.html" << QByteArray("caf\xE9 cat\n")
                                                                 << "\xC4\x81" << QByteArray("caf\xE9 &#x101;\n");
    }
    void replacingKeepsEncodingAndLineBreaks()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, before);
        QFETCH(QString, with);
        QFETCH(QByteArray, after);
        QTemporaryDir other;
        const QString path = other.filePath(name);
        QVERIFY(writeFileBytes(path, before));
        const FindEngine::Search search(QStringLiteral("cat"), {});
        // The identity is read just before the call, so the check for a changed file passes and
        // only the rewriting is tested.
        const FolderReplace::Outcome out = FolderReplace::replaceInFile(path, DocumentFile::identityOf(path), search, with);
        QVERIFY2(out.ok, qPrintable(out.reason));
        QCOMPARE(readFileBytes(path), after);
        QCOMPARE(out.count, before.count("cat"));
    }

    void aFileThatCannotTakeTheReplacementIsLeftAlone_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<bool>("changedSince");
        // A style sheet does not understand HTML character references, so ā has no form the file
        // could hold and the replace must refuse. The byte E9 is what makes the file Windows-1252.
        QTest::newRow("Windows-1252 style sheet, a character it lacks") << "a.css" << QByteArray("caf\xE9 cat\n") << false;
        // Inside a script element browsers do not decode references: "&#x101;" would end up as
        // those letters in the code, so this page is refused although it is HTML.
        QTest::newRow("Windows-1252 page, the character in a script") << "a.html"
                                                                      << QByteArray("<script>caf\xE9 cat</script>\n") << false;
        QTest::newRow("changed since the search") << "a.html" << QByteArray("cat\n") << true;
    }
    void aFileThatCannotTakeTheReplacementIsLeftAlone()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, before);
        QFETCH(bool, changedSince);
        QTemporaryDir other;
        const QString path = other.filePath(name);
        QVERIFY(writeFileBytes(path, "x"));
        // Taken while the file holds just "x". The row "changed since the search" passes this old
        // identity on, and the file is rewritten after it; the other rows read a fresh identity
        // once their content is in place.
        const FileIdentity seen = DocumentFile::identityOf(path);
        if (!changedSince)
            QVERIFY(writeFileBytes(path, before));
        const FileIdentity identity = changedSince ? seen : DocumentFile::identityOf(path);
        if (changedSince)
            QVERIFY(writeFileBytes(path, before + "more"));
        const FolderReplace::Outcome out = FolderReplace::replaceInFile(
            path, identity, FindEngine::Search(QStringLiteral("cat"), {}), QStringLiteral("\u0101"));
        QVERIFY(!out.ok);
        QVERIFY(!out.reason.isEmpty());
        // The bytes must be those last written, so a refusal may not leave a half-done change.
        QCOMPARE(readFileBytes(path), changedSince ? before + "more" : before);
        // Hidden files are counted as well, so a temporary file left beside the page would fail
        // the test.
        QCOMPARE(QDir(other.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }
};

PELMORA_CORE_TEST_MAIN(FolderSearchTest)
#include "tst_folder_search.moc"
