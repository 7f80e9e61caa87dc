/*
 * Checks that later starts hand their file to the copy already running on the same display. Most
 * tests start the real binary and follow its log, where lines such as "listening", "pages" and
 * "handed-over" tell what a copy did; those lines come from other processes and are mostly polled.
 * The remaining tests call SingleInstance directly for display keys, message parsing and the wait
 * during a transfer. init() provides a fresh runtime folder and cleanup() ends the processes still
 * running, so copies from one test do not meet those of the next.
 */
#include "shell/SingleInstance.h"
#include "core/common/TransferActivity.h"
#include "support/TestMain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A log that does not exist yet gives no lines, so callers can poll from the moment a process is
// started. Skipping empty parts drops the piece after the last line feed, which keeps last() and
// size() meaningful.
QStringList logLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Every copy a test starts shows on this display unless the test says otherwise.
const QString kDisplay = QStringLiteral(":5");

// Gives the first match, so it answers whether something has ever been logged. Tests that need the
// newest state look at logLines(log).last() instead. Without a match the result is an empty
// string.
QString lineStarting(const QString &log, const QString &prefix)
{
    for (const QString &l : logLines(log))
        if (l.startsWith(prefix))
            return l;
    return QString();
}

} // namespace

// Runs the real program twice and more, offscreen, and watches what each copy does
// through the log the program writes when PELMORA_TEST_LOG is set.
class SingleInstanceTest : public QObject
{
    Q_OBJECT

    std::vector<std::unique_ptr<QProcess>> m_started;
    // Handed to the started copies as XDG_RUNTIME_DIR. init() changes it, so start() has to be
    // called after init().
    QString m_runtime;

    // The process belongs to m_started and the returned pointer is valid until cleanup() clears
    // that list. Entries are held by unique_ptr, so pointers from earlier calls survive when the
    // vector grows.
    QProcess *start(const QString &log, const QStringList &args = {}, const QString &workDir = QString(),
                    const QHash<QString, QString> &environment = {})
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("PELMORA_TEST_LOG"), log);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime);
        env.insert(QStringLiteral("DISPLAY"), kDisplay);
        // A Wayland session on the machine running the tests would otherwise give the copies
        // another display than kDisplay.
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        for (auto it = environment.begin(); it != environment.end(); ++it) {
            // A null value removes the variable; an empty string that is not null would set it to
            // empty. Tests pass QString() to start a copy without a runtime folder.
            if (it.value().isNull())
                env.remove(it.key());
            else
                env.insert(it.key(), it.value());
        }
        p->setProcessEnvironment(env);
        if (!workDir.isEmpty())
            p->setWorkingDirectory(workDir);
        // What a copy writes to its error output appears in the test's own output, which helps
        // when a start fails.
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QStringLiteral(PELMORA_BINARY), args);
        p->waitForStarted();
        m_started.push_back(std::move(p));
        return m_started.back().get();
    }

    // Starts a copy that must hand over and end without a window.
    void handOver(const QString &log, const QStringList &args, const QString &workDir = QString())
    {
        // A failed check in here returns only from this helper. The test is marked as failed, but
        // its next lines still run.
        QProcess *p = start(log, args, workDir);
        QVERIFY(p->waitForFinished(20000));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 0);
        QVERIFY(!lineStarting(log, QStringLiteral("handed-over")).isEmpty());
        QVERIFY(lineStarting(log, QStringLiteral("shown")).isEmpty());
    }

private slots:
    // The static counter gives a new folder on each call: run1, run2 and so on.
    // simultaneousStartsLeaveOneCopy() also calls this itself, once for each pair.
    void init()
    {
        static int round = 0;
        m_runtime = testRootFolder() + QStringLiteral("/run%1").arg(++round);
        QDir().mkpath(m_runtime);
        // Owner only, as is usual for a runtime folder. Tests that need a more open one change it
        // themselves.
        QFile::setPermissions(m_runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    void cleanup()
    {
        for (auto &p : m_started) {
            if (p->state() != QProcess::NotRunning) {
                // Killed copies do not tidy up and may leave their socket behind. That does no
                // harm, because the next init() moves to another folder.
                p->kill();
                p->waitForFinished(5000);
            }
        }
        m_started.clear();
    }

    void secondCopyHandsItsFileToTheFirst()
    {
        QTemporaryDir dir;
        const QString log = dir.filePath(QStringLiteral("first.log"));
        start(log);
        QTRY_VERIFY_WITH_TIMEOUT(!lineStarting(log, QStringLiteral("pages")).isEmpty(), 20000);
        // Checked without waiting, so this relies on "listening" being logged before "pages".
        QVERIFY(!lineStarting(log, QStringLiteral("listening")).isEmpty());

        // A relative name, as typed in a shell: the first copy receives it absolute.
        QFile page(dir.filePath(QStringLiteral("page one.htm")));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("<p>hi</p>\r\n");
        page.close();
        // The unquoted name arrives as two arguments, and the program has to join them with a
        // blank. The working folder is what makes the relative name resolvable, and only the
        // second copy knows it.
        handOver(dir.filePath(QStringLiteral("second.log")), {QStringLiteral("page"), QStringLiteral("one.htm")},
                 dir.path());
        const QString absolute = QFileInfo(page).absoluteFilePath();
        // The newest line must list the absolute path as a whole tab-separated field, so a longer
        // path that merely contains it would not pass.
        QTRY_VERIFY_WITH_TIMEOUT(logLines(log).last().startsWith(QStringLiteral("pages")) &&
                                     logLines(log).last().split(QLatin1Char('\t')).contains(absolute),
                                 20000);

        // The same file again: the first copy says so, as its Open command would.
        handOver(dir.filePath(QStringLiteral("third.log")), {absolute});
        QTRY_VERIFY_WITH_TIMEOUT(logLines(log).contains(
                                     QStringLiteral("message\tPelmora\tThat file is already open.")),
                                 20000);

        // No file: the first copy only comes forward.
        const qsizetype before = logLines(log).size();
        handOver(dir.filePath(QStringLiteral("fourth.log")), {});
        QTRY_VERIFY_WITH_TIMEOUT(logLines(log).size() == before + 1, 20000);
        QVERIFY(logLines(log).last().startsWith(QStringLiteral("pages")));
        // Two tabs make two fields after the word "pages". Page paths appear as fields, so a page
        // opened by the empty hand-over would make the line longer.
        QCOMPARE(logLines(log).last().count(QLatin1Char('\t')), 2);
    }

    void killedCopyLeavesSocketThatDoesNotStopTheNext()
    {
        QTemporaryDir dir;
        const QString log = dir.filePath(QStringLiteral("first.log"));
        QProcess *first = start(log);
        QTRY_VERIFY_WITH_TIMEOUT(!lineStarting(log, QStringLiteral("listening")).isEmpty(), 20000);
        // The line is the word, a tab and the path, so everything after the first tab is the
        // socket's path.
        const QString socket = lineStarting(log, QStringLiteral("listening")).section(QLatin1Char('\t'), 1);
        QVERIFY(socket.startsWith(m_runtime + QLatin1Char('/')));
        first->kill();
        QVERIFY(first->waitForFinished(5000));
        // Confirms the starting point: without a socket left behind, the rest of the test would
        // prove nothing.
        QVERIFY(QFileInfo::exists(socket));

        const QString log2 = dir.filePath(QStringLiteral("next.log"));
        // The time is only reported. The limit that counts is the one in the wait below.
        QElapsedTimer clock;
        clock.start();
        start(log2);
        QTRY_VERIFY_WITH_TIMEOUT(!lineStarting(log2, QStringLiteral("listening")).isEmpty(), 20000);
        qInfo("after the first copy was killed the next listened %lld ms after its start", clock.elapsed());
        QTRY_VERIFY_WITH_TIMEOUT(!lineStarting(log2, QStringLiteral("pages")).isEmpty(), 20000);
        // Listening is not enough: a third start shows that the socket made by the new copy can
        // really be reached.
        handOver(dir.filePath(QStringLiteral("after.log")), {});
    }

    // A copy that holds the start-up lock and never lets go: the next copy runs on its own
    // and leaves whatever is at the socket's place as it is.
    void heldLockLeavesTheSocketAlone()
    {
        QTemporaryDir dir;
        // Built the way the program builds it, so that the prepared files lie where it looks. For
        // display :5 the key is _5 and the folder is called pelmora-_5.
        const QString folder = m_runtime + QStringLiteral("/pelmora-") + SingleInstance::displayKey(kDisplay);
        QVERIFY(QDir().mkpath(folder));
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QString socket = folder + QStringLiteral("/instance.sock");
        QFile leftOver(socket);
        // An ordinary file stands in for the socket. The program's own socket would have another
        // inode and type, so a replacement can be recognised afterwards.
        QVERIFY(leftOver.open(QIODevice::WriteOnly));
        leftOver.write("left by a copy that crashed");
        leftOver.close();
        struct stat before = {};
        QCOMPARE(::stat(QFile::encodeName(socket).constData(), &before), 0);

        // The lock as a live process holds it: its own pid and program name, and the file locked.
        m_started.push_back(std::make_unique<QProcess>());
        // Kept with the other processes so that cleanup() ends it; by itself the script would
        // sleep for two minutes.
        QProcess &holder = *m_started.back();
        holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        holder.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import fcntl,os,socket,sys,time\n"
                                     "f=open(sys.argv[1],'x')\n"
                                     "f.write('%d\\n%s\\n%s\\n'%(os.getpid(),os.path.basename(os.readlink('/proc/self/exe')),socket.gethostname()))\n"
                                     "f.flush(); fcntl.flock(f, fcntl.LOCK_EX)\n"
                                     "print('held', flush=True); time.sleep(120)\n"),
                      folder + QStringLiteral("/instance.lock")});
        // The script prints "held" only after it has taken the lock. Starting the copy earlier
        // could let it get the lock first.
        while (!holder.canReadLine())
            QVERIFY(holder.waitForReadyRead(10000));
        QCOMPARE(holder.readLine(), QByteArray("held\n"));

        const QString log = dir.filePath(QStringLiteral("alone.log"));
        start(log);
        // More time than in the other tests, which leaves room for a copy that waits for the lock
        // before it goes on alone.
        QTRY_VERIFY_WITH_TIMEOUT(!lineStarting(log, QStringLiteral("pages")).isEmpty(), 30000);
        QVERIFY(lineStarting(log, QStringLiteral("listening")).isEmpty());
        QVERIFY(lineStarting(log, QStringLiteral("handed-over")).isEmpty());
        struct stat after = {};
        QCOMPARE(::stat(QFile::encodeName(socket).constData(), &after), 0);
        // The same inode and size mean that the file was neither replaced nor rewritten. The type
        // check after it rules out a socket in its place.
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_size, before.st_size);
        QVERIFY(S_ISREG(after.st_mode));
    }

    void anotherUserCannotReachTheSocket()
    {
        if (::geteuid() != 0)
            QSKIP("needs root to try the socket as another user");
        // Every folder above ours may be crossed by others: only our own protection counts.
        const auto open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                          | QFileDevice::ExeGroup | QFileDevice::ExeOther;
        QFile::setPermissions(testRootFolder(), open);
        QFile::setPermissions(m_runtime, open);
        QTemporaryDir dir;
        const QString log = dir.filePath(QStringLiteral("first.log"));
        start(log);
        QTRY_VERIFY_WITH_TIMEOUT(!lineStarting(log, QStringLiteral("listening")).isEmpty(), 20000);
        const QString socket = lineStarting(log, QStringLiteral("listening")).section(QLatin1Char('\t'), 1);
        struct stat st = {};
        // The folder around the socket is what keeps others out, so its mode is checked. The mask
        // 0777 drops the file type bits, leaving 0700 for owner only.
        QCOMPARE(::stat(QFile::encodeName(QFileInfo(socket).absolutePath()).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0700));

        // Runs a line of Python as another user and gives its exit code; a Python exception makes
        // that non-zero. The extra groups are dropped because the process would otherwise keep
        // those of root.
        auto asNobody = [](const QString &code, const QString &arg) {
            return QProcess::execute(QStringLiteral("setpriv"),
                                     {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                                      QStringLiteral("--clear-groups"), QStringLiteral("/usr/bin/python3"),
                                      QStringLiteral("-c"), code, arg});
        };
        // The other user gets as far as our folder, and no further.
        QCOMPARE(asNobody(QStringLiteral("import os,sys; os.stat(sys.argv[1])"), m_runtime), 0);
        // The zero expected just before shows that setpriv and Python work for this user. A
        // non-zero result here therefore comes from the connection and not from a missing tool.
        QVERIFY(asNobody(QStringLiteral("import socket,sys; s=socket.socket(socket.AF_UNIX); s.connect(sys.argv[1])"),
                         socket) != 0);
        // The root folder is shared by all tests, so it goes back to owner only. The runtime
        // folder needs no such step, as init() makes a new one.
        QFile::setPermissions(testRootFolder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // Two copies started at once, again and again: one runs, the other hands over.
    void simultaneousStartsLeaveOneCopy()
    {
        // Two pairs in a normal run, fifty when the long run is asked for through the environment.
        const int pairs = qEnvironmentVariableIntValue("PELMORA_LONG_RUN") ? 50 : 2;
        int handedOver = 0;
        for (int i = 0; i < pairs; ++i) {
            init(); // a fresh private folder for each pair
            QTemporaryDir dir;
            const QString logs[2] = {dir.filePath(QStringLiteral("a.log")), dir.filePath(QStringLiteral("b.log"))};
            // Started one right after the other without waiting for a log line, so both can be
            // looking for a running copy at the same time.
            QProcess *copies[2] = {start(logs[0]), start(logs[1])};
            QTRY_VERIFY_WITH_TIMEOUT(copies[0]->state() == QProcess::NotRunning
                                         || copies[1]->state() == QProcess::NotRunning,
                                     30000);
            // Either copy may win, so the loser is found by its state: if the first has ended,
            // gone is 0 and stays is 1, otherwise the other way round.
            const int gone = copies[0]->state() == QProcess::NotRunning ? 0 : 1;
            const int stays = 1 - gone;
            QCOMPARE(copies[gone]->exitCode(), 0);
            QVERIFY(!lineStarting(logs[gone], QStringLiteral("handed-over")).isEmpty());
            QTRY_VERIFY_WITH_TIMEOUT(!lineStarting(logs[stays], QStringLiteral("pages")).isEmpty(), 20000);
            QVERIFY(!lineStarting(logs[stays], QStringLiteral("listening")).isEmpty());
            QCOMPARE(copies[stays]->state(), QProcess::Running);
            ++handedOver;
            // Ends the surviving copy before the next pair and destroys both processes, so the
            // pointers in copies must not be used after this. The call made by Qt Test at the end
            // then finds an empty list.
            cleanup();
        }
        qInfo("simultaneous start pairs: %d, exactly one running copy each time: %d", pairs, handedOver);
    }

    // Another user may neither reach the socket nor prepare its place beforehand: a folder
    // of theirs where ours would be is not used, and nothing of ours goes into it.
    void anotherUserCannotPreCreateTheFolder_data()
    {
        QTest::addColumn<bool>("runtimeDir");
        QTest::addColumn<bool>("symlink");
        QTest::newRow("temp folder, their folder") << false << false;
        QTest::newRow("temp folder, their link") << false << true;
        QTest::newRow("open runtime folder, their folder") << true << false;
    }
    void anotherUserCannotPreCreateTheFolder()
    {
        if (::geteuid() != 0)
            QSKIP("needs root to act as another user");
        QFETCH(bool, runtimeDir);
        QFETCH(bool, symlink);
        // A temp folder (and a runtime folder) everybody may write into, as /tmp is.
        const QString shared = testRootFolder() + QStringLiteral("/shared-%1").arg(QTest::currentDataTag()).replace(
                                   QLatin1Char(' '), QLatin1Char('-')).remove(QLatin1Char(','));
        // Each row has its own folder, named after its tag with blanks turned into hyphens and
        // commas dropped, for example shared-temp-folder-their-link. Nothing prepared for one row
        // can disturb another.
        QVERIFY(QDir().mkpath(shared));
        // Everybody may create entries here, while the sticky bit keeps users from removing or
        // renaming those of others. A folder prepared by another user can therefore stay in the
        // way.
        QVERIFY(::chmod(QFile::encodeName(shared).constData(), 01777) == 0);
        const auto open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ExeGroup
                          | QFileDevice::ExeOther;
        QFile::setPermissions(testRootFolder(), open);
        // In a temp folder the name carries the user id as well, which is 0 because this test only
        // runs as root: pelmora-0-_5, against pelmora-_5 in a runtime folder.
        const QString place = shared + (runtimeDir ? QStringLiteral("/pelmora-") : QStringLiteral("/pelmora-0-"))
                              + SingleInstance::displayKey(kDisplay);
        const QString theirs = shared + QStringLiteral("/theirs");
        // The mode is set again after mkdir because the umask would take bits away from it. In the
        // link row the open folder lies elsewhere and the expected place is only a link to it.
        const QString code = symlink ? QStringLiteral("import os,sys; os.mkdir(sys.argv[2], 0o777); os.chmod(sys.argv[2], 0o777); "
                                                      "os.symlink(sys.argv[2], sys.argv[1])")
                                     : QStringLiteral("import os,sys; os.mkdir(sys.argv[1], 0o777); os.chmod(sys.argv[1], 0o777)");
        QCOMPARE(QProcess::execute(QStringLiteral("setpriv"),
                                   {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                                    QStringLiteral("--clear-groups"), QStringLiteral("/usr/bin/python3"),
                                    QStringLiteral("-c"), code, place, theirs}),
                 0);
        // Where files would turn up if the program used the prepared place: behind the link, or in
        // the folder itself.
        const QString prepared = symlink ? theirs : place;

        QTemporaryDir dir;
        const QString log = dir.filePath(QStringLiteral("first.log"));
        QHash<QString, QString> env{{QStringLiteral("TMPDIR"), shared}};
        // Without a runtime folder the null value removes the variable, and the copy has to fall
        // back on TMPDIR.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir ? shared : QString());
        start(log, {}, QString(), env);
        QTRY_VERIFY_WITH_TIMEOUT(!lineStarting(log, QStringLiteral("pages")).isEmpty(), 20000);
        const QString socket = lineStarting(log, QStringLiteral("listening")).section(QLatin1Char('\t'), 1);
        QFile::setPermissions(testRootFolder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Two outcomes are right: the copy listens in another place, or it does not listen at all
        // and runs alone. Only a socket below the prepared place is wrong.
        QVERIFY2(socket.isEmpty() || !socket.startsWith(place + QLatin1Char('/')), qPrintable(socket));
        QCOMPARE(QDir(prepared).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        if (!socket.isEmpty()) {
            struct stat st = {};
            // lstat does not follow links. A link in the folder's place would be reported as such,
            // with its own owner and mode, and fail the checks below.
            QCOMPARE(::lstat(QFile::encodeName(QFileInfo(socket).absolutePath()).constData(), &st), 0);
            QCOMPARE(st.st_uid, ::geteuid());
            QCOMPARE(st.st_mode & 0777, mode_t(0700));
        }
    }

    // A copy started on another display runs on its own there; one on the same display
    // hands over. Both the runtime folder and the temp folder are per display.
    void copiesMeetOnlyOnTheirDisplay_data()
    {
        QTest::addColumn<bool>("runtimeDir");
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("other");
        QTest::newRow("runtime folder, X") << true << QStringLiteral("DISPLAY") << QStringLiteral("localhost:10.0");
        QTest::newRow("temp folder, X") << false << QStringLiteral("DISPLAY") << QStringLiteral(":6");
        // A Wayland display may be given as a whole path. DISPLAY stays :5 for both copies in this
        // row, so only the Wayland name can keep them apart.
        QTest::newRow("temp folder, Wayland") << false << QStringLiteral("WAYLAND_DISPLAY")
                                              << QStringLiteral("/run/user/1000/wayland-0");
    }
    void copiesMeetOnlyOnTheirDisplay()
    {
        QFETCH(bool, runtimeDir);
        QFETCH(QString, variable);
        QFETCH(QString, other);
        QTemporaryDir dir;
        const QString temp = dir.filePath(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(temp));
        QHash<QString, QString> env{{QStringLiteral("TMPDIR"), temp}};
        if (!runtimeDir)
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString());
        const QString first = dir.filePath(QStringLiteral("first.log"));
        start(first, {}, QString(), env);
        QTRY_VERIFY_WITH_TIMEOUT(!lineStarting(first, QStringLiteral("pages")).isEmpty(), 20000);
        const QString firstSocket = lineStarting(first, QStringLiteral("listening")).section(QLatin1Char('\t'), 1);
        // Shows that the row really uses the kind of folder it names, since a copy could otherwise
        // pass while using the other one.
        QVERIFY(firstSocket.startsWith((runtimeDir ? m_runtime : temp) + QLatin1Char('/')));

        // Differs from the first copy's environment in one variable only, so any separation comes
        // from the display.
        QHash<QString, QString> elsewhere = env;
        elsewhere.insert(variable, other);
        const QString second = dir.filePath(QStringLiteral("second.log"));
        start(second, {}, QString(), elsewhere);
        QTRY_VERIFY_WITH_TIMEOUT(!lineStarting(second, QStringLiteral("pages")).isEmpty(), 20000);
        QVERIFY(lineStarting(second, QStringLiteral("handed-over")).isEmpty());
        const QString secondSocket = lineStarting(second, QStringLiteral("listening")).section(QLatin1Char('\t'), 1);
        QVERIFY(!secondSocket.isEmpty());
        QVERIFY(secondSocket != firstSocket);
        // If the socket had another name, the folder would stay empty and the check below would
        // fail, instead of comparing some unrelated path.
        const QString secondFolder = QFileInfo(secondSocket).fileName() == QStringLiteral("instance.sock")
                                         ? QFileInfo(secondSocket).absolutePath()
                                         : QString();
        QVERIFY(QFileInfo(secondFolder).fileName().endsWith(SingleInstance::displayKey(other)));

        // A third copy on each display goes to the one already there.
        QProcess *third = start(dir.filePath(QStringLiteral("third.log")), {}, QString(), elsewhere);
        QVERIFY(third->waitForFinished(20000));
        QVERIFY(!lineStarting(dir.filePath(QStringLiteral("third.log")), QStringLiteral("handed-over")).isEmpty());
        // Back to the first display: its copy must still be reachable after another one has begun
        // to listen elsewhere.
        QProcess *fourth = start(dir.filePath(QStringLiteral("fourth.log")), {}, QString(), env);
        QVERIFY(fourth->waitForFinished(20000));
        QVERIFY(!lineStarting(dir.filePath(QStringLiteral("fourth.log")), QStringLiteral("handed-over")).isEmpty());
    }

    // The key becomes part of a folder name. Colons and slashes turn into underscores, letters,
    // digits, dots and hyphens stay, and a missing display gives "none".
    void displayNamesBecomeSafeFileNames_data()
    {
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("key");
        QTest::newRow("none") << QString() << QStringLiteral("none");
        QTest::newRow("local X") << QStringLiteral(":0") << QStringLiteral("_0");
        QTest::newRow("X screen") << QStringLiteral(":0.0") << QStringLiteral("_0.0");
        QTest::newRow("remote X") << QStringLiteral("localhost:10.0") << QStringLiteral("localhost_10.0");
        QTest::newRow("Wayland name") << QStringLiteral("wayland-0") << QStringLiteral("wayland-0");
        // With the slash gone, the two dots are just part of one name and can no longer lead out
        // of the folder.
        QTest::newRow("parent folder") << QStringLiteral("../x") << QStringLiteral(".._x");
    }
    void displayNamesBecomeSafeFileNames()
    {
        QFETCH(QString, display);
        QFETCH(QString, key);
        QCOMPARE(SingleInstance::displayKey(display), key);
    }

    // A long name (a Wayland socket's path) is cut to fit, and two that differ only in what
    // is cut off stay apart.
    void longDisplayNamesStayApart()
    {
        // 15 characters, then 60, then 10 make 85. The two names differ only in the user id near
        // the front, while the telling part, wayland-0, is at the end.
        const QString a = QStringLiteral("/run/user/1000/") + QString(60, QLatin1Char('a')) + QStringLiteral("/wayland-0");
        const QString b = QStringLiteral("/run/user/1001/") + QString(60, QLatin1Char('a')) + QStringLiteral("/wayland-0");
        const QString ka = SingleInstance::displayKey(a);
        QVERIFY(ka.size() <= SingleInstance::kMaxDisplayKey);
        QVERIFY(ka.contains(QStringLiteral("wayland-0")));
        // The end alone is the same for both names, so the key must also depend on the part that
        // was cut off.
        QVERIFY(ka != SingleInstance::displayKey(b));
        // The key must come out the same each time, because two separate processes have to arrive
        // at the same folder.
        QCOMPARE(SingleInstance::displayKey(a), ka);
    }

    // Whatever arrives on the socket that is not one good message is refused, and the
    // running copy stays up and opens nothing.
    void badMessagesAreRefused()
    {
        QTemporaryDir dir;
        const QString log = dir.filePath(QStringLiteral("first.log"));
        QProcess *first = start(log);
        QTRY_VERIFY_WITH_TIMEOUT(!lineStarting(log, QStringLiteral("pages")).isEmpty(), 20000);
        const QString socketPath = lineStarting(log, QStringLiteral("listening")).section(QLatin1Char('\t'), 1);
        QVERIFY(!socketPath.isEmpty());
        // A named pipe without a writer: opening it for reading in the usual way would block, and
        // the running copy would hang if it tried.
        const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("pipe.htm")));
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
        // In order: a connection that sends nothing, far too much data without a line end, a
        // broken UTF-8 sequence, a relative name, the pipe, a device that never ends, and two
        // lines in one message. The pipe and the device are well-formed absolute paths, so they
        // have to be refused for what they name.
        const QList<QByteArray> bad = {
            QByteArray(),
            QByteArray(10 * 1024 * 1024, 'a'),
            QByteArray("/tmp/\xC3\x28.htm\n"),
            QByteArray("page.htm\n"),
            fifo + '\n',
            QByteArray("/dev/zero\n"),
            QByteArray("/a\n/b\n"),
        };
        // Opening a page or showing a message adds lines to the log, so an unchanged count shows
        // that nothing came of the bad messages.
        const qsizetype linesBefore = logLines(log).size();
        // A normal run sends each message once; the long run goes round the list until 10000 have
        // been sent.
        const int total = qEnvironmentVariableIntValue("PELMORA_LONG_RUN") ? 10000 : int(bad.size());
        int refused = 0;
        for (int i = 0; i < total; ++i) {
            const QByteArray &message = bad.at(i % bad.size());
            QLocalSocket socket;
            socket.connectToServer(socketPath);
            QVERIFY2(socket.waitForConnected(5000), qPrintable(QStringLiteral("message %1").arg(i)));
            if (!message.isEmpty()) {
                socket.write(message);
                socket.waitForBytesWritten(5000);
            }
            QByteArray answer;
            // An empty message is sent by connecting and leaving at once. For the others the loop
            // collects the answer until the program closes the connection or stays silent for six
            // seconds.
            if (message.isEmpty())
                socket.disconnectFromServer();
            else
                while (socket.state() == QLocalSocket::ConnectedState && socket.waitForReadyRead(6000))
                    answer += socket.readAll();
            // Picks up bytes that arrived together with the disconnect, after the loop had already
            // seen the state change.
            if (socket.isOpen())
                answer += socket.readAll();
            // Silence and a refusal both count; the one thing that may not come back is an answer
            // starting with ok.
            QVERIFY2(!answer.startsWith("ok"), qPrintable(QStringLiteral("message %1 taken").arg(i)));
            ++refused;
        }
        QCOMPARE(first->state(), QProcess::Running);
        QCOMPARE(logLines(log).size(), linesBefore);
        // Still serving: a good message is taken.
        handOver(dir.filePath(QStringLiteral("good.log")), {});
        QTRY_VERIFY_WITH_TIMEOUT(logLines(log).size() == linesBefore + 1, 20000);
        qInfo("bad messages sent: %d, refused: %d, running copy up: yes", total, refused);
    }

    // A hand-over that arrives while a transfer runs (its events get through) waits for the
    // transfer's end before it opens anything.
    void handOverWaitsForTheTransfer()
    {
        TransferActivity transfers;
        SingleInstance first(transfers);
        // False means that no other copy took over, so this object has become the one that
        // listens.
        QVERIFY(!first.handOverOrListen(QString()));
        QVERIFY(first.isListening());
        QStringList asked;
        connect(&first, &SingleInstance::activationRequested, this, [&asked](const QString &p) { asked << p; });
        // The transfer counts as running for as long as this object lives. Holding it by pointer
        // lets the test end it at a chosen moment with reset().
        auto transfer = std::make_unique<TransferActivity::Scope>(transfers, TransferActivity::Kind::InCall);
        QLocalSocket later;
        later.connectToServer(first.socketPath());
        QTRY_VERIFY(later.state() == QLocalSocket::ConnectedState);
        later.write("/tmp/page.htm\n");
        QByteArray answer;
        // readAll() gives only the bytes that are new since the last call, so they are added up in
        // case ok arrives in pieces. The answer comes while the transfer is still running: the
        // sender is not kept waiting, only the opening is put off.
        QTRY_VERIFY((answer += later.readAll()).startsWith("ok"));
        // A few rounds of the event loop give a signal sent too early the chance to arrive before
        // the list is checked.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(asked, QStringList());
        transfer.reset();
        // The request was kept, not dropped, and is delivered once with its path unchanged.
        QTRY_COMPARE(asked, QStringList{QStringLiteral("/tmp/page.htm")});
    }

    // A good message is a single line closed by a line feed, in valid UTF-8, without control
    // characters, and either empty or an absolute path. An accepted empty path only asks the
    // running copy to come forward, which differs from a refused message that yields no value.
    void messagesAreCheckedBeforeUse_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("path");
        QTest::newRow("come forward") << QByteArray("\n") << true << QString();
        QTest::newRow("absolute path") << QByteArray("/a b/\xC3\xA9.htm\n") << true << QString::fromUtf8("/a b/é.htm");
        QTest::newRow("relative path") << QByteArray("a.htm\n") << false << QString();
        QTest::newRow("two lines") << QByteArray("/a\n/b\n") << false << QString();
        // The literal is split because b is a hexadecimal digit and would otherwise be read as
        // part of the escape before it.
        QTest::newRow("control character") << QByteArray("/a\x01" "b\n") << false << QString();
        QTest::newRow("no end") << QByteArray("/a") << false << QString();
        // The byte FF never occurs in UTF-8.
        QTest::newRow("not utf-8") << QByteArray("/\xFF\n") << false << QString();
        // The slash and the line feed come on top of kMaxMessage letters, two bytes over the
        // limit. Everything else about the message is right, so only its length can be the reason
        // for refusing it.
        QTest::newRow("too long") << QByteArray("/") + QByteArray(SingleInstance::kMaxMessage, 'a') + '\n' << false
                                  << QString();
    }
    void messagesAreCheckedBeforeUse()
    {
        QFETCH(QByteArray, message);
        QFETCH(bool, accepted);
        QFETCH(QString, path);
        const auto parsed = SingleInstance::parseMessage(message);
        // Checked before the path is read, since an optional without a value must not be
        // dereferenced.
        QCOMPARE(parsed.has_value(), accepted);
        if (accepted)
            QCOMPARE(*parsed, path);
    }
};

PELMORA_TEST_MAIN(SingleInstanceTest)
#include "tst_single_instance.moc"
