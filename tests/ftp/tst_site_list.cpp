/*
 * Tests the stored list of upload sites and the password scrambler without a program window. A
 * site is spread over parallel sections for addresses, user names and passwords, with its position
 * as the key, and the marker is one more key among the names. Storing puts the new site at
 * position 0 and moves the others down. seed() writes the sections directly, so a test knows the
 * exact state before it calls storeNewSite() or menuState(). All tests share one store, so init()
 * empties these sections before each.
 */
#include "core/common/Services.h"
#include "core/files/AppSettings.h"
#include "core/files/EditorSettings.h"
#include "core/ftp/Scrambler.h"
#include "core/ftp/SiteList.h"
#include "core/ftp/Keyring.h"
#include "support/CoreTestMain.h"

#include <QTest>

namespace {

// Built at the first call and kept for the whole run. Statics are destroyed in reverse order, so
// the keyring, declared first, is still there while the list goes away.
SiteList &siteList()
{
    static const Keyring keyring;
    static SiteList list(testServices().store, keyring);
    return list;
}

// Removing the names takes the marker along, because it is a key in the same section.
void clearSites()
{
    testAppSettings().remove(SiteList::sitesSection);
    testAppSettings().remove(SiteList::namesSection);
    testAppSettings().remove(SiteList::passesSection);
}

// Fills positions 0..n-1 as "site<p>.example.com" / "user<p>" / "pass<p>" (unscrambled).
void seed(int n)
{
    // Sets no marker; a test that needs one writes it afterwards. The plain passwords make it
    // visible later that stored ones are moved as they are and not scrambled again.
    for (int p = 0; p < n; ++p) {
        const QString k = QString::number(p);
        testAppSettings().setValue(SiteList::sitesSection, k, QStringLiteral("site%1.example.com").arg(p));
        testAppSettings().setValue(SiteList::namesSection, k, QStringLiteral("user%1").arg(p));
        testAppSettings().setValue(SiteList::passesSection, k, QStringLiteral("pass%1").arg(p));
    }
}

} // namespace

class TestSiteList : public QObject
{
    Q_OBJECT

private slots:
    void init() { clearSites(); }

    void scrambleRoundTrips_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::newRow("empty") << "" << "kqv507";
        QTest::newRow("short") << "pw" << "kqv507";
        // 21 characters over a key of six, so the key has to start over several times.
        QTest::newRow("longer than the key") << "correct horse battery" << "kqv507";
        QTest::newRow("latin-1") << QString::fromLatin1("\xe9t\xe9\xff") << "kqv507";
        QTest::newRow("beyond latin-1 and an emoji") << QString::fromUtf8("\xe2\x82\xac-\xf0\x9f\x98\x80") << "kqv507";
        QTest::newRow("one-character key") << "abcabc" << "z";
    }
    // Scrambling is an exclusive or with the key, so one function does both directions and the
    // length never changes.
    void scrambleRoundTrips()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        const QString s = scramblePassword(text, key);
        QCOMPARE(s.size(), text.size());
        QCOMPARE(scramblePassword(s, key), text);
        // An empty text stays empty, so it cannot be expected to differ.
        if (!text.isEmpty())
            QVERIFY(s != text);
        // Still a valid text (surrogates stay paired), so the store can keep it.
        QCOMPARE(QString::fromUtf8(s.toUtf8()), s);
    }

    void pairingStartsAtTheKeysSecondCharacter()
    {
        // Text characters 1..5 pair with key characters 2..6, character 6 with key character 1.
        const QString key = QStringLiteral("kqv507");
        // One character more than the key, so the wrap is covered: the sixth A meets "k" and the
        // seventh "q" again. The first is 0x41 against "q", 0x71, which gives 0x30, the digit "0".
        const QString text = QStringLiteral("AAAAAAA");
        const QString s = scramblePassword(text, key);
        const QString order = QStringLiteral("qv507kq");
        for (int i = 0; i < text.size(); ++i)
            QCOMPARE(s.at(i).unicode(), ushort('A' ^ order.at(i).unicode()));
        // A character equal to its key character becomes code 0.
        QCOMPARE(scramblePassword(QStringLiteral("qv"), key), QString(2, QChar(0)));
    }

    void codeZeroSurvivesTheStore()
    {
        // Under the default key "q", "v" and "5" meet themselves and become three codes 0, while
        // "x" meets "0" and becomes "H". A store that ended the text at code 0 would lose all of
        // it.
        const QString stored = scramblePassword(QStringLiteral("qv5x"), scrambleKey(testServices().settings));
        QVERIFY(stored.contains(QChar(0)));
        QCOMPARE(siteList().storeNewSite(QStringLiteral("ftp.a.com"), QStringLiteral("me"), QStringLiteral("qv5x"), true,
                              scrambleKey(testServices().settings)),
                 SiteList::StoreResult::Stored);
        QCOMPARE(siteList().site(0).storedPassword, stored);
        QCOMPARE(scramblePassword(siteList().site(0).storedPassword, scrambleKey(testServices().settings)), QStringLiteral("qv5x"));
    }

    void keyIsASettingWithTheDefault()
    {
        QCOMPARE(scrambleKey(testServices().settings), QStringLiteral("kqv507"));
        setScrambleKey(testServices().settings, QStringLiteral("other9"));
        QCOMPARE(scrambleKey(testServices().settings), QStringLiteral("other9"));
        // Also puts the default back for the tests that follow, which use the same settings.
        setScrambleKey(testServices().settings, QString());
        QCOMPARE(scrambleKey(testServices().settings), QStringLiteral("kqv507"));
    }

    void storingShiftsTheList_data()
    {
        QTest::addColumn<int>("existing");
        QTest::addColumn<QString>("marker");
        QTest::addColumn<QString>("markerAfter");
        QTest::addColumn<int>("countAfter");
        // The list holds twelve sites at most, positions 0 to 11. The marker names a position and
        // goes up by one with its site, so 5 becomes 6; a site at 11 drops out and takes its
        // marker with it.
        QTest::newRow("first site, no marker") << 0 << "" << "" << 1;
        QTest::newRow("fourth site, marker 1 becomes 2") << 3 << "1" << "2" << 4;
        QTest::newRow("fourth site, no marker") << 3 << "" << "" << 4;
        QTest::newRow("full list drops position 11") << 12 << "5" << "6" << 12;
        QTest::newRow("marked site dropped from 11: marker removed") << 12 << "11" << "" << 12;
        QTest::newRow("marker 10 becomes 11") << 12 << "10" << "11" << 12;
    }
    void storingShiftsTheList()
    {
        QFETCH(int, existing);
        QFETCH(QString, marker);
        QFETCH(QString, markerAfter);
        QFETCH(int, countAfter);
        seed(existing);
        if (!marker.isEmpty())
            testAppSettings().setValue(SiteList::namesSection, SiteList::markerKey, marker);

        QCOMPARE(siteList().storeNewSite(QStringLiteral("new.example.com"), QStringLiteral("newuser"), QStringLiteral("pw"),
                              true, QStringLiteral("kqv507")),
                 SiteList::StoreResult::Stored);

        QCOMPARE(siteList().site(0).url, QStringLiteral("new.example.com"));
        QCOMPARE(siteList().site(0).user, QStringLiteral("newuser"));
        QCOMPARE(siteList().site(0).storedPassword, scramblePassword(QStringLiteral("pw"), QStringLiteral("kqv507")));
        // Position p must now hold what was at p - 1 in all three sections: with three seeded
        // sites, position 3 has site2, user2 and pass2.
        for (int p = 1; p < countAfter; ++p) {
            QCOMPARE(siteList().site(p).url, QStringLiteral("site%1.example.com").arg(p - 1));
            QCOMPARE(siteList().site(p).user, QStringLiteral("user%1").arg(p - 1));
            QCOMPARE(siteList().site(p).storedPassword, QStringLiteral("pass%1").arg(p - 1));
        }
        QCOMPARE(testAppSettings().values(SiteList::sitesSection).size(), countAfter);
        // Position 12 lies past the end even of a full list. An address here would mean that the
        // oldest site was moved on instead of dropped.
        QVERIFY(siteList().site(12).url.isEmpty());
        QCOMPARE(siteList().marker(), markerAfter);
        // The marker is never counted among the user names.
        QCOMPARE(testAppSettings().values(SiteList::namesSection).size(), countAfter + (markerAfter.isEmpty() ? 0 : 1));
    }

    void duplicatesAreRefusedExactly()
    {
        seed(3);
        testAppSettings().setValue(SiteList::namesSection, SiteList::markerKey, QStringLiteral("2"));
        // The match is at position 1, with another user name. The store must be refused before
        // anything moves, so the marker, position 0 and the count are all checked afterwards.
        QCOMPARE(siteList().storeNewSite(QStringLiteral("site1.example.com"), QStringLiteral("x"), QString(), false, "kqv507"),
                 SiteList::StoreResult::Duplicate);
        QCOMPARE(siteList().marker(), QStringLiteral("2"));
        QCOMPARE(siteList().site(0).url, QStringLiteral("site0.example.com"));
        QCOMPARE(testAppSettings().values(SiteList::sitesSection).size(), 3);

        // Letter case makes another site.
        QCOMPARE(siteList().storeNewSite(QStringLiteral("SITE1.example.com"), QStringLiteral("x"), QString(), false, "kqv507"),
                 SiteList::StoreResult::Stored);
        QCOMPARE(siteList().site(0).url, QStringLiteral("SITE1.example.com"));
        // This store went through, so the marked site moved from 2 to 3.
        QCOMPARE(siteList().marker(), QStringLiteral("3"));
    }

    void passwordKeptOnlyWhenSaved()
    {
        QCOMPARE(siteList().storeNewSite(QStringLiteral("a.com"), QStringLiteral("u"), QStringLiteral("typed"), false, "kqv507"),
                 SiteList::StoreResult::Stored);
        QCOMPARE(siteList().site(0).storedPassword, QString());
        // An entry is written for the password even when it is not saved, so this section has one
        // value for each site.
        QCOMPARE(testAppSettings().values(SiteList::passesSection).size(), 1);
    }

    void urlChecks_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stripped");
        QTest::addColumn<bool>("host");
        QTest::newRow("plain host") << "ftp.example.com" << "ftp.example.com" << true;
        QTest::newRow("scheme stripped") << "ftp://ftp.example.com" << "ftp.example.com" << true;
        QTest::newRow("only the first scheme") << "ftp://a://b.c" << "a://b.c" << true;
        QTest::newRow("scheme, no dot after it") << "ftp://localhost" << "localhost" << false;
        QTest::newRow("host and port") << "127.0.0.1:2121" << "127.0.0.1:2121" << true;
        QTest::newRow("empty") << "" << "" << false;
    }
    void urlChecks()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stripped);
        QCOMPARE(SiteList::stripScheme(typed), stripped);
        QTEST(SiteList::looksLikeHost(SiteList::stripScheme(typed)), "host");
    }

    void menuShowsElevenSitesAndTheMarker_data()
    {
        QTest::addColumn<int>("sites");
        QTest::addColumn<QString>("marker");
        QTest::addColumn<int>("visible");
        QTest::addColumn<int>("checked");
        QTest::newRow("one site") << 1 << "" << 1 << -1;
        QTest::newRow("three, marker 2") << 3 << "2" << 3 << 2;
        // Twelve sites are stored, but the menu shows only 0 to 10; the one at 11 has no visible
        // slot.
        QTest::newRow("twelve: slots 0-10") << 12 << "0" << 11 << 0;
        // The slots run from 0 to 12, so marker 13 fits none of them and the checked slot is -1.
        QTest::newRow("marker naming no slot") << 3 << "13" << 3 << -1;
    }
    void menuShowsElevenSitesAndTheMarker()
    {
        QFETCH(int, sites);
        QFETCH(QString, marker);
        seed(sites);
        if (!marker.isEmpty())
            testAppSettings().setValue(SiteList::namesSection, SiteList::markerKey, marker);
        const auto state = siteList().menuState();
        // There may be no state at all, as for an empty list, so this is checked before it is
        // read.
        QVERIFY(state);
        QCOMPARE(state->captions.size(), 13);
        // QTEST needs the same type as the column, which is int, hence the cast of the count.
        QTEST(int(state->visible.count(true)), "visible");
        QTEST(state->checked, "checked");
        for (int i = 0; i < 13; ++i) {
            QCOMPARE(state->visible[i], i < qMin(sites, 11));
            // Hidden slots must have an empty caption, so no address is left behind in them.
            QCOMPARE(state->captions[i], i < qMin(sites, 11) ? QStringLiteral("site%1.example.com").arg(i) : QString());
        }
    }

    void emptyListLeavesTheMenuAlone()
    {
        // A marker alone does not make a list: it is among the names, yet the list counts as empty
        // and menuState() gives nothing to apply.
        testAppSettings().setValue(SiteList::namesSection, SiteList::markerKey, QStringLiteral("0"));
        QVERIFY(siteList().isEmpty());
        QVERIFY(!siteList().menuState());
    }
};

PELMORA_CORE_TEST_MAIN(TestSiteList)
#include "tst_site_list.moc"
