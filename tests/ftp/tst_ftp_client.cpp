/*
 * Runs FtpClient against a server started by FtpServerFixture and checks both ends: what the
 * client reports and which files lie in the server's folder afterwards. A typical test passes its
 * options to the fixture, starts it, connects, and then lists, transfers or changes files relative
 * to the client's current directory. Other tests let the server break off, stall or stay silent
 * and expect the client to report failure; a failed download must also leave the local folder as
 * it was. joinPath() is tested with no server at all.
 */
#include "FtpServerFixture.h"
#include "core/ftp/FtpClient.h"
#include "support/CoreTestMain.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <unistd.h>

namespace {

// Repeatable test data: byte i is (7i + 3) mod 256, which runs through all 256 values before it
// repeats, as 7 is odd. Byte 1 is 10, a line feed, and byte 38 is 269 mod 256 = 13, a carriage
// return, so a transfer that converts line ends changes the data and is noticed.
QByteArray bytes(int n)
{
    QByteArray b;
    b.reserve(n);
    for (int i = 0; i < n; ++i)
        b.append(char((i * 7 + 3) & 0xff));
    return b;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QSet<QString> names(const QList<FtpFindData> &list)
{
    QSet<QString> s;
    for (const auto &e : list)
        s.insert(e.name);
    return s;
}

// The pointer leads into the caller's list and is valid only while that list lives unchanged. It
// is null for a name that is not there, which is why the listing test compares names() first and
// reads the fields afterwards.
const FtpFindData *entry(const QList<FtpFindData> &list, const QString &name)
{
    for (const auto &e : list) {
        if (e.name == name)
            return &e;
    }
    return nullptr;
}

// Cancels on the call whose number is given: progress() counts down first and returns false once
// the count reaches 0. CancelAfter(3) lets two reports pass and stops at the third;
// CancelAfter(1), used below, stops at the first.
class CancelAfter : public FtpProgress
{
public:
    explicit CancelAfter(int calls) : m_calls(calls) {}
    bool progress(qint64, qint64) override { return --m_calls > 0; }
    void finished() override { ++finishedCount; }
    int finishedCount = 0;

private:
    int m_calls;
};

} // namespace

class TestFtpClient : public QObject
{
    Q_OBJECT

private:
    // Some names would mislead a guess by name: v1.0 is a directory though it seems to have an
    // extension, README is a file without one, and my page.htm has a space that a LIST line must
    // not be cut at. The listing test compares the whole root, so an entry added here has to be
    // added there too.
    void layOut(FtpServerFixture &s)
    {
        s.makeDir(QStringLiteral("images"));
        s.makeDir(QStringLiteral("v1.0"));
        s.makeDir(QStringLiteral("empty"));
        s.writeFile(QStringLiteral("index.html"), "<html></html>\n");
        s.writeFile(QStringLiteral("README"), "plain\n");
        s.writeFile(QStringLiteral("my page.htm"), bytes(3000));
        s.writeFile(QStringLiteral("images/logo.gif"), bytes(100));
    }

    // The files are laid out before the start, so the first listing already sees them. A failed
    // start gives a warning and still returns the fixture; the test then fails at its own check of
    // isRunning() or connect().
    std::unique_ptr<FtpServerFixture> startServer(FtpServerFixture::Options o = {})
    {
        auto s = std::make_unique<FtpServerFixture>(o);
        layOut(*s);
        if (!s->start())
            qWarning() << s->errorString();
        return s;
    }

private slots:
    void listsEntriesWithTypesAndSizes_data()
    {
        QTest::addColumn<bool>("noMlsd");
        QTest::addColumn<bool>("passive");
        QTest::newRow("MLSD, active") << false << false;
        QTest::newRow("LIST fallback, active") << true << false;
        QTest::newRow("MLSD, passive") << false << true;
    }
    void listsEntriesWithTypesAndSizes()
    {
        QFETCH(bool, noMlsd);
        QFETCH(bool, passive);
        FtpServerFixture::Options o;
        o.noMlsd = noMlsd;
        auto server = startServer(o);
        QVERIFY(server->isRunning());

        FtpClient c;
        c.setPassive(passive);
        QVERIFY2(c.connect(server->hostPort(), server->user(), server->password()), qPrintable(c.lastError()));
        QVERIFY(c.isConnected());
        QCOMPARE(c.currentDirectory(), QStringLiteral("/"));
        QCOMPARE(c.loginDirectory(), QStringLiteral("/"));

        const auto list = c.find();
        QVERIFY2(list.has_value(), qPrintable(c.lastError()));
        QCOMPARE(names(*list), (QSet<QString>{"images", "v1.0", "empty", "index.html", "README", "my page.htm"}));
        QCOMPARE(entry(*list, "images")->attributes, 16u);
        QCOMPARE(entry(*list, "v1.0")->attributes, 16u);
        QCOMPARE(entry(*list, "README")->attributes, 128u);
        QCOMPARE(entry(*list, "my page.htm")->size, qint64(3000));
        QCOMPARE(entry(*list, "my page.htm")->sizeLow, 3000u);

        // The same listing twice on the reused connection (MLSD refusal remembered).
        const auto again = c.find();
        QVERIFY(again.has_value());
        QCOMPARE(names(*again), names(*list));

        // A path to a file gives a list with just that entry. For a name that does not exist the
        // list is present but empty; an optional without a value means failure, as loginFailures()
        // shows for an unconnected client.
        const auto one = c.find(QStringLiteral("images/logo.gif"));
        QVERIFY(one.has_value());
        QCOMPARE(one->size(), 1);
        QCOMPARE(one->first().size, qint64(100));
        QVERIFY(c.find(QStringLiteral("/images/nothing.gif"))->isEmpty());
        QCOMPARE(names(*c.find(QStringLiteral("*.htm*"))), (QSet<QString>{"index.html", "my page.htm"}));
    }

    void emptyDirectoryGivesEmptyList()
    {
        auto server = startServer();
        FtpClient c;
        QVERIFY(c.connect(server->hostPort(), server->user(), server->password()));
        QVERIFY(c.setCurrentDirectory(QStringLiteral("empty")));
        const auto list = c.find();
        QVERIFY(list.has_value());
        QVERIFY(list->isEmpty());
    }

    void loginFailures_data()
    {
        QTest::addColumn<QString>("which");
        QTest::newRow("wrong password") << "password";
        QTest::newRow("unknown user") << "user";
        QTest::newRow("nobody listening") << "port";
        QTest::newRow("host with a path") << "path";
        QTest::newRow("line break in the password") << "crlf";
    }
    void loginFailures()
    {
        QFETCH(QString, which);
        auto server = startServer();
        FtpClient c;
        c.setTimeouts(5, 5, 5);
        QString url = server->hostPort();
        QString user = server->user();
        // Wrong for the server, which is all the password row needs; the user row sends it under
        // another name too. The port and path rows switch to the right password, so that only the
        // address can be the cause.
        QString pass = QStringLiteral("Xyzzy-pw-77");
        if (which == "user")
            user = QStringLiteral("stranger");
        if (which == "crlf")
            pass = server->password() + QStringLiteral("\r\nDELE /index.html");
        if (which == "port" || which == "path") {
            pass = server->password();
            const int port = server->port();
            server->stop();
            url = which == "port" ? QStringLiteral("127.0.0.1:%1").arg(port) : QStringLiteral("127.0.0.1/x");
        }
        QVERIFY(!c.connect(url, user, pass));
        QVERIFY(!c.isConnected());
        QVERIFY(!c.lastError().isEmpty());
        QVERIFY(!c.lastError().contains(pass));
        QVERIFY(!c.find().has_value());
        if (which == "crlf")
            QVERIFY(QFile::exists(server->pathOf("index.html")));
    }

    void changesDirectoriesCheckedByTheServer()
    {
        FtpServerFixture::Options o;
        o.startDir = QStringLiteral("/images");
        auto server = startServer(o);
        FtpClient c;
        QVERIFY(c.connect(server->hostPort(), server->user(), server->password()));
        QCOMPARE(c.loginDirectory(), QStringLiteral("/images"));
        QCOMPARE(c.currentDirectory(), QStringLiteral("/images"));
        QVERIFY(c.setCurrentDirectory(QStringLiteral("..")));
        QCOMPARE(c.currentDirectory(), QStringLiteral("/"));
        QVERIFY(c.setCurrentDirectory(QStringLiteral("v1.0/")));
        QCOMPARE(c.currentDirectory(), QStringLiteral("/v1.0"));
        // A missing directory, a file and a path above the root are refused, and the current
        // directory stays /v1.0. The last one climbs from /v1.0 to / with its first .. and would
        // leave the root with the second.
        QVERIFY(!c.setCurrentDirectory(QStringLiteral("/nowhere")));
        QVERIFY(!c.setCurrentDirectory(QStringLiteral("/index.html")));
        QVERIFY(!c.setCurrentDirectory(QStringLiteral("..//..")));
        QCOMPARE(c.currentDirectory(), QStringLiteral("/v1.0"));
        QVERIFY(c.setCurrentDirectory(QStringLiteral("/images")));
        const auto list = c.find();
        QVERIFY(list.has_value());
        QCOMPARE(names(*list), QSet<QString>{"logo.gif"});
    }

    // The reused control connection's own directory must never decide where a command acts.
    void commandsActOnTheLayersDirectory()
    {
        auto server = startServer();
        server->writeFile(QStringLiteral("x.htm"), "root");
        server->writeFile(QStringLiteral("images/x.htm"), "sub");
        FtpClient c;
        QVERIFY(c.connect(server->hostPort(), server->user(), server->password()));
        QTemporaryDir local;
        // This download by full path works in /images while the client's own directory is still /.
        // The delete that follows must remove the root's x.htm and leave the one in images.
        QVERIFY(c.getFile(QStringLiteral("/images/x.htm"), local.filePath("x.htm"), TransferType::Binary));
        QVERIFY(c.setCurrentDirectory(QStringLiteral("/")));
        QVERIFY(c.deleteFile(QStringLiteral("x.htm")));
        QVERIFY(!QFile::exists(server->pathOf("x.htm")));
        QVERIFY(QFile::exists(server->pathOf("images/x.htm")));

        QVERIFY(c.setCurrentDirectory(QStringLiteral("images")));
        QVERIFY(c.createDirectory(QStringLiteral("new dir")));
        QVERIFY(QFileInfo(server->pathOf("images/new dir")).isDir());
        QVERIFY(c.renameFile(QStringLiteral("x.htm"), QStringLiteral("y.htm")));
        QCOMPARE(server->readFile("images/y.htm"), QByteArray("sub"));
        QVERIFY(c.removeDirectory(QStringLiteral("new dir")));
        QVERIFY(!QFileInfo::exists(server->pathOf("images/new dir")));
        QVERIFY(!c.deleteFile(QStringLiteral("not-there.htm")));
        QVERIFY(!c.removeDirectory(QStringLiteral("/")));
    }

    void namesInASingleByteCodePageKeepTheirBytes()
    {
        // A server whose names are not UTF-8: the name read from its listing must reach
        // it again as the same bytes, or no command finds the file.
        auto server = startServer();
        // Byte e9 is é in Latin-1 and, followed by a dot, not valid UTF-8. The file is made with
        // fopen() from raw bytes because QFile takes a QString and encodes the name itself.
        const QByteArray raw = QFile::encodeName(server->root()) + "/caf\xe9.htm";
        FILE *f = std::fopen(raw.constData(), "wb");
        QVERIFY(f);
        std::fputs("latin", f);
        std::fclose(f);
        FtpClient c;
        QVERIFY(c.connect(server->hostPort(), server->user(), server->password()));
        const QString name = QStringLiteral("caf\u00e9.htm");
        const auto list = c.listDirectory(QStringLiteral("/"));
        QVERIFY(list && entry(*list, name));
        QVERIFY(c.find(name) && c.find(name)->size() == 1);
        QTemporaryDir local;
        QVERIFY2(c.getFile(name, local.filePath("down.htm"), TransferType::Binary), qPrintable(c.lastError()));
        QCOMPARE(readAll(local.filePath("down.htm")), QByteArray("latin"));
        // The new name must go out in the server's encoding too: é and à become the single bytes
        // e9 and e0, where UTF-8 has two bytes for each. access() looks for exactly those bytes on
        // disk and returns 0 if found, -1 if not.
        QVERIFY(c.renameFile(name, QStringLiteral("d\u00e9j\u00e0.htm")));
        QCOMPARE(::access((QFile::encodeName(server->root()) + "/d\xe9j\xe0.htm").constData(), F_OK), 0);
        QVERIFY(c.deleteFile(QStringLiteral("d\u00e9j\u00e0.htm")));
        QCOMPARE(::access((QFile::encodeName(server->root()) + "/d\xe9j\xe0.htm").constData(), F_OK), -1);
    }

    void namesCannotSmuggleCommands()
    {
        auto server = startServer();
        server->writeFile(QStringLiteral("keep.htm"), "k");
        FtpClient c;
        QVERIFY(c.connect(server->hostPort(), server->user(), server->password()));
        // In FTP a line break ends a command, so the part after it would reach the server as a
        // command of its own. Each of these calls has to fail, and the checks at the end show that
        // keep.htm, README and images remain.
        QVERIFY(!c.deleteFile(QStringLiteral("nothing\r\nDELE /keep.htm")));
        QVERIFY(!c.createDirectory(QStringLiteral("a\nRMD /images")));
        QVERIFY(!c.renameFile(QStringLiteral("keep.htm"), QStringLiteral("k2\r\nDELE /README")));
        // The length 3 is needed: without it fromUtf8() would stop at the zero byte and the test
        // would ask for a directory named a.
        QVERIFY(!c.setCurrentDirectory(QString::fromUtf8("a\0b", 3)));
        QVERIFY(QFile::exists(server->pathOf("keep.htm")));
        QVERIFY(QFile::exists(server->pathOf("README")));
        QVERIFY(QFileInfo(server->pathOf("images")).isDir());
    }

    void transfersKeepEveryByte_data()
    {
        QTest::addColumn<bool>("passive");
        QTest::newRow("active") << false;
        QTest::newRow("passive") << true;
    }
    void transfersKeepEveryByte()
    {
        QFETCH(bool, passive);
        auto server = startServer();
        FtpClient c;
        c.setPassive(passive);
        QVERIFY(c.connect(server->hostPort(), server->user(), server->password()));
        QTemporaryDir local;
        const QByteArray data = bytes(300000);
        const QString up = local.filePath("up.bin");
        QFile f(up);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(data);
        f.close();
        QVERIFY(c.setCurrentDirectory(QStringLiteral("images")));
        QVERIFY2(c.putFile(up, QStringLiteral("up.bin"), TransferType::Binary), qPrintable(c.lastError()));
        QCOMPARE(server->readFile("images/up.bin"), data);
        QVERIFY(c.getFile(QStringLiteral("up.bin"), local.filePath("down.bin"), TransferType::Binary));
        QCOMPARE(readAll(local.filePath("down.bin")), data);
        QCOMPARE(QDir(local.path()).entryList(QDir::Files).size(), 2); // no temporary left
    }

    void asciiTransferUsesTheServersLineEnds()
    {
        auto server = startServer();
        server->writeFile(QStringLiteral("page.htm"), "a\r\nb\r\n");
        FtpClient c;
        QVERIFY(c.connect(server->hostPort(), server->user(), server->password()));
        QTemporaryDir local;
        QVERIFY(c.getFile(QStringLiteral("page.htm"), local.filePath("page.htm"), TransferType::Ascii));
        // ASCII mode: CR LF on the wire, this system's LF on disk; binary keeps the bytes.
        QCOMPARE(readAll(local.filePath("page.htm")), QByteArray("a\nb\n"));
        // Asked for on the same connection right after an ASCII download, so the client has to
        // choose the mode for each transfer anew.
        QVERIFY(c.getFile(QStringLiteral("page.htm"), local.filePath("bin.htm"), TransferType::Binary));
        QCOMPARE(readAll(local.filePath("bin.htm")), QByteArray("a\r\nb\r\n"));
    }

    void failedDownloadLeavesTheOldFile_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("connection broken halfway") << "break";
        QTest::newRow("server stalls") << "stall";
        QTest::newRow("user cancels") << "cancel";
        QTest::newRow("no such file") << "missing";
    }
    void failedDownloadLeavesTheOldFile()
    {
        QFETCH(QString, how);
        // The limits have to be in the options before the server starts. They lie at 100000 of the
        // 400000 bytes of big.bin, so these downloads fail partway; the other two rows leave the
        // server as it is.
        FtpServerFixture::Options o;
        if (how == "break")
            o.breakAfter = 100000;
        if (how == "stall")
            o.stallAfter = 100000;
        auto server = startServer(o);
        server->writeFile(QStringLiteral("big.bin"), bytes(400000));
        FtpClient c;
        c.setTimeouts(5, 5, 2);
        CancelAfter cancel(1);
        QVERIFY(c.connect(server->hostPort(), server->user(), server->password()));
        if (how == "cancel")
            c.setProgress(&cancel);
        QTemporaryDir local;
        const QString target = local.filePath("big.bin");
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old contents");
        old.close();
        QVERIFY(!c.getFile(how == "missing" ? QStringLiteral("nope.bin") : QStringLiteral("big.bin"), target,
                           TransferType::Binary));
        QVERIFY(!c.lastError().isEmpty());
        QCOMPARE(readAll(target), QByteArray("old contents"));
        QCOMPARE(QDir(local.path()).entryList(QDir::Files), QStringList{"big.bin"});
        if (how == "cancel")
            QVERIFY(cancel.finishedCount >= 1);
    }

    void brokenUploadIsAFailure_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("connection broken halfway") << "break";
        QTest::newRow("server stops reading") << "stall";
    }
    void brokenUploadIsAFailure()
    {
        QFETCH(QString, how);
        // The conditional below yields the member itself, not a copy, so the one assignment sets
        // breakAfter or stallAfter and leaves the other at its default.
        FtpServerFixture::Options o;
        (how == "break" ? o.breakAfter : o.stallAfter) = 100000;
        auto server = startServer(o);
        FtpClient c;
        c.setTimeouts(5, 5, 2);
        QVERIFY(c.connect(server->hostPort(), server->user(), server->password()));
        QTemporaryDir local;
        QFile f(local.filePath("big.bin"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Forty times the limit of 100000 bytes, so the server gives up long before the file is
        // complete. putFile() must report that and not count a partly sent file as done.
        f.write(bytes(4000000));
        f.close();
        QVERIFY(!c.putFile(f.fileName(), QStringLiteral("big.bin"), TransferType::Binary));
        QVERIFY(!c.lastError().isEmpty());
    }

    // connect() has to give up on its own and leave the client unconnected. The limits of 2 keep
    // the wait short.
    void silentServerFailsWithinTheTimeLimit()
    {
        FtpServerFixture::Options o;
        o.silent = true;
        FtpServerFixture server(o);
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        FtpClient c;
        c.setTimeouts(2, 2, 2);
        QVERIFY(!c.connect(server.hostPort(), server.user(), server.password()));
        QVERIFY(!c.isConnected());
    }

    // The session is ended here by the client's own close(). After it a change of directory is
    // refused, and a new connect() starts over in / and not in images, where the old session
    // stood.
    void reconnectsAfterTheServerDropsTheSession()
    {
        auto server = startServer();
        FtpClient c;
        QVERIFY(c.connect(server->hostPort(), server->user(), server->password()));
        QVERIFY(c.setCurrentDirectory(QStringLiteral("images")));
        c.close();
        QVERIFY(!c.isConnected());
        QVERIFY(!c.setCurrentDirectory(QStringLiteral("/")));
        QVERIFY(c.connect(server->hostPort(), server->user(), server->password()));
        QCOMPARE(c.currentDirectory(), QStringLiteral("/"));
        QVERIFY(c.find().has_value());
    }

    // A name that starts with a slash replaces the directory, so /a and /b give /b. An empty
    // result is the refusal: from the root, ../x has no parent to go to.
    void joinPathResolvesDotsAndRefusesTheRootsParent_data()
    {
        QTest::addColumn<QString>("dir");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("root") << "/" << "a" << "/a";
        QTest::newRow("nested") << "/a/b" << "c/" << "/a/b/c";
        QTest::newRow("double slash") << "/a" << "/b" << "/b";
        QTest::newRow("parent") << "/a/b" << ".." << "/a";
        QTest::newRow("above root") << "/" << "../x" << "";
    }
    void joinPathResolvesDotsAndRefusesTheRootsParent()
    {
        QFETCH(QString, dir);
        QFETCH(QString, name);
        QTEST(FtpClient::joinPath(dir, name), "expected");
    }
};

PELMORA_CORE_TEST_MAIN(TestFtpClient)
#include "tst_ftp_client.moc"
