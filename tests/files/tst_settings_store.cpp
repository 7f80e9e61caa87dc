#include "core/files/AppSettings.h"
#include "core/files/CRegSettings.h"
#include "core/files/SettingsStore.h"
#include "support/TestMain.h"

#include <QFileInfo>
#include <QtTest>

#include <sys/stat.h>

class SettingsStoreTest : public QObject
{
    Q_OBJECT

private slots:
    void emptyValueReadsAsDefault()
    {
        CRegSettings reg;
        QCOMPARE(reg.GetRegSetting("Tabs", "Length", ""), QString());
        QVERIFY(reg.SaveRegSetting("Tabs", "Length", ""));
        QCOMPARE(reg.GetRegSetting("Tabs", "Length", "dflt"), QStringLiteral("dflt"));
        QVERIFY(reg.SaveRegSetting("Tabs", "Length", "        "));
        QCOMPARE(reg.GetRegSetting("tabs", "LENGTH", ""), QStringLiteral("        "));
    }

    void unnamedValueIsStar()
    {
        CRegSettings reg;
        QVERIFY(reg.SaveRegSetting("Sec", "*", "unnamed"));
        QCOMPARE(reg.GetRegSetting("Sec", "*", ""), QStringLiteral("unnamed"));
        QCOMPARE(reg.GetRegSetting("Sec", "other", ""), QString());
        QVERIFY(reg.DeleteSetting("Sec", "*"));
        QCOMPARE(reg.GetRegSetting("Sec", "*", "gone"), QStringLiteral("gone"));
    }

    void sectionKeepsFirstWriteOrderAndEveryCode()
    {
        saveAppSetting("Recent Files", "1", "/a");
        saveAppSetting("Recent Files", "2", "/b");
        saveAppSetting("Recent Files", "3", "/c");
        saveAppSetting("recent files", "1", "/z");
        const AppSettingPairs pairs = getAllAppSettings("Recent Files");
        QCOMPARE(pairs.size(), 3);
        QCOMPARE(pairs.at(0), qMakePair(QStringLiteral("1"), QStringLiteral("/z")));
        QCOMPARE(pairs.at(2).first, QStringLiteral("3"));

        QString all;
        for (int c = 0; c < 256; ++c)
            all += QChar(c);
        saveAppSetting("FTP Passes", "0", all);
        QCOMPARE(getAppSetting("ftp passes", "0"), all);

        deleteAppSetting("Recent Files");
        QVERIFY(getAllAppSettings("Recent Files").isEmpty());
    }

    void valuesKeepCodeZeroAndTreesStayApart()
    {
        const QString withNul = QStringLiteral("a") + QChar(0) + QStringLiteral("b") + QChar(0xFF);
        CRegSettings reg;
        QVERIFY(reg.SaveRegSetting("New Section", "k", withNul));
        QCOMPARE(reg.GetRegSetting("new section", "K", ""), withNul);
        QCOMPARE(reg.GetRegSetting("New Section", "k", "").size(), 4);
        // The same names in the other tree are another value.
        QCOMPARE(getAppSetting("New Section", "k"), QString());
        saveAppSetting("New Section", "k", "app");
        QCOMPARE(reg.GetRegSetting("New Section", "k", ""), withNul);
        QCOMPARE(getAppSetting("new SECTION", "k"), QStringLiteral("app"));
        // A whole section goes; its neighbours stay.
        QVERIFY(reg.SaveRegSetting("New Section", "k2", "v"));
        QVERIFY(reg.SaveRegSetting("Other", "k", "v"));
        QVERIFY(reg.DeleteSetting("NEW SECTION", ""));
        QCOMPARE(reg.GetRegSetting("New Section", "k2", "none"), QStringLiteral("none"));
        QCOMPARE(reg.GetRegSetting("Other", "k", ""), QStringLiteral("v"));
        QVERIFY(!reg.DeleteSetting("New Section", ""));
        QCOMPARE(getAppSetting("New Section", "k"), QStringLiteral("app"));
        deleteAppSetting("New Section", "k");
        deleteAppSetting("New Section", "k"); // nothing left: nothing changes
        QCOMPARE(getAppSetting("New Section", "k"), QString());
    }

    void companyAndAppNameDefaults()
    {
        CRegSettings reg;
        QCOMPARE(reg.keyPath("Tabs"), QStringLiteral("Software\\Kelvarn\\Pelmora\\Tabs"));
        reg.setCompany("  Acme  ");
        reg.setAppName(" Tool ");
        QCOMPARE(reg.keyPath(""), QStringLiteral("Software\\Acme\\Tool"));
        QVERIFY(reg.SaveRegSetting("Fresh", "Key", "x"));
        QCOMPARE(reg.GetRegSetting("Fresh", "Key", ""), QStringLiteral("x"));
        QCOMPARE(CRegSettings().GetRegSetting("Fresh", "Key", "default"), QStringLiteral("default"));
        reg.setCompany("");
        reg.setAppName("");
        QCOMPARE(reg.Company(), QStringLiteral("Kelvarn"));
        QCOMPARE(reg.AppName(), QStringLiteral("Pelmora"));
    }

    void fileAndFolderArePrivate()
    {
        saveAppSetting("File Count", "Count", "0");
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
