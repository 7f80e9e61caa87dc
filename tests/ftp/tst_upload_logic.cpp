/*
 * Checks three rules of the upload code: how a file's transfer type is chosen, how remote names
 * are built, and how stored sites are renumbered when one is removed. The first two are plain
 * calls compared with expected values. The removal test writes numbered entries into the shared
 * test settings, lets removeStoredSite work on them through a SiteList, then reads the raw
 * sections back. Those settings outlive a test row, so each removal row starts by storing its
 * sites afresh.
 */
#include "core/common/Services.h"
#include "core/files/AppSettings.h"
#include "core/ftp/Keyring.h"
#include "core/ftp/SiteList.h"
#include "core/ftp/SiteRemoval.h"
#include "core/ftp/TransferType.h"
#include "core/ftp/RemotePath.h"
#include "support/CoreTestMain.h"

#include <QtTest>

// QtTest carries column values in a QVariant, so both enums must be known as metatypes before
// addColumn and QFETCH can use them.
Q_DECLARE_METATYPE(TransferMode)
Q_DECLARE_METATYPE(TransferType)

namespace {

// Fills three parallel sections in which the same key, "0" to count - 1, stands for the same site.
// Odd sites get an empty password, so the removal test also shows that an empty entry moves along
// with its site.
void storeSites(int count)
{
    // The sections are dropped first, or a row with 12 sites would leave entries behind for a
    // following row with 3.
    for (const char *section : {"FTP Sites", "FTP Names", "FTP Passes"})
        testAppSettings().remove(QString::fromLatin1(section));
    for (int i = 0; i < count; ++i) {
        const QString key = QString::number(i);
        testAppSettings().setValue("FTP Sites", key, QStringLiteral("site%1.example").arg(i));
        testAppSettings().setValue("FTP Names", key, QStringLiteral("user%1").arg(i));
        // A scrambled password may hold code 0 and codes above 127.
        testAppSettings().setValue("FTP Passes", key, i % 2 ? QString() : QStringLiteral("p%1").arg(i) + QChar(0) + QChar(0xe9));
    }
}

// Flattens a section to "key=value" strings in the order the settings return them, so one
// comparison covers keys, values and order.
QStringList values(const QString &section)
{
    QStringList out;
    for (const auto &pair : testAppSettings().values(section))
        out << pair.first + QLatin1Char('=') + pair.second;
    return out;
}

} // namespace

class UploadLogicTest : public QObject
{
    Q_OBJECT

private slots:
    void transferTypeFollowsModeAndExtension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<TransferMode>("mode");
        QTest::addColumn<TransferType>("expected");
        // In Auto mode only the last extension counts and its case does not: "PHOTO.JPG" is
        // binary, while "a.gif.txt" is text. Names with an unlisted extension or none fall back to
        // text.
        const auto A = TransferType::Ascii, B = TransferType::Binary;
        QTest::newRow("htm auto") << "index.htm" << TransferMode::Auto << A;
        QTest::newRow("JPG capitals auto") << "/home/u/PHOTO.JPG" << TransferMode::Auto << B;
        QTest::newRow("class auto") << "Applet.class" << TransferMode::Auto << B;
        QTest::newRow("gif exe zip png") << "a.gif" << TransferMode::Auto << B;
        QTest::newRow("png") << "a.Png" << TransferMode::Auto << B;
        QTest::newRow("zip") << "a.zip" << TransferMode::Auto << B;
        QTest::newRow("exe") << "a.exe" << TransferMode::Auto << B;
        QTest::newRow("jpeg is not listed") << "a.jpeg" << TransferMode::Auto << A;
        QTest::newRow("extension inside name") << "a.gif.txt" << TransferMode::Auto << A;
        QTest::newRow("no extension") << "README" << TransferMode::Auto << A;
        QTest::newRow("ascii forces text") << "a.gif" << TransferMode::Ascii << A;
        QTest::newRow("binary forces bytes") << "index.htm" << TransferMode::Binary << B;
    }
    void transferTypeFollowsModeAndExtension()
    {
        QFETCH(QString, name);
        QFETCH(TransferMode, mode);
        QFETCH(TransferType, expected);
        QCOMPARE(transferTypeFor(name, mode), expected);
    }

    void remotePathsJoinWithOneSlash()
    {
        QCOMPARE(remotePath("/", "a.htm"), QStringLiteral("/a.htm"));
        QCOMPARE(remotePath("/www", "sub/"), QStringLiteral("/www/sub/"));
        // The temporary name stays in the target's folder, starts with a dot and ends in a part
        // that differs between calls, so two uploads of one page do not share a name.
        const QString temp = temporaryUploadName("/www/index.html");
        QVERIFY2(temp.startsWith("/www/.index.html.") && temp != temporaryUploadName("/www/index.html"), qPrintable(temp));
    }

    // The marker is a site number that must follow its site. Removing position 1 turns marker 3
    // into 2, leaves 0 alone and drops a marker of 1. The last row shows that the shift does not
    // depend on the marker naming a stored site: 12 becomes 11 with only three sites.
    void removalShiftsSectionsAndMarker_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("marker");
        QTest::addColumn<QString>("markerAfter");
        QTest::addColumn<QList<int>>("remaining"); // old positions, in their new order
        QTest::newRow("pos 1 of 4, marker 3") << 4 << 1 << "3" << "2" << QList<int>{0, 2, 3};
        QTest::newRow("pos 1 of 4, marker 0") << 4 << 1 << "0" << "0" << QList<int>{0, 2, 3};
        QTest::newRow("pos 1 of 4, marker 1 removed") << 4 << 1 << "1" << "" << QList<int>{0, 2, 3};
        QTest::newRow("pos 1 of 4, no marker") << 4 << 1 << "" << "" << QList<int>{0, 2, 3};
        QTest::newRow("last of 4 keeps earlier marker") << 4 << 3 << "1" << "1" << QList<int>{0, 1, 2};
        QTest::newRow("only site") << 1 << 0 << "0" << "" << QList<int>{};
        QTest::newRow("first of a full list") << 12 << 0 << "11" << "10"
                                              << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
        QTest::newRow("marker naming no site") << 3 << 0 << "12" << "11" << QList<int>{1, 2};
    }
    void removalShiftsSectionsAndMarker()
    {
        QFETCH(int, count);
        QFETCH(int, position);
        QFETCH(QString, marker);
        QFETCH(QString, markerAfter);
        QFETCH(QList<int>, remaining);
        storeSites(count);
        // Taken before the removal and indexed by old position below; passwords are compared in
        // stored form, so renumbering must carry them over unchanged.
        const AppSettingPairs passesBefore = testAppSettings().values("FTP Passes");
        // The marker lives among the user names under key "99", outside the numbers used for
        // sites, and is written last.
        if (!marker.isEmpty())
            testAppSettings().setValue("FTP Names", "99", marker);

        const Keyring keyring;
        SiteList list(testServices().store, keyring);
        const SiteListAfterRemoval after = removeStoredSite(list, position);

        QStringList sites, names, passes, urls;
        // Here i is the new key and old the former one. With remaining {0, 2, 3}, i = 1 expects
        // "1=site2.example" and "1=user2".
        for (int i = 0; i < remaining.size(); ++i) {
            const int old = remaining.at(i);
            sites << QStringLiteral("%1=site%2.example").arg(i).arg(old);
            names << QStringLiteral("%1=user%2").arg(i).arg(old);
            passes << QString::number(i) + QLatin1Char('=') + passesBefore.at(old).second;
            urls << QStringLiteral("site%1.example").arg(old);
        }
        if (!markerAfter.isEmpty())
            names << QStringLiteral("99=") + markerAfter;
        QCOMPARE(values("FTP Sites"), sites);
        QCOMPARE(values("FTP Names"), names);
        QCOMPARE(values("FTP Passes"), passes);
        QCOMPARE(after.urls, urls);
        // A missing marker is reported as -1, since 0 is a valid site number.
        QCOMPARE(after.marker, markerAfter.isEmpty() ? -1 : markerAfter.toInt());
    }
};

PELMORA_CORE_TEST_MAIN(UploadLogicTest)
#include "tst_upload_logic.moc"
