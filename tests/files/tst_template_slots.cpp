/*
 * Runs the Templates functions against a settings store and a folder on disk. Each test starts
 * with empty settings and no template folder, fills slots through store and files through
 * makeFile, calls the function under test and reads the outcome back through stored or readSlot.
 * The cases cover where slots and files live, rebuilding the slot list, the checks on a new
 * template with their messages, and putting a new template at the front. Slots are written as
 * name|id strings, so a whole list compares in one step.
 */
#include "core/common/Services.h"
#include "core/files/EditorSettings.h"
#include "core/files/Templates.h"
#include "support/CoreTestMain.h"

#include <QDir>
#include <QFile>
#include <QtTest>

// The template slots on a real settings database and a real template folder.
class TemplateSlotsTest : public QObject
{
    Q_OBJECT


    static void store(const QStringList &pairs)
    {
        // "name|id" per slot, from slot 0.
        for (int i = 0; i < TEMPLATE_SLOTS; ++i) {
            // Slots past the end of pairs are written empty, so nothing from an earlier list stays
            // behind. A lone | splits into two empty parts and gives an empty slot in the middle
            // of a list.
            const QStringList p = i < pairs.size() ? pairs.at(i).split(QLatin1Char('|')) : QStringList{"", ""};
            Templates::writeSlot(testServices().settings, i, {p.value(0), p.value(1)});
        }
    }
    // Skips a slot only when both halves are empty; a half-filled one comes back as "a.htm|".
    // Positions are lost: slots 0 and 2 in use read like slots 0 and 1, so a test that cares about
    // a gap has to ask readSlot too.
    static QStringList stored()
    {
        QStringList out;
        for (const TemplateSlot &t : Templates::readSlots(testServices().settings))
            if (!t.fileName.isEmpty() || !t.id.isEmpty())
                out << t.fileName + QLatin1Char('|') + t.id;
        return out;
    }
    // A failing QVERIFY returns from this helper only: the test is marked as failed, but its body
    // runs on.
    static void makeFile(const QString &name)
    {
        QVERIFY(Templates::ensureFolder());
        QFile f(Templates::folder() + QLatin1Char('/') + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<HTML>\r\n");
    }

private slots:
    // Qt Test calls this before every test function and every data row, so no row sees the slots
    // or files of another.
    void init()
    {
        freshTestSettings();
        QDir(Templates::folder()).removeRecursively();
    }

    void folderIsInTheUsersDataFolderAndMadeOnFirstUse()
    {
        QCOMPARE(Templates::folder(), testRootFolder() + QStringLiteral("/data/pelmora/Templates"));
        // The path has been asked for before this point, so the check also shows that folder()
        // does not create what it names.
        QVERIFY(!QFileInfo::exists(Templates::folder()));
        QVERIFY(Templates::ensureFolder());
        QVERIFY(QFileInfo(Templates::folder()).isDir());
        QCOMPARE(Templates::filePath("a.htm"), Templates::folder() + QStringLiteral("/a.htm"));
    }

    void slotsLiveUnderTheirSectionsAndKeys()
    {
        Templates::writeSlot(testServices().settings, 4, {"t.htm", "My Cool Template"});
        const EditorSettings &reg = testServices().settings;
        // Reads the raw values instead of calling readSlot, which pins the stored layout: the slot
        // index is the key in both sections. A matching change to writeSlot and readSlot alone
        // would still fail here.
        QCOMPARE(reg.value("templateNames", "4", ""), QStringLiteral("t.htm"));
        QCOMPARE(reg.value("templateIDs", "4", ""), QStringLiteral("My Cool Template"));
    }

    void rebuildKeepsUsableSlotsInOrder_data()
    {
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("no template") << QStringList{} << QStringList{} << QStringList{};
        QTest::newRow("gap closed") << QStringList{"a.htm|A", "|", "c.htm|C"} << QStringList{"a.htm", "c.htm"}
                                    << QStringList{"a.htm|A", "c.htm|C"};
        QTest::newRow("file deleted behind the program")
            << QStringList{"a.htm|A", "b.htm|B", "c.htm|C"} << QStringList{"a.htm", "c.htm"}
            << QStringList{"a.htm|A", "c.htm|C"};
        // Both files exist, so a.htm is dropped purely for its missing ID.
        QTest::newRow("half-empty slots dropped")
            << QStringList{"a.htm|", "|B", "c.htm|C"} << QStringList{"a.htm", "c.htm"} << QStringList{"c.htm|C"};
        // Only the pair kept directly before counts: A2 goes because a.htm was just kept, while A3
        // stays because b.htm lies between them.
        QTest::newRow("same file as the pair kept before")
            << QStringList{"a.htm|A", "a.htm|A2", "b.htm|B", "a.htm|A3"} << QStringList{"a.htm", "b.htm"}
            << QStringList{"a.htm|A", "b.htm|B", "a.htm|A3"};
        QTest::newRow("name leaving the folder")
            << QStringList{"../outside.htm|X", "a.htm|A"} << QStringList{"a.htm"} << QStringList{"a.htm|A"};
        QTest::newRow("last slot moves to the front")
            << QStringList{"|", "|", "|", "|", "|", "|", "|", "|", "i.htm|I"} << QStringList{"i.htm"}
            << QStringList{"i.htm|I"};
    }
    void rebuildKeepsUsableSlotsInOrder()
    {
        QFETCH(QStringList, given);
        QFETCH(QStringList, files);
        QFETCH(QStringList, expected);
        store(given);
        // Needed even when the row has no files: the path of outside.htm below runs through this
        // folder and cannot be opened unless the folder exists.
        QVERIFY(Templates::ensureFolder());
        for (const QString &f : files)
            makeFile(f);
        // A file one level up, so the row that names it proves it is not followed.
        QFile outside(Templates::folder() + QStringLiteral("/../outside.htm"));
        QVERIFY(outside.open(QIODevice::WriteOnly));
        outside.close();

        const TemplateSlots kept = Templates::compact(testServices().settings);
        QCOMPARE(stored(), expected);
        // The returned list must equal what was written back, and the used slots must run from 0
        // without a gap: with two expected pairs, slots 0 and 1 are in use and the others are not.
        for (int i = 0; i < TEMPLATE_SLOTS; ++i) {
            QCOMPARE(kept[i], Templates::readSlot(testServices().settings, i));
            QCOMPARE(kept[i].inUse(), i < expected.size());
        }
    }

    void newTemplateChecks_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("problem");
        using P = Templates::AddProblem;
        QTest::newRow("accepted") << "c.htm" << "Other" << int(P::None);
        QTest::newRow("empty file name") << "" << "Other" << int(P::EmptyFileName);
        // Rows with two problems fix the order of the checks: the file name is judged before the
        // ID.
        QTest::newRow("empty file name and ID") << "" << "" << int(P::EmptyFileName);
        QTest::newRow("empty ID") << "c.htm" << "" << int(P::EmptyId);
        QTest::newRow("file name in use") << "a.htm" << "Other" << int(P::FileNameInUse);
        QTest::newRow("file name and ID in use") << "a.htm" << "Home" << int(P::FileNameInUse);
        // The slot has a file name but no ID, and its name still counts as taken.
        QTest::newRow("file name of an unshown slot") << "hidden.htm" << "Other" << int(P::FileNameInUse);
        QTest::newRow("file name compared exactly") << "A.htm" << "Other" << int(P::None);
        QTest::newRow("file left in the folder") << "orphan.htm" << "Other" << int(P::FileNameInUse);
        QTest::newRow("ID in use") << "c.htm" << "Home" << int(P::IdInUse);
        QTest::newRow("ID compared exactly") << "c.htm" << "home" << int(P::None);
        QTest::newRow("folder in the name") << "sub/c.htm" << "Other" << int(P::BadFileName);
        QTest::newRow("parent folder") << ".." << "Other" << int(P::BadFileName);
    }
    void newTemplateChecks()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, id);
        QFETCH(int, problem);
        // These names exist in slots only and orphan.htm exists on disk only, so the rows show
        // that either place is enough to make a file name taken.
        store({"a.htm|Home", "b.htm|Blog", "hidden.htm|"});
        makeFile("orphan.htm");
        QCOMPARE(int(Templates::checkNew(testServices().settings, {fileName, id})), problem);
    }

    void problemTexts()
    {
        using P = Templates::AddProblem;
        // Only the two "already in use" messages carry this advice; the messages for empty fields
        // stand alone.
        const QString rest = QStringLiteral("\nPlease go back and enter a new name,\nor delete the template with that name\n"
                                            "under the ORGANIZE TEMPLATES menu.");
        QCOMPARE(Templates::problemText(P::None), QString());
        QCOMPARE(Templates::problemText(P::EmptyFileName), QStringLiteral("Please enter a filename for the template."));
        QCOMPARE(Templates::problemText(P::EmptyId), QStringLiteral("Please enter a ID for the template."));
        QCOMPARE(Templates::problemText(P::FileNameInUse), QStringLiteral("That template file is already in use.") + rest);
        QCOMPARE(Templates::problemText(P::IdInUse), QStringLiteral("That template name is already in use.") + rest);
    }

    void newTemplateGoesFirstAndTheTenthPushesOutTheOldest()
    {
        std::array<bool, TEMPLATE_SLOTS> listed{};
        Templates::pushFront(testServices().settings, {"a.htm", "Home"}, listed);
        listed[0] = true;
        Templates::pushFront(testServices().settings, {"b.htm", "Blog"}, listed);
        QCOMPARE(stored(), (QStringList{"b.htm|Blog", "a.htm|Home"}));

        // Before round n there are n - 1 templates, all marked as listed so that they are carried
        // along. After n = 10 the front holds T10, T3 has reached index 7 and Blog index 8, and
        // Home has dropped off the end.
        for (int n = 3; n <= 10; ++n) {
            listed.fill(false);
            for (int i = 0; i < n - 1 && i < TEMPLATE_SLOTS; ++i)
                listed[i] = true;
            Templates::pushFront(testServices().settings, {QStringLiteral("t%1.htm").arg(n), QStringLiteral("T%1").arg(n)}, listed);
        }
        const TemplateSlots now = Templates::readSlots(testServices().settings);
        QCOMPARE(now[0], (TemplateSlot{"t10.htm", "T10"}));
        QCOMPARE(now[7], (TemplateSlot{"t3.htm", "T3"}));
        QCOMPARE(now[8], (TemplateSlot{"b.htm", "Blog"}));
        QVERIFY(!stored().contains("a.htm|Home"));
    }

    void unlistedSlotMovesDownEmpty()
    {
        // A slot the menu does not show (stored behind the program's back) is not carried along.
        store({"a.htm|A", "x.htm|X", "c.htm|C"});
        // Indexes 0 and 2 are listed; index 1 and those not given here are false.
        std::array<bool, TEMPLATE_SLOTS> listed{true, false, true};
        Templates::pushFront(testServices().settings, {"n.htm", "N"}, listed);
        QCOMPARE(stored(), (QStringList{"n.htm|N", "a.htm|A", "c.htm|C"}));
        // stored() leaves out empty slots, so these two lines show where things went: x.htm moved
        // from 1 to 2 as an empty slot, and c.htm went from 2 to 3 without closing the gap.
        QCOMPARE(Templates::readSlot(testServices().settings, 2), TemplateSlot{});
        QCOMPARE(Templates::readSlot(testServices().settings, 3), (TemplateSlot{"c.htm", "C"}));
    }
};

PELMORA_CORE_TEST_MAIN(TemplateSlotsTest)
#include "tst_template_slots.moc"
