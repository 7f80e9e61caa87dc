#include "core/common/Services.h"
#include "core/files/EditorSettings.h"
#include "FtpServerFixture.h"
#include "SiteTestSupport.h"
#include "core/ftp/FtpClient.h"
#include "core/ftp/HostTrust.h"
#include "core/ftp/Scrambler.h"
#include "ftp/FtpProgressDialog.h"
#include "ftp/RemoteBrowserWindow.h"
#include "ftp/SiteCommands.h"
#include "core/common/TransferActivity.h"
#include "support/Controls.h"
#include "support/TestMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QApplication>
#include <QProcess>
#include <QProgressDialog>
#include <QTimer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <thread>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// tests/ftp/hostileftp.py: a server that misbehaves as told, logging what it hears.
class HostileServer
{
public:
    explicit HostileServer(const QStringList &script)
    {
        const QString portFile = m_dir.filePath(QStringLiteral("port"));
        m_log = m_dir.filePath(QStringLiteral("commands.log"));
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        QStringList{QStringLiteral(PELMORA_HOSTILE_SCRIPT), QStringLiteral("--port-file"), portFile,
                                    QStringLiteral("--parent-pid"), QString::number(QCoreApplication::applicationPid()),
                                    QStringLiteral("--log"), m_log}
                            + script);
        for (int i = 0; i < 200 && !QFile::exists(portFile); ++i)
            QTest::qWait(25);
        m_port = readAll(portFile).trimmed().toInt();
    }
    ~HostileServer()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    bool isUp() const { return m_port > 0; }
    QString hostPort() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    // What session number heard, in order ("closed" when it ended).
    QStringList heard(int session) const
    {
        QStringList out;
        const QByteArray prefix = QByteArray::number(session) + ' ';
        for (const QByteArray &line : readAll(m_log).split('\n'))
            if (line.startsWith(prefix))
                out << QString::fromLatin1(line.mid(prefix.size()));
        return out;
    }

private:
    QTemporaryDir m_dir;
    QString m_log;
    QProcess m_process;
    int m_port = 0;
};

class TrustAll : public HostTrust
{
public:
    bool trustNewHost(const QString &) override { return true; }
    void refusedChangedHost(const QString &) override {}
    std::optional<QString> keyPassphrase(const QString &) override { return std::nullopt; }
};

// The bytes hostileftp.py serves for a file of n bytes.
QByteArray servedFile(int n)
{
    QByteArray b(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        b[i] = char((i * 7 + 3) & 0xff);
    return b;
}

} // namespace

// The FTP client where names, servers and the local disk push at their limits.
class TestFtpFaults : public QObject
{
    Q_OBJECT

    QTemporaryDir m_certs;
    TrustAll m_trust;

    QStringList tlsScript() const
    {
        return {QStringLiteral("--tls-cert"), m_certs.filePath(QStringLiteral("server.pem")), QStringLiteral("--tls-key"),
                m_certs.filePath(QStringLiteral("server.key"))};
    }

private slots:
    void initTestCase()
    {
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                       QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-keyout"), m_certs.filePath(QStringLiteral("server.key")),
                       QStringLiteral("-out"), m_certs.filePath(QStringLiteral("server.pem"))});
        QVERIFY(openssl.waitForFinished(60000) && openssl.exitCode() == 0);
    }

    // A reply nobody asked for is never taken as the answer to the next command: a
    // refused MKD is never reported as made, whatever came before it.
    void strayRepliesAreNotTakenAsAnswers_data()
    {
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QString>("reason");
        QTest::newRow("unasked 200 after the greeting")
            << QStringList{QStringLiteral("--stray-greeting")} << QStringLiteral("200 nobody asked");
        QTest::newRow("CWD answered twice") << QStringList{QStringLiteral("--double-cwd")} << QStringLiteral("250 ok");
    }
    void strayRepliesAreNotTakenAsAnswers()
    {
        QFETCH(QStringList, script);
        QFETCH(QString, reason);
        HostileServer server(script + QStringList{QStringLiteral("--refuse-mkd")});
        QVERIFY(server.isUp());
        FtpClient c;
        c.setTimeouts(5, 5, 5);
        const bool made = c.connect(server.hostPort(), QStringLiteral("u"), QStringLiteral("p"))
                          && c.setCurrentDirectory(QStringLiteral("/sub")) && c.createDirectory(QStringLiteral("new"));
        QVERIFY2(!made, qPrintable(server.heard(1).join(QLatin1Char(','))));
        // The session ends there, and says why.
        QVERIFY2(c.lastError().contains(reason), qPrintable(c.lastError()));
        QVERIFY(!c.isConnected());
    }

    // Over TLS, a download that stops without TLS's own goodbye is cut, even when no size
    // was announced and the server says 226: it fails and the local file stays.
    void tlsDownloadCutWithoutGoodbyeFails_data()
    {
        QTest::addColumn<bool>("cut");
        QTest::newRow("cut half-way") << true;
        QTest::newRow("whole, with the goodbye") << false;
    }
    void tlsDownloadCutWithoutGoodbyeFails()
    {
        QFETCH(bool, cut);
        QStringList script = tlsScript() + QStringList{QStringLiteral("--file-size"), QStringLiteral("200000")};
        if (cut)
            script << QStringLiteral("--cut-retr") << QStringLiteral("100000");
        HostileServer server(script);
        QVERIFY(server.isUp());
        FtpClient c;
        c.setProtocol(RemoteProtocol::FtpTls);
        c.setHostTrust(&m_trust);
        c.setTimeouts(5, 5, 5);
        QVERIFY2(c.connect(server.hostPort(), QStringLiteral("u"), QStringLiteral("p")), qPrintable(c.lastError()));
        QTemporaryDir local;
        const QString target = local.filePath(QStringLiteral("page.htm"));
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old page") == 8);
        old.close();
        const bool ok = c.getFile(QStringLiteral("/page.htm"), target, TransferType::Binary);
        QCOMPARE(ok, !cut);
        QCOMPARE(readAll(target), cut ? QByteArray("old page") : servedFile(200000));
        QCOMPARE(QDir(local.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("page.htm")});
    }

    // Active mode over TLS is refused before anything is sent: the library would carry
    // the data in clear. The reason says what to choose instead.
    void activeModeOverTlsIsRefused()
    {
        HostileServer server(tlsScript() + QStringList{QStringLiteral("--clear-data")});
        QVERIFY(server.isUp());
        FtpClient c;
        c.setProtocol(RemoteProtocol::FtpTls);
        c.setPassive(false);
        c.setHostTrust(&m_trust);
        c.setTimeouts(5, 5, 5);
        QVERIFY(!c.connect(server.hostPort(), QStringLiteral("u"), QStringLiteral("p")) || !c.listDirectory(QStringLiteral("/")));
        QVERIFY2(c.lastError().contains(QLatin1String("passive")), qPrintable(c.lastError()));
        const QStringList heard = server.heard(1);
        QVERIFY2(!heard.contains(QStringLiteral("data plain")) && !heard.contains(QStringLiteral("USER u")),
                 qPrintable(heard.join(QLatin1Char(','))));
    }

    // In active mode the data connection must come from the server the control connection
    // goes to; one from anywhere else is refused and nothing of it is taken.
    void activeDataConnectionOnlyFromTheServer_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<bool>("taken");
        QTest::newRow("the server's own address") << "127.0.0.1" << true;
        QTest::newRow("another address") << "127.0.0.2" << false;
    }
    void activeDataConnectionOnlyFromTheServer()
    {
        QFETCH(QString, from);
        QFETCH(bool, taken);
        HostileServer server({QStringLiteral("--active-from"), from});
        QVERIFY(server.isUp());
        FtpClient c;
        c.setPassive(false);
        c.setTimeouts(5, 5, 5);
        QVERIFY2(c.connect(server.hostPort(), QStringLiteral("u"), QStringLiteral("p")), qPrintable(c.lastError()));
        const auto list = c.listDirectory(QStringLiteral("/"));
        QCOMPARE(bool(list), taken);
        if (taken) {
            QCOMPARE(list->size(), 2);
            return;
        }
        QVERIFY(server.heard(1).contains(QStringLiteral("data plain")));
        QVERIFY2(c.lastError().contains(from), qPrintable(c.lastError()));
    }

    // A server that agrees to active mode and never connects: the reason is the wait, not
    // a note the library left while it set up the port.
    void activeModeTimeoutGivesTheRealReason()
    {
        HostileServer server({QStringLiteral("--no-active-connect")});
        QVERIFY(server.isUp());
        FtpClient c;
        c.setPassive(false);
        c.setTimeouts(5, 2, 2);
        QVERIFY2(c.connect(server.hostPort(), QStringLiteral("u"), QStringLiteral("p")), qPrintable(c.lastError()));
        QVERIFY(!c.listDirectory(QStringLiteral("/")));
        QVERIFY2(!c.lastError().contains(QLatin1String("inet_ntop")), qPrintable(c.lastError()));
        QVERIFY2(c.lastError().contains(QLatin1String("data connection")), qPrintable(c.lastError()));
    }

    // The stall limit counts from the last byte, in either mode: a slow trickle with each
    // byte inside the limit of the one before is no stall; a silence longer than the limit
    // is one, however fast the bytes before it came.
    void stallLimitCountsFromTheLastByte_data()
    {
        QTest::addColumn<bool>("passive");
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<bool>("stalls");
        const QStringList trickle{QStringLiteral("--file-size"), QStringLiteral("5"), QStringLiteral("--trickle-ms"),
                                  QStringLiteral("1000")};
        const QStringList pause{QStringLiteral("--file-size"), QStringLiteral("400000"), QStringLiteral("--pause-after"),
                                QStringLiteral("200000"), QStringLiteral("--pause-ms"), QStringLiteral("6000")};
        QTest::newRow("trickle, passive") << true << trickle << false;
        QTest::newRow("trickle, active") << false << trickle << false;
        QTest::newRow("burst then silence, passive") << true << pause << true;
        QTest::newRow("burst then silence, active") << false << pause << true;
    }
    void stallLimitCountsFromTheLastByte()
    {
        QFETCH(bool, passive);
        QFETCH(QStringList, script);
        QFETCH(bool, stalls);
        HostileServer server(script);
        QVERIFY(server.isUp());
        FtpClient c;
        c.setPassive(passive);
        c.setTimeouts(5, 10, 3);
        QVERIFY2(c.connect(server.hostPort(), QStringLiteral("u"), QStringLiteral("p")), qPrintable(c.lastError()));
        QTemporaryDir local;
        const QString target = local.filePath(QStringLiteral("slow.htm"));
        const bool ok = c.getFile(QStringLiteral("/slow.htm"), target, TransferType::Binary);
        QVERIFY2(ok == !stalls, qPrintable(c.lastError()));
        if (stalls)
            QVERIFY2(c.lastError().contains(QLatin1String("3 seconds")), qPrintable(c.lastError()));
        else
            QCOMPARE(readAll(target), servedFile(5));
    }

    // A name the file system takes is downloaded under that very name, though the
    // temporary file beside it could not carry the whole name and a suffix.
    void longestNamesDownload_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("250 ASCII characters") << QString(246, QLatin1Char('a')) + QStringLiteral(".htm");
        QTest::newRow("255 bytes of UTF-8") << QString(125, QChar(0xE9)) + QStringLiteral(".htm") + QLatin1Char('x');
        QTest::newRow("emoji at the cut") << QStringLiteral("b") + QString::fromUtf8("\xF0\x9F\x98\x80").repeated(62)
                                                  + QStringLiteral(".htm");
    }
    void longestNamesDownload()
    {
        QFETCH(QString, name);
        QVERIFY(QFile::encodeName(name).size() <= 255);
        FtpServerFixture server;
        QVERIFY(server.writeFile(name, "long name\r\n"));
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        FtpClient c;
        QVERIFY2(c.connect(server.hostPort(), server.user(), server.password()), qPrintable(c.lastError()));
        QTemporaryDir local;
        const QString target = local.filePath(name);
        QVERIFY2(c.getFile(QLatin1Char('/') + name, target, TransferType::Binary), qPrintable(c.lastError()));
        QCOMPARE(readAll(target), QByteArray("long name\r\n"));
        QCOMPARE(QDir(local.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{name});
    }

    // A server that refused EPSV and then says nothing more: the listing fails after one
    // wait for an answer; it does not start a second wait with another command.
    void silenceAfterRefusedEpsvIsOneWait()
    {
        HostileServer server({QStringLiteral("--refuse-epsv"), QStringLiteral("--silent-after"), QStringLiteral("5")});
        QVERIFY(server.isUp());
        FtpClient c;
        c.setPassive(true);
        c.setTimeouts(5, 2, 2);
        QVERIFY2(c.connect(server.hostPort(), QStringLiteral("u"), QStringLiteral("p")), qPrintable(c.lastError()));
        QVERIFY(!c.listDirectory(QStringLiteral("/")));
        QCOMPARE(server.heard(2), QStringList());
    }

    // Only the server's answer to MLSD itself tells that it has none: a listing that fails
    // otherwise, after an earlier command was refused with 500, keeps MLSD for the next one.
    void onlyAnAnswerToMlsdDecidesTheFallback()
    {
        HostileServer server({QStringLiteral("--refuse-epsv"), QStringLiteral("--silent-on"), QStringLiteral("PASV:1")});
        QVERIFY(server.isUp());
        FtpClient c;
        c.setPassive(true);
        c.setTimeouts(5, 2, 2);
        QVERIFY2(c.connect(server.hostPort(), QStringLiteral("u"), QStringLiteral("p")), qPrintable(c.lastError()));
        c.listDirectory(QStringLiteral("/")); // meets the silence
        const auto again = c.listDirectory(QStringLiteral("/"));
        QVERIFY2(again, qPrintable(c.lastError()));
        QCOMPARE(again->size(), 2);
        QStringList heard;
        for (int session = 1; session <= 4; ++session)
            heard << server.heard(session);
        QVERIFY2(heard.contains(QStringLiteral("MLSD")) && !heard.contains(QStringLiteral("LIST")),
                 qPrintable(heard.join(QLatin1Char(','))));
    }

    // Closing while the server has gone silent: the goodbye waits only briefly, whatever
    // the limit for ordinary answers is.
    void goodbyeToASilentServerIsShort()
    {
        HostileServer server({QStringLiteral("--silent-quit")});
        QVERIFY(server.isUp());
        auto c = std::make_unique<FtpClient>();
        c->setTimeouts(5, 120, 120);
        QVERIFY2(c->connect(server.hostPort(), QStringLiteral("u"), QStringLiteral("p")), qPrintable(c->lastError()));
        QVERIFY(c->listDirectory(QStringLiteral("/")));
        struct Joined
        {
            std::thread thread;
            ~Joined() { thread.join(); }
        } closing{std::thread([&c] { c->close(); })};
        QTRY_VERIFY_WITH_TIMEOUT(server.heard(1).endsWith(QStringLiteral("closed")), 30000);
        QVERIFY(server.heard(1).contains(QStringLiteral("QUIT")));
    }

    // Active mode refused by the server: the reason given is the server's, not a note
    // the library left from setting up the connection.
    void refusedActiveModeGivesTheServersReason()
    {
        HostileServer server({QStringLiteral("--refuse-active")});
        QVERIFY(server.isUp());
        FtpClient c;
        c.setPassive(false);
        c.setTimeouts(5, 5, 5);
        QVERIFY2(c.connect(server.hostPort(), QStringLiteral("u"), QStringLiteral("p")), qPrintable(c.lastError()));
        QVERIFY(!c.listDirectory(QStringLiteral("/")));
        QVERIFY2(!c.lastError().contains(QLatin1String("inet_ntop")), qPrintable(c.lastError()));
        QVERIFY2(c.lastError().contains(QLatin1String("not understood")), qPrintable(c.lastError()));
    }

    // A listing without end, or a very long one, stops at the cap with what came so far.
    void listingsStopAtTheCap_data()
    {
        QTest::addColumn<QString>("listing");
        QTest::addColumn<bool>("mlsd");
        QTest::addColumn<int>("entries");
        QTest::addColumn<bool>("cut");
        QTest::newRow("endless, MLSD") << "endless" << true << FtpClient::kMaxListingLines << true;
        QTest::newRow("endless, LIST") << "endless" << false << FtpClient::kMaxListingLines << true;
        QTest::newRow("just under the cap") << QStringLiteral("many:%1").arg(FtpClient::kMaxListingLines - 1) << true
                                            << FtpClient::kMaxListingLines - 1 << false;
    }
    void listingsStopAtTheCap()
    {
        QFETCH(QString, listing);
        QFETCH(bool, mlsd);
        QFETCH(int, entries);
        QFETCH(bool, cut);
        QStringList script{QStringLiteral("--listing"), listing};
        if (!mlsd)
            script << QStringLiteral("--no-mlsd");
        HostileServer server(script);
        QVERIFY(server.isUp());
        FtpClient c;
        QVERIFY2(c.connect(server.hostPort(), QStringLiteral("u"), QStringLiteral("p")), qPrintable(c.lastError()));
        const auto list = c.listDirectory(QStringLiteral("/"));
        QVERIFY2(list, qPrintable(c.lastError()));
        QCOMPARE(list->size(), entries);
        QCOMPARE(c.lastListingCut(), cut);
        // The session goes on after a cut listing.
        QVERIFY2(c.setCurrentDirectory(QStringLiteral("/sub")), qPrintable(c.lastError()));
    }

    // The remote browser on a listing without end: the list holds what fits and says it
    // was cut.
    void browserShowsACutListing()
    {
        HostileServer server({QStringLiteral("--listing"), QStringLiteral("endless")});
        QVERIFY(server.isUp());
        auto main = freshSiteTestWindow(QPoint(50, 40));
        QVERIFY(main);
        testServices().sites.storeNewSite(server.hostPort(), QStringLiteral("u"), QStringLiteral("p"), true, scrambleKey(testServices().settings));
        main->siteCommands()->loadSiteMenu();
        RemoteBrowserWindow *browser = main->siteCommands()->openBrowser(0);
        QVERIFY(browser);
        QCOMPARE(control<RemoteFileList>(browser, "lstRemoteFiles")->count(), FtpClient::kMaxListingLines);
        const auto messages = scriptedPrompter().messages();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().first, QStringLiteral("Pelmora Note:"));
        QCOMPARE(messages.first().second,
                 QStringLiteral("This folder holds more entries than can be listed: only the first 100,000 lines of "
                                "its listing are shown."));
        browser->closeBrowser();
    }

    // Entries the listing leaves unknown are each asked about once, on helper connections
    // beside the browser's own, and marked as the answers say.
    void unknownEntriesAreAskedOnceEachBeside()
    {
        HostileServer server({QStringLiteral("--listing"), QStringLiteral("links:60"), QStringLiteral("--cwd-delay"),
                              QStringLiteral("20")});
        QVERIFY(server.isUp());
        auto main = freshSiteTestWindow(QPoint(50, 40));
        QVERIFY(main);
        testServices().sites.storeNewSite(server.hostPort(), QStringLiteral("u"), QStringLiteral("p"), true, scrambleKey(testServices().settings));
        main->siteCommands()->loadSiteMenu();
        RemoteBrowserWindow *browser = main->siteCommands()->openBrowser(0);
        QVERIFY(browser);
        QStringList names;
        for (int i = 0; i < control<RemoteFileList>(browser, "lstRemoteFiles")->count(); ++i)
            names << control<RemoteFileList>(browser, "lstRemoteFiles")->item(i)->text();
        QCOMPARE(names.size(), 60);
        for (int i = 0; i < 60; ++i)
            QCOMPARE(names.at(i), i % 2 ? QStringLiteral("dir%1/").arg(i, 4, 10, QLatin1Char('0'))
                                        : QStringLiteral("file%1").arg(i, 4, 10, QLatin1Char('0')));
        const auto probes = [&](int session) {
            int n = 0;
            for (const QString &c : server.heard(session))
                n += c.startsWith(QLatin1String("CWD /dir")) || c.startsWith(QLatin1String("CWD /file"));
            return n;
        };
        QCOMPARE(probes(1), 0);
        int beside = 0;
        for (int session = 2; session <= 8; ++session)
            beside += probes(session);
        QCOMPARE(beside, 60);
        browser->closeBrowser();
    }

    // Entries of unknown kind, each tried as a folder: one progress with Cancel covers all
    // the tries, and Cancel ends them, the rest shown as listed.
    void unknownEntriesAreTriedUnderOneCancel()
    {
        HostileServer server({QStringLiteral("--listing"), QStringLiteral("links:40"), QStringLiteral("--cwd-delay"),
                              QStringLiteral("20")});
        QVERIFY(server.isUp());
        auto main = freshSiteTestWindow(QPoint(50, 40));
        QVERIFY(main);
        testServices().sites.storeNewSite(server.hostPort(), QStringLiteral("u"), QStringLiteral("p"), true, scrambleKey(testServices().settings));
        main->siteCommands()->loadSiteMenu();
        testServices().transfers.setPanelDelay(0);
        // Cancel as soon as the tries have gone a little way.
        int seen = 0;
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *d = qobject_cast<QProgressDialog *>(w);
                if (d && d->isVisible() && d->labelText() == QLatin1String("Checking folders...")) {
                    ++seen;
                    if (d->value() >= 4)
                        d->cancel();
                }
            }
        });
        watcher.start(1);
        RemoteBrowserWindow *browser = main->siteCommands()->openBrowser(0);
        watcher.stop();
        testServices().transfers.setPanelDelay(500);
        QVERIFY(browser);
        QVERIFY(seen > 0);
        QStringList names;
        for (int i = 0; i < control<RemoteFileList>(browser, "lstRemoteFiles")->count(); ++i)
            names << control<RemoteFileList>(browser, "lstRemoteFiles")->item(i)->text();
        QCOMPARE(names.size(), 40);
        // Those tried before Cancel carry their mark; the others are as listed.
        QVERIFY2(names.at(1) == QLatin1String("dir0001/"), qPrintable(names.at(1)));
        QCOMPARE(names.last(), QStringLiteral("dir0039"));
        int tries = 0;
        for (const QString &c : server.heard(1))
            tries += c.startsWith(QLatin1String("CWD /dir")) || c.startsWith(QLatin1String("CWD /file"));
        QVERIFY2(tries < 40, qPrintable(QString::number(tries)));
        browser->closeBrowser();
    }

    // A call counts as a running transfer from its first report to its end, and work that
    // must not run inside it waits for that end.
    void callHoldsBackIdleWorkUntilItEnds()
    {
        TransferActivity transfers;
        FtpProgressDialog progress(transfers, nullptr);
        QCOMPARE(transfers.running(), 0);
        QVERIFY(progress.progress(0, 100));
        QVERIFY(progress.progress(50, 100));
        QCOMPARE(transfers.running(), 1);
        QObject context;
        int ran = 0;
        transfers.whenIdle(&context, [&ran] { ++ran; });
        QCoreApplication::processEvents();
        QCOMPARE(ran, 0);
        progress.finished();
        QCOMPARE(transfers.running(), 0);
        QTRY_COMPARE(ran, 1);
        // With nothing running, the work runs at once.
        transfers.whenIdle(&context, [&ran] { ++ran; });
        QCOMPARE(ran, 2);
    }

    // Closing the program cancels the running calls, those that start before it resumes,
    // and work on other threads; the latter never holds back idle work.
    void cancelAllReachesEveryKindOfTransfer()
    {
        TransferActivity transfers;
        FtpProgressDialog running(transfers, nullptr);
        QVERIFY(running.progress(0, -1));
        int backgroundCancels = 0;
        auto background = std::make_unique<TransferActivity::Scope>(transfers, TransferActivity::Kind::Background,
                                                                    [&backgroundCancels] { ++backgroundCancels; });
        QCOMPARE(transfers.running(), 2);
        int ran = 0;
        QObject context;
        running.finished();
        transfers.whenIdle(&context, [&ran] { ++ran; });
        QCOMPARE(ran, 1);

        QVERIFY(running.progress(0, -1));
        transfers.cancelAll();
        QVERIFY(!running.progress(10, -1));
        QCOMPARE(backgroundCancels, 1);
        QVERIFY(background->cancelled());
        running.finished();
        FtpProgressDialog later(transfers, nullptr);
        QVERIFY(!later.progress(0, -1));
        later.finished();
        background.reset();
        QCOMPARE(transfers.running(), 0);

        transfers.resumeAll();
        QVERIFY(later.progress(0, -1));
        later.finished();
    }
};

PELMORA_TEST_MAIN(TestFtpFaults)
#include "tst_ftp_faults.moc"
