/*
 * Replays short scripts of adds and deletions against a recent-files list kept in a real settings
 * database, then compares the list and the stored keys with what each script should leave. The
 * helpers turn a step letter into a path and back, so the data tables stay readable. Two further
 * tests set up the stored state directly, to pin how keys are renumbered after pruning and how the
 * stored count governs reading. The last one checks the path test for being inside a folder on
 * text alone. The rows share one temporary folder and one settings store, so init() has to clear
 * both settings groups before each row.
 */
#include "core/common/Services.h"
#include "core/files/AppSettings.h"
#include "core/files/RecentFiles.h"
#include "support/CoreTestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The stored list on a real settings database. Steps are written as words:
// "+x" opens/saves file x (creating it), "-x" deletes file x, "~x" adds x from the
// temp folder. Files are named by their step letters inside a private folder.
class RecentFilesTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString site() const { return m_dir.path() + QStringLiteral("/site/"); }
    QString temp() const { return m_dir.path() + QStringLiteral("/temp/"); }

    // A new object on each call, so a comparison through list() sees what reached the store and
    // not something held only by the object that did the adding.
    RecentFiles list() const { return RecentFiles(testServices().store, temp()); }

    QString pathOf(const QString &name) const { return site() + name + QStringLiteral(".htm"); }

    void touch(const QString &path)
    {
        QFile f(path);
        // A failure here leaves only this helper: it is recorded, but the calling test runs on.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
    }

    QStringList namesOf(const QStringList &paths) const
    {
        QStringList out;
        // ".htm" is the 4 characters cut, so site() + "a.htm" becomes "a". A path outside site()
        // is kept whole, so a stray entry shows up in the failure message.
        for (const QString &p : paths)
            out << (p.startsWith(site()) ? p.mid(site().size()).chopped(4) : p);
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir().mkpath(site()));
        QVERIFY(QDir().mkpath(temp()));
    }

    void init()
    {
        testAppSettings().remove(QStringLiteral("File Count"));
        testAppSettings().remove(QStringLiteral("Recent Files"));
        // This removes the folder itself too, and touch() cannot create a file until mkpath() has
        // made it again.
        QDir(site()).removeRecursively();
        QDir().mkpath(site());
    }

    void listShiftsAsFilesAreOpened_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("expected");

        QTest::newRow("first file") << "+a" << "a";
        QTest::newRow("newest first") << "+a +b +c" << "c b a";
        // Seven entries are the limit: adding h pushes out a, the oldest.
        QTest::newRow("eight files: the first falls off") << "+a +b +c +d +e +f +g +h" << "h g f e d c b";
        QTest::newRow("re-opening entry 3 of five moves it up") << "+a +b +c +d +e +c" << "c e d b a";
        QTest::newRow("re-opening entry 1 changes nothing") << "+a +b +b" << "b a";
        // The list is g f e d c b a before the last step. Moving d to the front shifts only g, f
        // and e down by one.
        QTest::newRow("saving entry 4 of seven: 5 to 7 stay") << "+a +b +c +d +e +f +g +d" << "d g f e c b a";
        QTest::newRow("saving entry 7 of seven") << "+a +b +c +d +e +f +g +a" << "a g f e d c b";
        QTest::newRow("letter case makes two entries") << "+a +A" << "A a";
        QTest::newRow("a missing file is pruned on the next add") << "+a +b +c -b +d" << "d c a";
        // With every stored file missing, none is pruned; a and b stay listed behind c.
        QTest::newRow("all gone: short list kept") << "+a +b -a -b +c" << "c b a";
        QTest::newRow("all gone: full list drops the oldest")
            << "+a +b +c +d +e +f +g -a -b -c -d -e -f -g +h" << "h g f e d c b";
        QTest::newRow("temp-folder files never enter") << "+a ~t +b ~u" << "b a";
        QTest::newRow("only temp files") << "~t" << "";
    }
    void listShiftsAsFilesAreOpened()
    {
        QFETCH(QString, steps);
        QFETCH(QString, expected);
        const RecentFiles recent = list();
        for (const QString &step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString name = step.mid(1);
            if (step.startsWith(QLatin1Char('+'))) {
                touch(pathOf(name));
                QVERIFY(recent.add(pathOf(name)));
            } else if (step.startsWith(QLatin1Char('-'))) {
                QVERIFY(QFile::remove(pathOf(name)));
            } else {
                const QString p = temp() + name + QStringLiteral(".htm");
                touch(p);
                QVERIFY(!recent.add(p));
            }
        }
        const QStringList want = expected.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QCOMPARE(namesOf(list().entries()), want);
        // The store itself: the count and keys "1".."n" in position order.
        const QString count = testAppSettings().value(QStringLiteral("File Count"), QStringLiteral("Count"));
        // Without a "+" step no count is ever written, so "~t" expects an empty value and not "0".
        QCOMPARE(count, want.isEmpty() && !steps.contains(QLatin1Char('+')) ? QString() : QString::number(want.size()));
        for (int i = 0; i < want.size(); ++i)
            QCOMPARE(testAppSettings().value(QStringLiteral("Recent Files"), QString::number(i + 1)), pathOf(want.at(i)));
    }

    void pruneRewritesKeysInOrder()
    {
        const RecentFiles recent = list();
        for (const char *n : {"a", "b", "c", "d"}) {
            touch(pathOf(QString::fromLatin1(n)));
            recent.add(pathOf(QString::fromLatin1(n)));
        }
        QFile::remove(pathOf(QStringLiteral("c")));
        QFile::remove(pathOf(QStringLiteral("a")));
        list().prune();
        QCOMPARE(testAppSettings().value(QStringLiteral("File Count"), QStringLiteral("Count")), QStringLiteral("2"));
        // The list was d c b a. Without c and a, b moves from key 3 to key 2, and the old keys 3
        // and 4 must be gone.
        const AppSettingPairs pairs = testAppSettings().values(QStringLiteral("Recent Files"));
        QCOMPARE(pairs.size(), 2);
        QCOMPARE(pairs.at(0), qMakePair(QStringLiteral("1"), pathOf(QStringLiteral("d"))));
        QCOMPARE(pairs.at(1), qMakePair(QStringLiteral("2"), pathOf(QStringLiteral("b"))));
    }

    void keysAboveTheCountAreIgnored()
    {
        testAppSettings().setValue(QStringLiteral("File Count"), QStringLiteral("Count"), QStringLiteral("2"));
        testAppSettings().setValue(QStringLiteral("Recent Files"), QStringLiteral("1"), QStringLiteral("/x/one"));
        testAppSettings().setValue(QStringLiteral("Recent Files"), QStringLiteral("3"), QStringLiteral("/x/stale"));
        // The count of 2 decides the length: key 2 is absent and reads as an empty string, and key
        // 3 is ignored.
        QCOMPARE(list().entries(), QStringList({QStringLiteral("/x/one"), QString()}));
        QVERIFY(!list().isFirstRun());
        // Only the count goes; keys 1 and 3 remain, yet the list must read as empty and as a first
        // run.
        testAppSettings().remove(QStringLiteral("File Count"));
        QVERIFY(list().isFirstRun());
        QCOMPARE(list().entries(), QStringList());
    }

    void insideTempFolder_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("inside");
        QTest::newRow("directly inside") << "/tmp/Untitled1.htm" << "/tmp/" << true;
        QTest::newRow("below") << "/tmp/view/page.htm" << "/tmp/" << true;
        QTest::newRow("folder without slash") << "/tmp/page.htm" << "/tmp" << true;
        QTest::newRow("a folder of the same name elsewhere") << "/home/me/tmp/page.htm" << "/tmp/" << false;
        // A bare prefix match on "/tmp" would wrongly accept this one; the match has to end at a
        // slash.
        QTest::newRow("a longer folder name") << "/tmpx/page.htm" << "/tmp/" << false;
        // The path resolves to /home/page.htm, so ".." must be worked out before comparing.
        QTest::newRow("dot-dot out of it") << "/tmp/../home/page.htm" << "/tmp/" << false;
        QTest::newRow("letter case counts") << "/TMP/page.htm" << "/tmp/" << false;
    }
    void insideTempFolder()
    {
        QFETCH(QString, path);
        QFETCH(QString, folder);
        QFETCH(bool, inside);
        QCOMPARE(RecentFiles::isInsideFolder(path, folder), inside);
    }
};

PELMORA_CORE_TEST_MAIN(RecentFilesTest)
#include "tst_recent_files.moc"
