/*
 * Checks that a write that fails or is cut short leaves either the old content or the new, never a
 * mixture. Two tests fill a small tmpfs to a chosen level and save onto it, one through the
 * program window and one through a helper process; they are skipped when the tmpfs cannot be
 * mounted. Two more start a child process that keeps writing, kill it after a random delay and
 * inspect what is on disk, once for a page and once for the site list database. The mount and the
 * save counters are shared by all rows, so each row empties the mount first.
 */
#include "core/common/Services.h"
#include "FaultContent.h"
#include "app/ProgramWindow.h"
#include "shell/PageEditor.h"
#include "shell/PageWindow.h"
#include "shell/Workspace.h"
#include "core/files/AppSettings.h"
#include "files/FileCommands.h"
#include "core/files/SettingsStore.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <memory>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

using Msg = QPair<QString, QString>;

// The long runs (label "long") repeat what the default run does once or a few times.
int rounds(int quick, int full)
{
    // An unset variable, or one that is not a number, reads as 0 and gives the quick count, so the
    // long run needs a value such as 1.
    return qEnvironmentVariableIntValue("PELMORA_LONG_RUN") ? full : quick;
}

// One generator serves the whole process, and its seed is printed on first use. Repeating the seed
// repeats the sequence of delays, but how far a child gets within a delay still depends on the
// machine.
QRandomGenerator &random()
{
    static QRandomGenerator generator = [] {
        const quint32 seed = qEnvironmentVariableIsSet("PELMORA_SEED") ? quint32(qEnvironmentVariableIntValue("PELMORA_SEED"))
                                                                     : QRandomGenerator::global()->generate();
        qInfo("random seed %u (PELMORA_SEED repeats it)", seed);
        return QRandomGenerator(seed);
    }();
    return generator;
}

// Keeps the permission bits and drops the file type. The failure value 0xFFFF has bits outside
// 07777, so a file that cannot be examined never matches an expected mode.
mode_t modeOf(const QString &path)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : mode_t(0xFFFF);
}

// Hidden and system entries are included so that a temporary file with a leading dot is not
// missed. Sorting by name lets callers compare against a fixed list.
QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The three sections of the site list, marker included, as one value.
QString siteListState(const SiteList &sites)
{
    // Each section name is written even when the section has no values, so an entry that moves
    // from one section to another changes the text.
    QString state;
    for (const QString &section : {SiteList::sitesSection, SiteList::namesSection, SiteList::passesSection}) {
        state += section + QLatin1Char(':');
        for (const auto &p : sites.settings().values(section))
            state += p.first + QLatin1Char('=') + p.second + QLatin1Char(';');
        state += QLatin1Char('\n');
    }
    return state;
}

// Starts fault_child, waits until it writes, lets it run a random while and kills it.
// Returns what it printed.
QByteArray killWhileWriting(const QStringList &args, int maxMicroseconds, bool *ok)
{
    *ok = false;
    QProcess child;
    // The child's error output goes straight to that of the test and so cannot mix with the lines
    // returned to the caller.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QStringLiteral(FAULT_CHILD), args);
    if (!child.waitForStarted(10000))
        return {};
    QByteArray out;
    // Output may arrive in pieces, so the search runs over everything read so far. A child that
    // ends or stays silent for ten seconds before it is ready leaves ok false.
    while (!out.contains("ready\n")) {
        if (!child.waitForReadyRead(10000))
            return {};
        out += child.readAll();
    }
    // The upper bound is exclusive: 60000 gives a delay of 0 to 59999 microseconds. SIGKILL cannot
    // be caught, so the child gets no chance to finish its write or clean up.
    QThread::usleep(random().bounded(maxMicroseconds));
    ::kill(pid_t(child.processId()), SIGKILL);
    // Waiting first makes the exit status valid and lets the final read pick up lines printed just
    // before the kill. A child that had already ended normally does not count as killed.
    child.waitForFinished(10000);
    out += child.readAll();
    *ok = child.exitStatus() == QProcess::CrashExit;
    return out;
}

} // namespace

// Saves onto a full disk, and writers killed in the middle of a save or of the site list.
class WriteFaultsTest : public QObject
{
    Q_OBJECT

    QString m_mount;
    bool m_mounted = false;
    // Totals over all rows of saveOntoFullDisk, printed once by cleanupTestCase.
    int m_savesTried = 0;
    int m_savesFailed = 0;
    int m_originalsAltered = 0;

    ScriptedPrompter &sp() { return scriptedPrompter(); }

    // Fills the mounted file system to percent of its size (what is there already counts).
    void fillTo(int percent)
    {
        struct statvfs fs = {};
        QCOMPARE(::statvfs(QFile::encodeName(m_mount).constData(), &fs), 0);
        const qint64 total = qint64(fs.f_blocks) * qint64(fs.f_frsize);
        const qint64 used = total - qint64(fs.f_bavail) * qint64(fs.f_frsize);
        // On an empty 16 MiB mount, 50 percent asks for 8 MiB; with 4 MiB already in use it asks
        // for 4 MiB more. At 100 percent it asks for the whole size, more than can fit, so that
        // the loop below stops only when not even one byte can be written.
        qint64 want = percent >= 100 ? total : total * percent / 100 - used;
        QFile filler(m_mount + QStringLiteral("/filler"));
        // The file is created even when nothing has to be written, so the directory listing is the
        // same at every fill level. Without buffering, a lack of room shows up at the write
        // itself.
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        // Ever smaller pieces once one does not fit, down to a single byte: full is full.
        qint64 piece = 64 * 1024;
        const QByteArray block(piece, 'f');
        while (want > 0 && piece > 0) {
            // A short write is counted by what was really written; only a write that adds nothing
            // halves the piece. From 64 KiB that takes 17 halvings to reach zero.
            const qint64 n = filler.write(block.constData(), qMin(want, piece));
            if (n <= 0)
                piece /= 2;
            else
                want -= n;
        }
    }

private slots:
    void initTestCase()
    {
        m_mount = testRootFolder() + QStringLiteral("/small");
        QDir().mkpath(m_mount);
        // Without the mount, the full-disk tests skip themselves, while the killed-writer tests
        // need no root and still run.
        if (::geteuid() != 0) {
            qInfo("disk-full saves skipped: mounting a tmpfs needs root");
            return;
        }
        // execute returns the exit code, or a negative value if mount cannot be started or
        // crashes, so only 0 counts as mounted.
        m_mounted = QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                                                 QStringLiteral("-o"), QStringLiteral("size=16m"),
                                                                 QStringLiteral("tmpfs"), m_mount}) == 0;
        if (!m_mounted)
            qInfo("disk-full saves skipped: this machine does not allow mounting a tmpfs");
    }
    void cleanupTestCase()
    {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {m_mount});
        if (m_savesTried > 0)
            qInfo("disk-full saves tried: %d, failed as full: %d, originals altered: %d", m_savesTried, m_savesFailed,
                  m_originalsAltered);
    }

    // Save of a changed page onto a file system filled to a level: either the new page is
    // there whole, or the failure is reported, the old file is as it was, nothing is left
    // beside it, and the page, still modified, saves elsewhere.
    void saveOntoFullDisk_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("fill");
        // Twenty rows in all. At 99 percent of 16 MiB about 164 KiB stay free, room for a 1 KiB
        // page but not for a second copy of a 1 MiB one.
        for (const int size : {1024, 64 * 1024, 1024 * 1024, 4 * 1024 * 1024})
            for (const int fill : {0, 50, 90, 99, 100})
                QTest::addRow("%d KiB, %d %%", size / 1024, fill) << size << fill;
    }
    void saveOntoFullDisk()
    {
        if (!m_mounted)
            QSKIP("no tmpfs to fill (see the message above)");
        QFETCH(int, size);
        QFETCH(int, fill);
        // The mount outlives the row, so the filler and page of the previous one must go before
        // the level is set again.
        for (const QString &name : entries(m_mount))
            QVERIFY(QFile::remove(m_mount + QLatin1Char('/') + name));
        const QString file = m_mount + QStringLiteral("/page.htm");
        // One line is 12 bytes, so size 1024 gives 86 lines or 1032 bytes. The page has to be
        // written before the filler, while there is still room for it.
        const QByteArray old = QByteArray("<p>old</p>\r\n").repeated(size / 12 + 1);
        QVERIFY(writeFileBytes(file, old));
        fillTo(fill);

        sp().clear();
        ProgramWindow main(testServices());
        // Keeps the workspace's temporary files off the mount, where they would need room and show
        // up in the listing.
        main.workspace().setTempPath(testRootFolder() + QStringLiteral("/temp/"));
        QDir().mkpath(main.workspace().tempPath());
        main.show();
        PageWindow *page = main.fileCommands()->openPath(file);
        QVERIFY(page);
        // One line more than the old page, so the new file is longer: 87 lines or 1044 bytes for
        // size 1024.
        const QString text = QStringLiteral("<p>new</p>\n").repeated(size / 12 + 2);
        page->editor()->setText(text);
        // The editor text uses bare line feeds, whereas the saved file is expected to have CR LF.
        QByteArray expected = text.toUtf8();
        expected.replace("\n", "\r\n");
        main.fileCommands()->saveCurrentDocument();
        ++m_savesTried;

        const QByteArray after = readFileBytes(file);
        // Listed right after the save and before anything else is written, so a leftover of a
        // failed save is caught.
        const QStringList left = entries(m_mount);
        // Except on a full disk, the row does not say in advance whether the save fits; the
        // messages decide which outcome is checked.
        if (sp().messages().isEmpty()) {
            QVERIFY2(fill < 100, "a save onto a full disk reported nothing");
            QCOMPARE(after, expected);
            QVERIFY(!page->modified());
        } else {
            ++m_savesFailed;
            // Counted before the check below, which would leave the function, so the summary
            // includes this row even when it fails.
            if (after != old)
                ++m_originalsAltered;
            const QList<Msg> failed = {
                {QStringLiteral("Pelmora"), QStringLiteral("Error Processing the File.")},
                {QStringLiteral("Pelmora"), QStringLiteral("Could not write to the specified file at this time.")},
            };
            QCOMPARE(sp().messages(), failed);
            QVERIFY(after == old);
            QVERIFY(page->modified());
            // This path is outside the mount, so the second save does not depend on the room left
            // there.
            const QString elsewhere = testRootFolder() + QStringLiteral("/elsewhere.htm");
            sp().clear();
            sp().fileAnswers.append(elsewhere);
            main.fileCommands()->showFileDialog(false);
            QVERIFY(sp().messages().isEmpty());
            QCOMPARE(readFileBytes(elsewhere), expected);
            QVERIFY(!page->modified());
            QFile::remove(elsewhere);
        }
        QCOMPARE(left, (QStringList{QStringLiteral("filler"), QStringLiteral("page.htm")}));
        if (fill == 0 && size <= 1024 * 1024)
            QVERIFY2(sp().messages().isEmpty(), "a save with room to spare failed");
        page->setModified(false);
    }

    // A file written in place (it has a second link) on a file system that reserves no
    // room: a full disk fails the save before the old text is touched.
    void inPlaceSaveWithoutReservation_data()
    {
        QTest::addColumn<int>("fill");
        QTest::newRow("room to spare") << 0;
        QTest::newRow("disk full") << 100;
    }
    void inPlaceSaveWithoutReservation()
    {
        if (!m_mounted)
            QSKIP("no tmpfs to fill (see the message above)");
        QFETCH(int, fill);
        for (const QString &name : entries(m_mount))
            QVERIFY(QFile::remove(m_mount + QLatin1Char('/') + name));
        const QString file = m_mount + QStringLiteral("/page.htm");
        const QByteArray old = QByteArray("<p>old</p>\r\n").repeated(100);
        QVERIFY(writeFileBytes(file, old));
        // The hard link is what calls for writing in place: replacing the file by a rename would
        // leave link.htm with the old text.
        QVERIFY(::link(QFile::encodeName(file).constData(), QFile::encodeName(m_mount + QStringLiteral("/link.htm")).constData()) == 0);
        // The new text lies outside the mount, which is filled next.
        const QString source = testRootFolder() + QStringLiteral("/new-text");
        // 72,000 bytes against the 1,200 of the old text, so the new text cannot fit into the
        // space the old one already occupies.
        const QByteArray text = QByteArray("<p>new</p>\r\n").repeated(6000);
        QVERIFY(writeFileBytes(source, text));
        fillTo(fill);

        QProcess writer;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Set in the environment of the helper only; the test process keeps its own library calls.
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(NO_FALLOCATE));
        writer.setProcessEnvironment(env);
        writer.start(QStringLiteral(WRITE_HELPER), {file, QLatin1Char('@') + source});
        QVERIFY(writer.waitForFinished(30000));
        if (fill == 0) {
            QVERIFY2(writer.exitCode() == 0, writer.readAllStandardError().constData());
            QCOMPARE(readFileBytes(file), text);
        } else {
            QCOMPARE(writer.exitCode(), 1);
            // The helper must name the real cause, a lack of space, and not just fail.
            QVERIFY(writer.readAllStandardError().contains(std::strerror(ENOSPC)));
            QCOMPARE(readFileBytes(file), old);
        }
        // Holds at both fill levels: the two names must still show the same content, whether it is
        // new or old.
        QCOMPARE(readFileBytes(m_mount + QStringLiteral("/link.htm")), readFileBytes(file));
    }

    // A 2 MiB page saved over and over by a process killed at a random moment: the file
    // is always the whole old or the whole new page.
    void killedSaveLeavesOldOrNew()
    {
        const QString dir = testRootFolder() + QStringLiteral("/killed-save");
        QDir().mkpath(dir);
        const QString file = dir + QStringLiteral("/page.htm");
        const QByteArray pages[2] = {FaultContent::page(0), FaultContent::page(1)};
        // Written once, not per round: each round starts from whichever whole page the last one
        // left, and both are valid starting points.
        QVERIFY(writeFileBytes(file, pages[0]));
        int counts[2] = {0, 0};
        int leftOver = 0;
        const int n = rounds(10, 200);
        for (int i = 0; i < n; ++i) {
            bool killed = false;
            killWhileWriting({QStringLiteral("page"), file}, 60000, &killed);
            QVERIFY(killed);
            const QByteArray now = readFileBytes(file);
            // A torn page ends the test here, which is why the summary below can print a fixed 0
            // for torn pages.
            QVERIFY2(now == pages[0] || now == pages[1],
                     qPrintable(QStringLiteral("round %1: torn page of %2 bytes").arg(i).arg(now.size())));
            ++counts[now == pages[1] ? 1 : 0];
            // A temporary file a killed writer could not remove goes before the next round.
            for (const QString &name : entries(dir)) {
                if (name != QLatin1String("page.htm")) {
                    ++leftOver;
                    QFile::remove(dir + QLatin1Char('/') + name);
                }
            }
        }
        qInfo("killed saves: %d, old page found %d times, new page %d times, torn 0, temporary files left by the "
              "killed writer %d",
              n, counts[0], counts[1], leftOver);
    }

    // The site list written by a process killed at a random moment: the database is sound,
    // the list is as it was before or after the site being added, and every file is private.
    void killedSiteListWriteLeavesOldOrNew()
    {
        const QString dir = testRootFolder() + QStringLiteral("/killed-sites");
        const QString reference = testRootFolder() + QStringLiteral("/reference/settings.sqlite");
        const QString db = dir + QStringLiteral("/settings.sqlite");

        // The list before the writer starts, and after each site it adds.
        const SettingsStore referenceStore(reference);
        SiteList referenceSites(referenceStore, testServices().keyring);
        for (int k = 0; k < FaultContent::kSitesBefore; ++k)
            FaultContent::storeSite(referenceSites, k);
        referenceSites.setMarker(2);
        // Entry 0 is the list before the writer starts, and entry k is the list after k added
        // sites.
        QList<QString> states{siteListState(referenceSites)};
        // Extends the reference list on demand, because how many sites a killed writer gets to is
        // not known beforehand. With B sites at the start, stateAfter(B - 1) is entry 0 and
        // stateAfter(B) is entry 1, for which site B is stored first. Sites must be stored in
        // order, since each state builds on the one before.
        const auto stateAfter = [&](int site) {
            while (states.size() <= site - FaultContent::kSitesBefore + 1)
                FaultContent::storeSite(referenceSites, FaultContent::kSitesBefore + int(states.size()) - 1),
                    states.append(siteListState(referenceSites));
            return states.at(site - FaultContent::kSitesBefore + 1);
        };
        // Has to be read before the reference gains its next site, or every round would start with
        // a list that is already one site ahead of states entry 0.
        const QByteArray start = readFileBytes(reference);
        (void)stateAfter(FaultContent::kSitesBefore); // the reference moves on from here
        // Lives through all rounds while the database file is replaced beneath it, so the reads
        // below must reach the file of the current round.
        const SettingsStore killedStore(db);
        const SiteList killedSites(killedStore, testServices().keyring);
        int sound = 0;
        const int n = rounds(10, 100);
        for (int i = 0; i < n; ++i) {
            // Removes the whole folder, not just the database: a journal left by the last killed
            // writer must not be applied to the fresh copy.
            QDir(dir).removeRecursively();
            QVERIFY(QDir().mkpath(dir));
            // Sets the modes explicitly so that the starting point does not depend on the umask;
            // the checks after the kill then expect 0700 for the folder and 0600 for every file in
            // it.
            QVERIFY(QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
            QVERIFY(writeFileBytes(db, start));
            QVERIFY(QFile::setPermissions(db, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
            bool killed = false;
            const QByteArray out = killWhileWriting({QStringLiteral("sites"), db}, 400000, &killed);
            QVERIFY(killed);
            // The child prints the number of each site it works on. Lines that are not numbers,
            // such as "ready", are passed over, and without any number last stays at the final
            // site of the starting list.
            int last = FaultContent::kSitesBefore - 1;
            for (const QByteArray &line : out.split('\n'))
                if (bool ok = false; line.toInt(&ok), ok)
                    last = line.toInt();

            QCOMPARE(modeOf(dir), mode_t(0700));
            // Runs before SQLite opens the database here, because opening and recovery may remove
            // the journal files whose modes are to be checked.
            for (const QString &name : entries(dir))
                QVERIFY2(modeOf(dir + QLatin1Char('/') + name) == 0600, qPrintable(name));

            sqlite3 *handle = nullptr;
            // Opened for writing because rolling back an interrupted transaction changes the file.
            // Without the create flag a missing database is an error and not a new, empty one that
            // would pass.
            QCOMPARE(sqlite3_open_v2(QFile::encodeName(db).constData(), &handle, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
            sqlite3_stmt *check = nullptr;
            QCOMPARE(sqlite3_prepare_v2(handle, "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
            QCOMPARE(sqlite3_step(check), SQLITE_ROW);
            // Copied into a QByteArray, since the text belongs to the statement and is gone once
            // that is finalized.
            const QByteArray verdict = reinterpret_cast<const char *>(sqlite3_column_text(check, 0));
            sqlite3_finalize(check);
            sqlite3_close(handle);
            QCOMPARE(verdict, QByteArray("ok"));

            const QString now = siteListState(killedSites);
            // With B sites at the start and last = B + 2, the list must match the state after B +
            // 1 or after B + 2. The lower limit covers a writer that printed no number: both
            // states are then the starting list, and the index never goes below 0.
            const QString before = stateAfter(last - 1 < FaultContent::kSitesBefore - 1 ? FaultContent::kSitesBefore - 1 : last - 1);
            const QString afterwards = last >= FaultContent::kSitesBefore ? stateAfter(last) : before;
            QVERIFY2(now == before || now == afterwards,
                     qPrintable(QStringLiteral("round %1, site %2:\n%3\nnot\n%4\nnor\n%5")
                                    .arg(i).arg(last).arg(now, before, afterwards)));
            ++sound;
        }
        // Reached only if no round failed, so the closing words of the message hold for every
        // round counted.
        qInfo("killed site-list writes: %d, integrity_check ok %d times, list old or new every time", n, sound);
    }
};

PELMORA_TEST_MAIN(WriteFaultsTest)
#include "tst_write_faults.moc"
