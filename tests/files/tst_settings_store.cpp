#include "core/common/Services.h"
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
        EditorSettings reg(testServices().store);
        QCOMPARE(reg.value("Tabs", "Length", ""), QString());
        QVERIFY(reg.setValue("Tabs", "Length", ""));
        QCOMPARE(reg.value("Tabs", "Length", "dflt"), QStringLiteral("dflt"));
        QVERIFY(reg.setValue("Tabs", "Length", "        "));
        QCOMPARE(reg.value("tabs", "LENGTH", ""), QStringLiteral("        "));
    }

    void unnamedValueIsStar()
    {
        EditorSettings reg(testServices().store);
        QVERIFY(reg.setValue("Sec", "*", "unnamed"));
        QCOMPARE(reg.value("Sec", "*", ""), QStringLiteral("unnamed"));
        QCOMPARE(reg.value("Sec", "other", ""), QString());
        QVERIFY(reg.remove("Sec", "*"));
        QCOMPARE(reg.value("Sec", "*", "gone"), QStringLiteral("gone"));
    }

    void sectionKeepsFirstWriteOrderAndEveryCode()
    {
        testAppSettings().setValue("Recent Files", "1", "/a");
        testAppSettings().setValue("Recent Files", "2", "/b");
        testAppSettings().setValue("Recent Files", "3", "/c");
        testAppSettings().setValue("recent files", "1", "/z");
        const AppSettingPairs pairs = testAppSettings().values("Recent Files");
        QCOMPARE(pairs.size(), 3);
        QCOMPARE(pairs.at(0), qMakePair(QStringLiteral("1"), QStringLiteral("/z")));
        QCOMPARE(pairs.at(2).first, QStringLiteral("3"));

        QString all;
        for (int c = 0; c < 256; ++c)
            all += QChar(c);
        testAppSettings().setValue("FTP Passes", "0", all);
        QCOMPARE(testAppSettings().value("ftp passes", "0"), all);

        testAppSettings().remove("Recent Files");
        QVERIFY(testAppSettings().values("Recent Files").isEmpty());
    }

    void valuesKeepCodeZeroAndTreesStayApart()
    {
        const QString withNul = QStringLiteral("a") + QChar(0) + QStringLiteral("b") + QChar(0xFF);
        EditorSettings reg(testServices().store);
        QVERIFY(reg.setValue("New Section", "k", withNul));
        QCOMPARE(reg.value("new section", "K", ""), withNul);
        QCOMPARE(reg.value("New Section", "k", "").size(), 4);
        // The same names in the other tree are another value.
        QCOMPARE(testAppSettings().value("New Section", "k"), QString());
        testAppSettings().setValue("New Section", "k", "app");
        QCOMPARE(reg.value("New Section", "k", ""), withNul);
        QCOMPARE(testAppSettings().value("new SECTION", "k"), QStringLiteral("app"));
        // A whole section goes; its neighbours stay.
        QVERIFY(reg.setValue("New Section", "k2", "v"));
        QVERIFY(reg.setValue("Other", "k", "v"));
        QVERIFY(reg.remove("NEW SECTION", ""));
        QCOMPARE(reg.value("New Section", "k2", "none"), QStringLiteral("none"));
        QCOMPARE(reg.value("Other", "k", ""), QStringLiteral("v"));
        QVERIFY(!reg.remove("New Section", ""));
        QCOMPARE(testAppSettings().value("New Section", "k"), QStringLiteral("app"));
        testAppSettings().remove("New Section", "k");
        testAppSettings().remove("New Section", "k"); // nothing left: nothing changes
        QCOMPARE(testAppSettings().value("New Section", "k"), QString());
    }

    void companyAndAppNameDefaults()
    {
        EditorSettings reg(testServices().store);
        QCOMPARE(reg.keyPath("Tabs"), QStringLiteral("Software\\Kelvarn\\Pelmora\\Tabs"));
        reg.setCompany("  Acme  ");
        reg.setAppName(" Tool ");
        QCOMPARE(reg.keyPath(""), QStringLiteral("Software\\Acme\\Tool"));
        QVERIFY(reg.setValue("Fresh", "Key", "x"));
        QCOMPARE(reg.value("Fresh", "Key", ""), QStringLiteral("x"));
        QCOMPARE(testServices().settings.value("Fresh", "Key", "default"), QStringLiteral("default"));
        reg.setCompany("");
        reg.setAppName("");
        QCOMPARE(reg.company(), QStringLiteral("Kelvarn"));
        QCOMPARE(reg.appName(), QStringLiteral("Pelmora"));
    }

    // Where the settings of every earlier run are found.
    void fileAndFolderArePrivate()
    {
        QCOMPARE(testServices().store.databasePath(), testRootFolder() + QStringLiteral("/config/pelmora/settings.sqlite"));
        testAppSettings().setValue("File Count", "Count", "0");
        const QByteArray file = QFile::encodeName(testServices().store.databasePath());
        const QByteArray dir = QFile::encodeName(QFileInfo(testServices().store.databasePath()).absolutePath());
        struct stat st = {};
        QCOMPARE(::stat(file.constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0600));
        QCOMPARE(::stat(dir.constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0700));
    }

    // A transaction holds the calls of its own store only: another store's calls take effect
    // at once, and an uncommitted transaction (with one joined inside) leaves nothing behind.
    void transactionBelongsToItsStore()
    {
        const QString folder = testRootFolder() + QStringLiteral("/two-stores");
        const SettingsStore first(folder + QStringLiteral("/first.sqlite"));
        const SettingsStore second(folder + QStringLiteral("/second.sqlite"));
        const auto tree = SettingsStore::Tree::Application;
        {
            SettingsStore::Transaction outer(first);
            QVERIFY(first.write(tree, "S", "a", "1"));
            {
                SettingsStore::Transaction inner(first);
                QVERIFY(first.write(tree, "S", "b", "2"));
                QVERIFY(inner.commit()); // the outer one decides
            }
            QVERIFY(second.write(tree, "S", "a", "other"));
            QCOMPARE(SettingsStore(second.databasePath()).read(tree, "S", "a"), QByteArray("other"));
            QCOMPARE(first.read(tree, "S", "b"), QByteArray("2"));
        }
        bool found = true;
        QCOMPARE(first.read(tree, "S", "a", &found), QByteArray());
        QVERIFY(!found);
        QVERIFY(first.readSection(tree, "S").isEmpty());
        QCOMPARE(second.read(tree, "S", "a"), QByteArray("other"));

        SettingsStore::Transaction kept(first);
        QVERIFY(first.write(tree, "S", "a", "1"));
        QVERIFY(first.write(tree, "S", "b", "2"));
        QVERIFY(kept.commit());
        const SettingsStore again(first.databasePath());
        QCOMPARE(again.readSection(tree, "S"), (QList<QPair<QString, QByteArray>>{{"a", "1"}, {"b", "2"}}));
        QCOMPARE(second.readSection(tree, "S").size(), 1);
    }
};

PELMORA_CORE_TEST_MAIN(SettingsStoreTest)
#include "tst_settings_store.moc"
