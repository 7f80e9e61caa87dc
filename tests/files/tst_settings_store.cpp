#include "core/files/AppSettings.h"
#include "core/files/EditorSettings.h"
#include "core/files/SettingsStore.h"
#include "support/CoreTestMain.h"

#include <QFileInfo>
#include <QtTest>

#include <sys/stat.h>

class SettingsStoreTest : public QObject
{
    Q_OBJECT

private slots:
    void emptyValueReadsAsDefault()
    {
        EditorSettings reg;
        QCOMPARE(reg.value("Tabs", "Length", ""), QString());
        QVERIFY(reg.setValue("Tabs", "Length", ""));
        QCOMPARE(reg.value("Tabs", "Length", "dflt"), QStringLiteral("dflt"));
        QVERIFY(reg.setValue("Tabs", "Length", "        "));
        QCOMPARE(reg.value("tabs", "LENGTH", ""), QStringLiteral("        "));
    }

    void unnamedValueIsStar()
    {
        EditorSettings reg;
        QVERIFY(reg.setValue("Sec", "*", "unnamed"));
        QCOMPARE(reg.value("Sec", "*", ""), QStringLiteral("unnamed"));
        QCOMPARE(reg.value("Sec", "other", ""), QString());
        QVERIFY(reg.remove("Sec", "*"));
        QCOMPARE(reg.value("Sec", "*", "gone"), QStringLiteral("gone"));
    }

    void sectionKeepsFirstWriteOrderAndEveryCode()
    {
        AppSettings::setValue("Recent Files", "1", "/a");
        AppSettings::setValue("Recent Files", "2", "/b");
        AppSettings::setValue("Recent Files", "3", "/c");
        AppSettings::setValue("recent files", "1", "/z");
        const AppSettingPairs pairs = AppSettings::values("Recent Files");
        QCOMPARE(pairs.size(), 3);
        QCOMPARE(pairs.at(0), qMakePair(QStringLiteral("1"), QStringLiteral("/z")));
        QCOMPARE(pairs.at(2).first, QStringLiteral("3"));

        QString all;
        for (int c = 0; c < 256; ++c)
            all += QChar(c);
        AppSettings::setValue("FTP Passes", "0", all);
        QCOMPARE(AppSettings::value("ftp passes", "0"), all);

        AppSettings::remove("Recent Files");
        QVERIFY(AppSettings::values("Recent Files").isEmpty());
    }

    void valuesKeepCodeZeroAndTreesStayApart()
    {
        const QString withNul = QStringLiteral("a") + QChar(0) + QStringLiteral("b") + QChar(0xFF);
        EditorSettings reg;
        QVERIFY(reg.setValue("New Section", "k", withNul));
        QCOMPARE(reg.value("new section", "K", ""), withNul);
        QCOMPARE(reg.value("New Section", "k", "").size(), 4);
        // The same names in the other tree are another value.
        QCOMPARE(AppSettings::value("New Section", "k"), QString());
        AppSettings::setValue("New Section", "k", "app");
        QCOMPARE(reg.value("New Section", "k", ""), withNul);
        QCOMPARE(AppSettings::value("new SECTION", "k"), QStringLiteral("app"));
        // A whole section goes; its neighbours stay.
        QVERIFY(reg.setValue("New Section", "k2", "v"));
        QVERIFY(reg.setValue("Other", "k", "v"));
        QVERIFY(reg.remove("NEW SECTION", ""));
        QCOMPARE(reg.value("New Section", "k2", "none"), QStringLiteral("none"));
        QCOMPARE(reg.value("Other", "k", ""), QStringLiteral("v"));
        QVERIFY(!reg.remove("New Section", ""));
        QCOMPARE(AppSettings::value("New Section", "k"), QStringLiteral("app"));
        AppSettings::remove("New Section", "k");
        AppSettings::remove("New Section", "k"); // nothing left: nothing changes
        QCOMPARE(AppSettings::value("New Section", "k"), QString());
    }

    void companyAndAppNameDefaults()
    {
        EditorSettings reg;
        QCOMPARE(reg.keyPath("Tabs"), QStringLiteral("Software\\Kelvarn\\Pelmora\\Tabs"));
        reg.setCompany("  Acme  ");
        reg.setAppName(" Tool ");
        QCOMPARE(reg.keyPath(""), QStringLiteral("Software\\Acme\\Tool"));
        QVERIFY(reg.setValue("Fresh", "Key", "x"));
        QCOMPARE(reg.value("Fresh", "Key", ""), QStringLiteral("x"));
        QCOMPARE(EditorSettings().value("Fresh", "Key", "default"), QStringLiteral("default"));
        reg.setCompany("");
        reg.setAppName("");
        QCOMPARE(reg.company(), QStringLiteral("Kelvarn"));
        QCOMPARE(reg.appName(), QStringLiteral("Pelmora"));
    }

    void fileAndFolderArePrivate()
    {
        AppSettings::setValue("File Count", "Count", "0");
        const QByteArray file = QFile::encodeName(SettingsStore::databasePath());
        const QByteArray dir = QFile::encodeName(QFileInfo(SettingsStore::databasePath()).absolutePath());
        struct stat st = {};
        QCOMPARE(::stat(file.constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0600));
        QCOMPARE(::stat(dir.constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0700));
    }
};

PELMORA_CORE_TEST_MAIN(SettingsStoreTest)
#include "tst_settings_store.moc"
