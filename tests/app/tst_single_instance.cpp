#include "shell/SingleInstance.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QStringList logLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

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
    QString m_runtime;

    QProcess *start(const QString &log, const QStringList &args = {}, const QString &workDir = QString())
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("PELMORA_TEST_LOG"), log);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime);
        p->setProcessEnvironment(env);
        if (!workDir.isEmpty())
            p->setWorkingDirectory(workDir);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QStringLiteral(PELMORA_BINARY), args);
        p->waitForStarted();
        m_started.push_back(std::move(p));
        return m_started.back().get();
    }

    // Starts a copy that must hand over and end without a window.
    void handOver(const QString &log, const QStringList &args, const QString &workDir = QString())
    {
        QProcess *p = start(log, args, workDir);
        QVERIFY(p->waitForFinished(20000));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 0);
        QVERIFY(!lineStarting(log, QStringLiteral("handed-over")).isEmpty());
        QVERIFY(lineStarting(log, QStringLiteral("shown")).isEmpty());
    }

private slots:
    void init()
    {
        static int round = 0;
        m_runtime = testRootFolder() + QStringLiteral("/run%1").arg(++round);
        QDir().mkpath(m_runtime);
        QFile::setPermissions(m_runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    void cleanup()
    {
        for (auto &p : m_started) {
            if (p->state() != QProcess::NotRunning) {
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
        QVERIFY(!lineStarting(log, QStringLiteral("listening")).isEmpty());

        // A relative name, as typed in a shell: the first copy receives it absolute.
        QFile page(dir.filePath(QStringLiteral("page one.htm")));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("<p>hi</p>\r\n");
        page.close();
        handOver(dir.filePath(QStringLiteral("second.log")), {QStringLiteral("page"), QStringLiteral("one.htm")},
                 dir.path());
        const QString absolute = QFileInfo(page).absoluteFilePath();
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
        QCOMPARE(logLines(log).last().count(QLatin1Char('\t')), 2);
    }

    void killedCopyLeavesSocketThatDoesNotStopTheNext()
    {
        QTemporaryDir dir;
        const QString log = dir.filePath(QStringLiteral("first.log"));
        QProcess *first = start(log);
        QTRY_VERIFY_WITH_TIMEOUT(!lineStarting(log, QStringLiteral("listening")).isEmpty(), 20000);
        const QString socket = lineStarting(log, QStringLiteral("listening")).section(QLatin1Char('\t'), 1);
        QVERIFY(socket.startsWith(m_runtime + QLatin1Char('/')));
        first->kill();
        QVERIFY(first->waitForFinished(5000));
        QVERIFY(QFileInfo::exists(socket));

        const QString log2 = dir.filePath(QStringLiteral("next.log"));
        start(log2);
        QTRY_VERIFY_WITH_TIMEOUT(!lineStarting(log2, QStringLiteral("pages")).isEmpty(), 20000);
        QVERIFY(!lineStarting(log2, QStringLiteral("listening")).isEmpty());
        handOver(dir.filePath(QStringLiteral("after.log")), {});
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
        QCOMPARE(::stat(QFile::encodeName(QFileInfo(socket).absolutePath()).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0700));

        auto asNobody = [](const QString &code, const QString &arg) {
            return QProcess::execute(QStringLiteral("setpriv"),
                                     {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                                      QStringLiteral("--clear-groups"), QStringLiteral("/usr/bin/python3"),
                                      QStringLiteral("-c"), code, arg});
        };
        // The other user gets as far as our folder, and no further.
        QCOMPARE(asNobody(QStringLiteral("import os,sys; os.stat(sys.argv[1])"), m_runtime), 0);
        QVERIFY(asNobody(QStringLiteral("import socket,sys; s=socket.socket(socket.AF_UNIX); s.connect(sys.argv[1])"),
                         socket) != 0);
        QFile::setPermissions(testRootFolder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    void messagesAreCheckedBeforeUse_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("path");
        QTest::newRow("come forward") << QByteArray("\n") << true << QString();
        QTest::newRow("absolute path") << QByteArray("/a b/\xC3\xA9.htm\n") << true << QString::fromUtf8("/a b/é.htm");
        QTest::newRow("relative path") << QByteArray("a.htm\n") << false << QString();
        QTest::newRow("two lines") << QByteArray("/a\n/b\n") << false << QString();
        QTest::newRow("control character") << QByteArray("/a\x01" "b\n") << false << QString();
        QTest::newRow("no end") << QByteArray("/a") << false << QString();
        QTest::newRow("not utf-8") << QByteArray("/\xFF\n") << false << QString();
        QTest::newRow("too long") << QByteArray("/") + QByteArray(SingleInstance::kMaxMessage, 'a') + '\n' << false
                                  << QString();
    }
    void messagesAreCheckedBeforeUse()
    {
        QFETCH(QByteArray, message);
        QFETCH(bool, accepted);
        QFETCH(QString, path);
        const auto parsed = SingleInstance::parseMessage(message);
        QCOMPARE(parsed.has_value(), accepted);
        if (accepted)
            QCOMPARE(*parsed, path);
    }
};

PELMORA_TEST_MAIN(SingleInstanceTest)
#include "tst_single_instance.moc"
