#include "shell/PageEditor.h"
#include "shell/PageWindow.h"
#include "app/ProgramWindow.h"
#include "shell/Workspace.h"
#include "core/common/Services.h"
#include "core/files/AppSettings.h"
#include "files/FileCommands.h"
#include "files/RecentFilesMenu.h"
#include "support/ScriptedPrompter.h"
#include "support/TestMain.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

// The File menu's recent entries, start-up and clicks, on the real settings database.
class RecentMenuTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString site() const { return m_dir.path() + QStringLiteral("/site/"); }
    QString temp() const { return m_dir.path() + QStringLiteral("/temp/"); }

    // Returns the path so that calls can be nested in an assignment. On failure it returns an
    // empty string, which makes the later path comparisons fail.
    QString makeFile(const QString &path, const QByteArray &bytes = "<p>page</p>")
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(bytes);
        return path;
    }

    static QString count() { return testAppSettings().value(QStringLiteral("File Count"), QStringLiteral("Count")); }
    static QString stored(int i) { return testAppSettings().value(QStringLiteral("Recent Files"), QString::number(i)); }

    // The temp path is set before the window is handed out, because adding a file afterwards
    // relies on it to tell temporary pages from listed ones.
    std::unique_ptr<ProgramWindow> newMain()
    {
        auto main = std::make_unique<ProgramWindow>(testServices());
        main->workspace().setTempPath(temp());
        return main;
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
        scriptedPrompter().clear();
    }

    void firstStartWithoutFileWelcomesOnce()
    {
        // The window lives just for this statement. Loading without a stored count shows the
        // welcome and writes "0", and that zero is what keeps the second window quiet, even though
        // the list is still empty.
        newMain()->recentFiles()->loadRecentFiles();
        QCOMPARE(count(), QStringLiteral("0"));
        newMain()->recentFiles()->loadRecentFiles();
        QCOMPARE(scriptedPrompter().calls.size(), 1);
        const ScriptedPrompter::Call &c = scriptedPrompter().calls.first();
        QCOMPARE(c.title, QStringLiteral("WELCOME TO THE PELMORA!"));
        QCOMPARE(c.text, QStringLiteral("Start working, fast! \nThe help menu includes toolbar and feature descriptions,\n"
                                        "and Online Help is linked through the menu.\n\n           ... ENJOY!"));
        QCOMPARE(c.buttons, MsgButtons::Ok);
        QCOMPARE(c.icon, MsgIcon::None);
    }

    void firstStartWithFileListsItWithoutWelcome()
    {
        const QString file = makeFile(site() + QStringLiteral("first.htm"));
        auto main = newMain();
        // Starting with a file also has to store a count, here "1", so the first start counts as
        // done although no welcome was shown.
        main->recentFiles()->startupWithFile(file);
        QVERIFY(scriptedPrompter().calls.isEmpty());
        QCOMPARE(count(), QStringLiteral("1"));
        QCOMPARE(stored(1), file);
        QVERIFY(main->recentFiles()->recentFileActions()[1]->isVisible());
        QCOMPARE(main->recentFiles()->recentFileActions()[1]->text(), file);
        // The next start without a file shows the list and no welcome.
        auto again = newMain();
        again->recentFiles()->loadRecentFiles();
        QVERIFY(scriptedPrompter().calls.isEmpty());
        QVERIFY(again->recentFiles()->recentFileActions()[1]->isVisible());
    }

    void startupWithTempFileLoadsListButLeavesFileOut()
    {
        const QString listed = makeFile(site() + QStringLiteral("listed.htm"));
        const QString viewed = makeFile(temp() + QStringLiteral("view-source.htm"));
        // A separate window stores the entry first, so the next one must read it from the
        // settings. Its start-up file lies in the temp folder, which leaves the count at 1 and
        // entry 2 hidden.
        newMain()->recentFiles()->addRecentFile(listed);
        auto main = newMain();
        main->recentFiles()->startupWithFile(viewed);
        QCOMPARE(count(), QStringLiteral("1"));
        QCOMPARE(stored(1), listed);
        QCOMPARE(main->recentFiles()->recentFileActions()[1]->text(), listed);
        QVERIFY(!main->recentFiles()->recentFileActions()[2]->isVisible());
    }

    void entriesShowTheStoredList()
    {
        const QString amp = makeFile(site() + QStringLiteral("R&D notes.htm"));
        const QString gone = site() + QStringLiteral("gone.htm");
        const QString plain = makeFile(site() + QStringLiteral("plain.htm"));
        testAppSettings().setValue(QStringLiteral("File Count"), QStringLiteral("Count"), QStringLiteral("3"));
        testAppSettings().setValue(QStringLiteral("Recent Files"), QStringLiteral("1"), amp);
        testAppSettings().setValue(QStringLiteral("Recent Files"), QStringLiteral("2"), gone);
        testAppSettings().setValue(QStringLiteral("Recent Files"), QStringLiteral("3"), plain);
        testAppSettings().setValue(QStringLiteral("Recent Files"), QStringLiteral("4"), plain + QStringLiteral("-stale"));
        auto main = newMain();
        main->recentFiles()->loadRecentFiles();
        QVERIFY(scriptedPrompter().calls.isEmpty());
        QVERIFY(!main->recentFiles()->recentFileActions()[0]->isVisible());
        // "&" is doubled so the menu shows it instead of taking it for a mnemonic.
        QCOMPARE(main->recentFiles()->recentFileActions()[1]->text(), site() + QStringLiteral("R&&D notes.htm"));
        QVERIFY(main->recentFiles()->recentFileActions()[1]->isVisible());
        QVERIFY(!main->recentFiles()->recentFileActions()[2]->isVisible());
        QCOMPARE(main->recentFiles()->recentFileActions()[2]->text(), gone);
        QVERIFY(main->recentFiles()->recentFileActions()[3]->isVisible());
        for (int i = 4; i <= 7; ++i)
            QVERIFY(!main->recentFiles()->recentFileActions()[i]->isVisible());
        // Clicking the "&" entry opens the real path.
        main->recentFiles()->recentFileActions()[1]->trigger();
        QVERIFY(scriptedPrompter().calls.isEmpty());
        QVERIFY(main->workspace().activePage());
        QCOMPARE(main->workspace().activePage()->filePath(), amp);
    }

    void clickingAnEntry_data()
    {
        // An empty message marks the row that succeeds. The others name the one message box
        // expected, with the icon held as a plain int so that it fits a test column.
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("icon");
        const int warn = int(MsgIcon::Exclamation);
        QTest::newRow("opens and moves to the top") << "ok" << "" << "" << 0;
        QTest::newRow("file deleted") << "deleted" << "File appears to have been moved or deleted." << "Pelmora" << warn;
        QTest::newRow("already open") << "open" << "That file is already open." << "Pelmora" << warn;
        // Opens, then fails while reading: a real read error, no stand-in.
        QTest::newRow("read fails") << "unreadable" << "Unable to open File" << "Pelmora Note:" << int(MsgIcon::None);
    }
    void clickingAnEntry()
    {
        QFETCH(QString, situation);
        QFETCH(QString, message);
        QFETCH(QString, title);
        QFETCH(int, icon);
        // On Linux this file exists and can be opened, but reading from its start fails because
        // nothing is mapped at address 0. It also fails for root, where taking away read
        // permission would not help.
        const QString older = situation == QLatin1String("unreadable")
                                  ? QStringLiteral("/proc/self/mem")
                                  : makeFile(site() + QStringLiteral("older.htm"), "older\r\ntext");
        const QString newer = makeFile(site() + QStringLiteral("newer.htm"));
        auto main = newMain();
        main->recentFiles()->addRecentFile(older);
        // Adding the newer file last pushes the older one to entry 2, the entry clicked in every
        // row.
        main->recentFiles()->addRecentFile(newer);
        QCOMPARE(main->recentFiles()->recentFileActions()[2]->text(), older);
        // Deleted after both adds, since an add prunes missing files and the entry would be gone
        // before the click.
        if (situation == QLatin1String("deleted"))
            QFile::remove(older);
        if (situation == QLatin1String("open")) {
            // Opening the file puts it on top of the list, so the newer one has to be added again
            // to restore the order "newer, older".
            QVERIFY(main->fileCommands()->openPath(older));
            main->recentFiles()->addRecentFile(newer); // older back in entry 2
        }
        // Counted after the set-up, because the "already open" row has a page by now.
        const int pagesBefore = int(main->workspace().pages().size());
        // Drops whatever the set-up may have recorded, so the checks below see the click alone.
        scriptedPrompter().clear();

        main->recentFiles()->recentFileActions()[2]->trigger();

        if (message.isEmpty()) {
            QVERIFY(scriptedPrompter().calls.isEmpty());
            PageWindow *page = main->workspace().activePage();
            QVERIFY(page);
            QCOMPARE(page->filePath(), older);
            QCOMPARE(page->windowTitle(), QStringLiteral("older.htm"));
            // The file was written with CRLF, and the editor holds a single line feed. This
            // conversion must not mark the page as modified.
            QCOMPARE(page->editor()->text(), QStringLiteral("older\ntext"));
            QVERIFY(!page->modified());
            QCOMPARE(main->lineLabel()->text(), QStringLiteral("Current Line No: 1"));
            // The two entries have changed places, in the store as well as in the menu.
            QCOMPARE(stored(1), older);
            QCOMPARE(stored(2), newer);
            QCOMPARE(main->recentFiles()->recentFileActions()[1]->text(), older);
            return;
        }
        QCOMPARE(scriptedPrompter().calls.size(), 1);
        const ScriptedPrompter::Call &c = scriptedPrompter().calls.first();
        QCOMPARE(c.title, title);
        QCOMPARE(c.text, message);
        QCOMPARE(c.buttons, MsgButtons::Ok);
        QCOMPARE(int(c.icon), icon);
        // Retried, not read once, so that a page closed through the event loop after a failed read
        // has time to go.
        QTRY_COMPARE(int(main->workspace().pages().size()), pagesBefore);
        // A failed click changes nothing: the entry stays where it was.
        QCOMPARE(count(), QStringLiteral("2"));
        QCOMPARE(stored(2), older);
        QCOMPARE(main->recentFiles()->recentFileActions()[2]->text(), older);
    }

    void openedFilesEnterTheListButTempPagesDoNot()
    {
        const QString file = makeFile(site() + QStringLiteral("opened.htm"));
        auto main = newMain();
        main->recentFiles()->loadRecentFiles();
        QVERIFY(main->fileCommands()->openPath(file));
        // Opening is enough to list a file: the test makes no addRecentFile call for it.
        QCOMPARE(stored(1), file);
        PageWindow *page = main->fileCommands()->newDocument();
        // The new page's own path is turned into a real file, so it is kept out for lying in the
        // temp folder and not for being missing.
        const QString tempCopy = makeFile(page->filePath());
        main->recentFiles()->addRecentFile(tempCopy);
        QCOMPARE(count(), QStringLiteral("1"));
        QVERIFY(!main->recentFiles()->recentFileActions()[2]->isVisible());
    }
};

PELMORA_TEST_MAIN(RecentMenuTest)
#include "tst_recent_menu.moc"
