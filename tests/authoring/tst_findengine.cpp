/*
 * Tests the plain text functions of FindEngine without a window: finding, counting and replacing.
 * Two tables feed test functions that check the related calls against each other, so the number of
 * matches counted must agree with the number replaced. The remaining tests cover a large text and
 * a replace that calls back between matches and can be stopped by the answer.
 */
#include "core/authoring/FindEngine.h"
#include "support/CoreTestMain.h"

#include <QtTest>

using namespace FindEngine;

class FindEngineTest : public QObject
{
    Q_OBJECT

private slots:
    // "first" and "count" both hold from position "from" onwards, so matches that begin earlier
    // are in neither. Nothing found is -1 and 0.
    void findsAndCountsFromStart_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("from");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("count");

        QTest::newRow("three letter cases, any case") << "Cat cat CAT" << "cat" << 0 << false << 0 << 3;
        QTest::newRow("three letter cases, exact") << "Cat cat CAT" << "cat" << 0 << true << 4 << 1;
        QTest::newRow("upper case search text") << "Cat cat CAT" << "CAT" << 0 << false << 0 << 3;
        // After a match the search goes on behind it: "aa" is found at 0 and 2. Overlapping
        // matches would make 3.
        QTest::newRow("matches do not overlap") << "aaaa" << "aa" << 0 << true << 0 << 2;
        // From 1 the matches are at 1 and 3, and no letter is left over; the one before the start
        // is ignored.
        QTest::newRow("odd run leaves a rest") << "aaaaa" << "aa" << 1 << true << 1 << 2;
        QTest::newRow("matches before the start not counted") << "cat cat cat" << "cat" << 1 << false << 4 << 2;
        // "cat" begins at 1, before the start at 2, so its remaining letters do not count as a
        // match.
        QTest::newRow("start inside a match") << "xcatx" << "cat" << 2 << false << -1 << 0;
        QTest::newRow("start after the last match") << "cat dog" << "cat" << 3 << false << -1 << 0;
        QTest::newRow("start at the end") << "cat" << "cat" << 3 << false << -1 << 0;
        QTest::newRow("no match anywhere") << "dog" << "cat" << 0 << false << -1 << 0;
        QTest::newRow("exactly one match") << "a cat" << "cat" << 0 << false << 2 << 1;
        QTest::newRow("match at the very end") << "dogcat" << "cat" << 0 << true << 3 << 1;
        QTest::newRow("empty search text") << "cat" << "" << 0 << false << -1 << 0;
        QTest::newRow("longer than the text") << "ca" << "cat" << 0 << false << -1 << 0;
        // Positions are UTF-16 units: an emoji takes two.
        QTest::newRow("non-ASCII before") << QString::fromUtf8("é€漢\xF0\x9F\x98\x80 Cat cat") << "cat" << 0 << false
                                           << 6 << 2;
        // Ignoring case must work for accented letters as well as for A to Z.
        QTest::newRow("non-ASCII letters, any case") << QString::fromUtf8("ÉTÉ été") << QString::fromUtf8("été") << 0
                                                      << false << 0 << 2;
        QTest::newRow("non-ASCII letters, exact") << QString::fromUtf8("ÉTÉ été") << QString::fromUtf8("été") << 0
                                                   << true << 4 << 1;
    }
    void findsAndCountsFromStart()
    {
        QFETCH(QString, text);
        QFETCH(QString, what);
        QFETCH(int, from);
        QFETCH(bool, matchCase);
        QFETCH(int, first);
        QFETCH(int, count);
        const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
        QCOMPARE(indexOf(text, what, from, cs), qsizetype(first));
        QCOMPARE(countOccurrences(text, what, from, cs), qsizetype(count));
    }

    void replacesEveryOccurrenceOnce_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("with");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("count");

        QTest::newRow("aa by b in aaaa") << "aaaa" << "aa" << "b" << "bb" << 2;
        // Text just put in is not searched again. If it were, the "a" in each new "ab" would match
        // without end.
        QTest::newRow("a by ab replaces the old ones only") << "a-a" << "a" << "ab" << "ab-ab" << 2;
        // The test passes no case option to replaceAll(), and without one the letter case has to
        // match.
        QTest::newRow("letter case matters") << "Cat" << "cat" << "dog" << "Cat" << 0;
        QTest::newRow("at both ends") << "catXcat" << "cat" << "dog" << "dogXdog" << 2;
        QTest::newRow("whole text") << "cat" << "cat" << "kitten" << "kitten" << 1;
        QTest::newRow("adjacent") << "catcatcat" << "cat" << "c" << "ccc" << 3;
        // Two pairs become "b", and the fifth "a" has no partner, so it is kept.
        QTest::newRow("shorter result of a run") << "aaaaa" << "aa" << "b" << "bba" << 2;
        QTest::newRow("line breaks kept") << "a\nb\na" << "a" << "xy" << "xy\nb\nxy" << 2;
        QTest::newRow("non-ASCII around") << QString::fromUtf8("€a漢a\xF0\x9F\x98\x80")
                                          << "a" << QString::fromUtf8("é") << QString::fromUtf8("€é漢é\xF0\x9F\x98\x80")
                                          << 2;
        QTest::newRow("empty find changes nothing") << "abc" << "" << "x" << "abc" << 0;
    }
    void replacesEveryOccurrenceOnce()
    {
        QFETCH(QString, text);
        QFETCH(QString, find);
        QFETCH(QString, with);
        QFETCH(QString, expected);
        QFETCH(int, count);
        const ReplaceResult r = replaceAll(text, find, with);
        QCOMPARE(r.status, ReplaceResult::Done);
        QCOMPARE(r.text, expected);
        QCOMPARE(r.count, qsizetype(count));
        // The short form returns the text alone and must agree with the full result.
        QCOMPARE(replaceEverywhere(text, find, with), expected);
        // An empty search text is left out here. Its count of 0 is checked in the table for
        // finding and counting.
        if (!find.isEmpty())
            QCOMPARE(countOccurrences(text, find), qsizetype(count));
    }

    // Far beyond any 16-bit counter.
    void replacesFortyThousandOccurrences()
    {
        QString text;
        QString expected;
        for (int i = 0; i < 40000; ++i) {
            text += QStringLiteral("line %1 hello there\n").arg(i);
            // The expected text is built on its own, line by line. The replacement contains the
            // search text, so a second pass over replaced text would give "hello!!" and show up
            // here.
            expected += QStringLiteral("line %1 hello! there\n").arg(i);
        }
        QCOMPARE(countOccurrences(text, QStringLiteral("hello")), qsizetype(40000));
        const ReplaceResult r = replaceAll(text, QStringLiteral("hello"), QStringLiteral("hello!"));
        QCOMPARE(r.status, ReplaceResult::Done);
        QCOMPARE(r.count, qsizetype(40000));
        // A plain comparison, because QCOMPARE would try to print both very long texts on failure.
        QVERIFY(r.text == expected);
    }

    void pausesBetweenMatchesAndCanBeStopped()
    {
        // 2000 characters with exactly 1000 matches of "a", so pauses and matches can be compared
        // one to one.
        const QString text = QStringLiteral("ab").repeated(1000);
        int pauses = 0;
        // Interval 0: a pause after every match.
        ReplaceResult r = replaceAll(text, QStringLiteral("a"), QStringLiteral("x"), [&] { return ++pauses > 0; }, 0);
        QCOMPARE(r.status, ReplaceResult::Done);
        QCOMPARE(r.text, QStringLiteral("xb").repeated(1000));
        // One call for each match, the last one included.
        QCOMPARE(pauses, 1000);

        pauses = 0;
        // The callback returns true to go on and false to stop. The tenth call is the first to
        // return false, so the replace ends there and the callback is not asked again.
        r = replaceAll(text, QStringLiteral("a"), QStringLiteral("x"), [&] { return ++pauses < 10; }, 0);
        QCOMPARE(r.status, ReplaceResult::Cancelled);
        QCOMPARE(pauses, 10);
        // A stopped replace gives back neither the part done so far nor its count. Callers must
        // look at the status before they use the text, or they would put an empty one in its
        // place.
        QVERIFY(r.text.isEmpty());
        QCOMPARE(r.count, qsizetype(0));
    }
};

PELMORA_CORE_TEST_MAIN(FindEngineTest)
#include "tst_findengine.moc"
