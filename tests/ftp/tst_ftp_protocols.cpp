/*
 * Runs FtpClient against real local servers over SFTP, FTP over TLS and plain FTP, and checks both
 * what the client reports and what the server's files then hold. Each test starts a fixture, gives
 * the client a ScriptedTrust in place of a person where the protocol asks about trust, connects,
 * and compares questions, warnings and files. everyOperation is the common body that several
 * protocol tests run on a client that is already logged in. The trust files and the .ssh folder
 * are shared by all tests, so init clears them before each run. The tests call the openssl,
 * ssh-keygen, ssh-agent and ssh-add programs.
 */
#include "FtpServerFixture.h"
#include "SshServerFixture.h"
#include "core/ftp/FtpClient.h"
#include "core/ftp/HostTrust.h"
#include "core/ftp/Uploads.h"
#include "support/CoreTestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Stands in for the person answering the trust questions; records what was asked.
class ScriptedTrust : public HostTrust
{
public:
    // The full question text is kept, so a test can compare its wording and fingerprint as well as
    // the number of times it was asked.
    bool trustNewHost(const QString &question) override
    {
        questions.append(question);
        return answer;
    }
    void refusedChangedHost(const QString &warning) override { warnings.append(warning); }
    std::optional<QString> keyPassphrase(const QString &keyFile) override
    {
        passphraseAsked.append(keyFile);
        return passphrase;
    }

    // The default is to trust. Tests of a refusal set this to false before they connect.
    bool answer = true;
    // Left empty, this answers that there is no passphrase. Only the passphrase row of the login
    // test fills it.
    std::optional<QString> passphrase;
    QStringList questions;
    QStringList warnings;
    QStringList passphraseAsked;
};

// Breaks off a transfer from inside by returning false from progress.
class CancelAfter : public FtpProgress
{
public:
    explicit CancelAfter(int calls) : m_calls(calls) {}
    // Reports with nothing done yet are not counted. With calls = 2, the first report of real
    // progress lowers the count to 1 and goes on, and the second lowers it to 0 and cancels.
    bool progress(qint64 done, qint64) override { return done == 0 || --m_calls > 0; }
    void finished() override {}

private:
    int m_calls;
};

// A file that cannot be opened gives a marker text instead of empty data, so a missing file cannot
// pass for an empty one in a comparison.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Missing parent folders are made first, which lets callers write "sub/deep.gif" without creating
// "sub". An existing file is replaced.
bool writeAll(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// The same n gives the same bytes, so a test can rebuild the expected content instead of keeping
// it. The pattern starts 5, 18, 31 and repeats after 256 bytes; within that span each byte value
// occurs once, zero, CR and LF included, which would show up any text conversion in a binary
// transfer.
QByteArray bytes(int n)
{
    QByteArray b;
    b.reserve(n);
    for (int i = 0; i < n; ++i)
        b.append(char((i * 13 + 5) & 0xff));
    return b;
}

// A failed listing and an empty folder both give an empty set. Callers that must tell them apart
// check the optional first. The set also drops the order, which servers are free to choose.
QSet<QString> names(const std::optional<QList<FtpFindData>> &list)
{
    QSet<QString> s;
    if (list) {
        for (const auto &e : *list)
            s.insert(e.name);
    }
    return s;
}

// True only when the program started, ended by itself within 30 seconds and returned 0. The output
// is handed over on success alone, so out stays untouched after a failure.
bool run(const QString &program, const QStringList &args, QByteArray *out = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return false;
    if (out)
        *out = p.readAllStandardOutput();
    return true;
}

// A self-signed certificate for 127.0.0.1 made with openssl; its fingerprint as the client shows it.
bool makeCertificate(const QString &dir, const QString &name, QString *fingerprint)
{
    // The files are named after name, so a second call with the same dir and name replaces the
    // first pair, and the fingerprint changes with it.
    const QString cert = dir + QLatin1Char('/') + name + QStringLiteral(".pem");
    const QString key = dir + QLatin1Char('/') + name + QStringLiteral(".key");
    if (!run(QStringLiteral("openssl"),
             {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
              QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
              QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert}))
        return false;
    // The fingerprint is taken over the binary DER form of the certificate. The PEM file is only a
    // text wrapping of it and would hash differently.
    QByteArray der;
    if (!run(QStringLiteral("openssl"), {QStringLiteral("x509"), QStringLiteral("-in"), cert, QStringLiteral("-outform"),
                                         QStringLiteral("DER")},
             &der))
        return false;
    *fingerprint = sha256Fingerprint(der);
    return true;
}

// The files the client keeps trust in; every test starts with none of them.
void forgetTrust()
{
    // Removes the trust files and then the whole .ssh folder of the current home path, including
    // any key there. The tests therefore need a home folder of their own.
    QFile::remove(ownKnownHostsFile());
    QFile::remove(trustedCertificatesFile());
    QFile::remove(userKnownHostsFile());
    QDir(QDir::homePath() + QStringLiteral("/.ssh")).removeRecursively();
}

} // namespace

// The fixtures are started afresh in each test, so no server state passes from one test to the
// next. What does last is m_local and the process environment.
class TestFtpProtocols : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so its files outlast a single test or row. Tests that need
    // a path to be free remove the old file first, and hostKeyDecisions uses this to keep its keys
    // between rows.
    QTemporaryDir m_local;

    // Every remote operation on a logged-in client, in the folder it starts in; serverPath
    // maps a path inside that folder to the served file, to check what the server holds.
    void everyOperation(FtpClient &c, const std::function<QString(const QString &)> &serverPath)
    {
        // The starting folder is kept as the server gave it, because the steps below leave it and
        // must come back. A failed check returns from this function only; the test that called it
        // goes on with its next line.
        const QString start = c.currentDirectory();
        // These files are put straight into the served folder, without the client, so the listing
        // is tested independently of the upload. The names cover blanks, both kinds of quotes and
        // a subfolder.
        QVERIFY(writeAll(serverPath(QStringLiteral("page one.htm")), "<p>one</p>\n"));
        QVERIFY(writeAll(serverPath(QStringLiteral("sub/deep.gif")), bytes(5000)));
        QVERIFY(writeAll(serverPath(QStringLiteral("it's \"quoted\".txt")), "q\n"));

        const auto list = c.find();
        QVERIFY2(list.has_value(), qPrintable(c.lastError()));
        // The folder must hold nothing but these three names, so a fixture must start with an
        // empty folder.
        QCOMPARE(names(list), (QSet<QString>{"page one.htm", "sub", "it's \"quoted\".txt"}));
        for (const FtpFindData &e : *list) {
            if (e.name == QLatin1String("sub"))
                QCOMPARE(e.attributes, 16u);
            // The size counts the bytes of "<p>one</p>" and its line feed: 10 + 1 = 11.
            if (e.name == QLatin1String("page one.htm"))
                QCOMPARE(e.size, qint64(11));
        }

        // Change folder (checked with the server), size of one entry, and back.
        QVERIFY(!c.setCurrentDirectory(QStringLiteral("nothing here")));
        QVERIFY2(c.setCurrentDirectory(QStringLiteral("sub")), qPrintable(c.lastError()));
        const auto one = c.find(QStringLiteral("deep.gif"));
        // Asking for one name must give just that entry, not the whole folder.
        QVERIFY(one && one->size() == 1);
        QCOMPARE(one->first().size, qint64(5000));
        QVERIFY(c.setCurrentDirectory(start));

        // The stamp of one file: its size (an empty file's is 0, not unknown) and time.
        QVERIFY(writeAll(serverPath(QStringLiteral("empty.txt")), QByteArray()));
        for (const auto &[name, size] : {std::pair{QStringLiteral("sub/deep.gif"), qint64(5000)},
                                         std::pair{QStringLiteral("empty.txt"), qint64(0)}}) {
            const std::optional<RemoteStamp> stamp = c.stat(name);
            QVERIFY2(stamp, qPrintable(c.lastError()));
            QCOMPARE(stamp->size, size);
            // Compared in whole seconds, because the file system can record finer times than the
            // server passes on.
            QCOMPARE(stamp->modified.toSecsSinceEpoch(), QFileInfo(serverPath(name)).lastModified().toSecsSinceEpoch());
        }
        QVERIFY(!c.stat(QStringLiteral("missing.txt")));
        // The extra file has to go again, since the checks of the folder's names further down do
        // not count it.
        QVERIFY(c.deleteFile(QStringLiteral("empty.txt")));

        // Download, in both transfer types.
        const QString local = m_local.filePath(QStringLiteral("deep.gif"));
        QVERIFY2(c.getFile(QStringLiteral("sub/deep.gif"), local, TransferType::Binary), qPrintable(c.lastError()));
        QCOMPARE(readAll(local), bytes(5000));
        const QString text = m_local.filePath(QStringLiteral("page.htm"));
        QVERIFY2(c.getFile(QStringLiteral("page one.htm"), text, TransferType::Ascii), qPrintable(c.lastError()));
        QCOMPARE(readAll(text), QByteArray("<p>one</p>\n"));

        // The safe upload (temporary name, then rename onto the old one).
        const QString upload = m_local.filePath(QStringLiteral("new.htm"));
        QVERIFY(writeAll(upload, bytes(20000)));
        // The target already exists with 11 bytes, so this upload has to replace a file and not
        // just create one.
        const SafeStoreResult stored = storeFileSafely(c, upload, QStringLiteral("page one.htm"), TransferType::Binary);
        QVERIFY2(stored.stored, qPrintable(c.lastError()));
        QCOMPARE(readAll(serverPath(QStringLiteral("page one.htm"))), bytes(20000));
        // The names are the same as before the upload, which shows that no temporary name was left
        // behind.
        QCOMPARE(names(c.find()), (QSet<QString>{"page one.htm", "sub", "it's \"quoted\".txt"}));

        // Rename, delete, make and remove folders, names with blanks and quotes included.
        QVERIFY2(c.renameFile(QStringLiteral("it's \"quoted\".txt"), QStringLiteral("re named.txt")),
                 qPrintable(c.lastError()));
        QCOMPARE(readAll(serverPath(QStringLiteral("re named.txt"))), QByteArray("q\n"));
        QVERIFY2(c.deleteFile(QStringLiteral("re named.txt")), qPrintable(c.lastError()));
        QVERIFY(!QFile::exists(serverPath(QStringLiteral("re named.txt"))));
        // A second delete of the same name must fail. A client that ignored the server's answer
        // would report success here.
        QVERIFY(!c.deleteFile(QStringLiteral("re named.txt")));
        QVERIFY2(c.createDirectory(QStringLiteral("new folder")), qPrintable(c.lastError()));
        QVERIFY(QFileInfo(serverPath(QStringLiteral("new folder"))).isDir());
        QVERIFY(c.setCurrentDirectory(QStringLiteral("new folder")));
        // The client goes back before the folder is removed, so the folder is not its current one
        // at that moment and the later relative names resolve from start again.
        QVERIFY(c.setCurrentDirectory(start));
        QVERIFY(!c.removeDirectory(QStringLiteral("sub"))); // not empty
        QVERIFY2(c.removeDirectory(QStringLiteral("new folder")), qPrintable(c.lastError()));
        QVERIFY(!QFileInfo::exists(serverPath(QStringLiteral("new folder"))));

        // A broken upload leaves the old file on the server and nothing else.
        CancelAfter cancel(2);
        // 4 MiB, so that the second report of progress comes while data is still being sent. A
        // file that went out in a single step would be stored before CancelAfter could stop it.
        QVERIFY(writeAll(upload, bytes(4 << 20)));
        c.setProgress(&cancel);
        const SafeStoreResult broken = storeFileSafely(c, upload, QStringLiteral("page one.htm"), TransferType::Binary);
        // cancel is a local object while the client belongs to the caller, so the client must not
        // keep the pointer after this function ends.
        c.setProgress(nullptr);
        QVERIFY(!broken.stored);
        // The content is still the 20000 bytes of the earlier upload. Reading the folder next also
        // shows that the session can be used after a broken transfer.
        QCOMPARE(readAll(serverPath(QStringLiteral("page one.htm"))), bytes(20000));
        QCOMPARE(names(c.find()), (QSet<QString>{"page one.htm", "sub"}));
    }

    // A failed start is only reported as a warning, because QVERIFY cannot be used in a function
    // that returns a value. The fixture is returned either way, and some callers check its port.
    std::unique_ptr<SshServerFixture> startSsh()
    {
        auto s = std::make_unique<SshServerFixture>();
        if (!s->start())
            qWarning() << s->errorString();
        return s;
    }

    // A client set up for the SFTP fixture, logging in by key.
    void sftpClient(FtpClient &c, SshServerFixture &s, ScriptedTrust &trust)
    {
        // Sets what has to be known before connect. The client keeps only the address of trust, so
        // that object must still exist when the client connects.
        c.setProtocol(RemoteProtocol::Sftp);
        c.setHostTrust(&trust);
        c.setStartFolder(s.home());
        c.setTimeouts(10, 10, 10);
    }

    // Puts the fixture's client key where the client looks for a default ed25519 key. The tests
    // then connect with an empty password, so this key is what logs them in.
    void installClientKey(SshServerFixture &s)
    {
        QDir().mkpath(QDir::homePath() + QStringLiteral("/.ssh"));
        const QString key = QDir::homePath() + QStringLiteral("/.ssh/id_ed25519");
        // QFile::copy does not overwrite, so an older key in this place would otherwise stay and
        // the login would use the wrong one.
        QFile::remove(key);
        QFile::copy(s.clientKey(), key);
        QFile::setPermissions(key, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

private slots:
    // Qt Test calls this before every test function and again before every data row, so rows do
    // not see each other's trust files or keys.
    void init()
    {
        forgetTrust();
        // Without this, an ssh-agent running for the current user could offer keys of its own and
        // change which login method succeeds.
        qunsetenv("SSH_AUTH_SOCK");
    }

    void sftpUnknownHostKeyIsAskedAboutAndRemembered()
    {
        auto s = startSsh();
        QVERIFY(s->port() > 0);
        installClientKey(*s);
        // The host key line has the key type first and then the key in base64. The fingerprint is
        // taken over the decoded key, as the client sees it from the server.
        const QString fingerprint = sha256Fingerprint(QByteArray::fromBase64(s->hostKeyLine().split(' ').value(1)));
        const QString question = QStringLiteral("The host key of 127.0.0.1 is not known.\nFingerprint: ") + fingerprint
                                 + QStringLiteral("\nDo you trust this host?");

        // First visit, answered with no: the connection fails, the question is asked once, and no
        // known_hosts file is written.
        ScriptedTrust no;
        no.answer = false;
        FtpClient refused;
        sftpClient(refused, *s, no);
        QVERIFY(!refused.connect(s->hostPort(), s->user(), QString()));
        QCOMPARE(no.questions, QStringList{question});
        QVERIFY(!QFile::exists(ownKnownHostsFile()));

        ScriptedTrust yes;
        FtpClient c;
        sftpClient(c, *s, yes);
        // The scheme in front of the host must be accepted and must not end up in the host name of
        // the question, which is compared in full below.
        QVERIFY2(c.connect(QStringLiteral("sftp://") + s->hostPort(), s->user(), QString()), qPrintable(c.lastError()));
        QCOMPARE(yes.questions, QStringList{question});
        QVERIFY(readAll(ownKnownHostsFile()).contains("[127.0.0.1]:" + QByteArray::number(s->port()) + ' '
                                                      + s->hostKeyLine()));
        QCOMPARE(c.currentDirectory(), s->home());

        // A new client with a new trust object has no memory of the last answer. That it asks
        // nothing shows that the key was read back from the file.
        ScriptedTrust later;
        FtpClient again;
        sftpClient(again, *s, later);
        QVERIFY2(again.connect(s->hostPort(), s->user(), QString()), qPrintable(again.lastError()));
        QVERIFY(later.questions.isEmpty());
    }

    void sftpKeyInUserKnownHostsIsReadNotWritten()
    {
        auto s = startSsh();
        installClientKey(*s);
        // The comment line is there because the file is compared byte for byte after the login.
        // Rewriting the file in any way, even with the same keys, would fail the test.
        const QByteArray line = "# mine\n[127.0.0.1]:" + QByteArray::number(s->port()) + ' ' + s->hostKeyLine() + '\n';
        QVERIFY(writeAll(userKnownHostsFile(), line));
        ScriptedTrust trust;
        FtpClient c;
        sftpClient(c, *s, trust);
        QVERIFY2(c.connect(s->hostPort(), s->user(), QString()), qPrintable(c.lastError()));
        QVERIFY(trust.questions.isEmpty());
        QCOMPARE(readAll(userKnownHostsFile()), line);
        QVERIFY(!QFile::exists(ownKnownHostsFile()));
    }

    void sftpChangedHostKeyIsRefusedWithBothFingerprints()
    {
        auto s = startSsh();
        installClientKey(*s);
        const QString other = m_local.filePath(QStringLiteral("other_host"));
        QVERIFY(SshServerFixture::makeKey(other, QString()));
        const QList<QByteArray> otherKey = readAll(other + QStringLiteral(".pub")).split(' ');
        // A well-formed entry for the right host and port but with a different key, so the refusal
        // can only come from the key itself.
        QVERIFY(writeAll(ownKnownHostsFile(), "[127.0.0.1]:" + QByteArray::number(s->port()) + ' ' + otherKey[0] + ' '
                                                  + otherKey[1] + '\n'));
        const QString known = sha256Fingerprint(QByteArray::fromBase64(otherKey[1]));
        const QString offered = sha256Fingerprint(QByteArray::fromBase64(s->hostKeyLine().split(' ').value(1)));

        ScriptedTrust trust;
        FtpClient c;
        sftpClient(c, *s, trust);
        // The client has both a valid key and the password, so the login itself would have
        // succeeded. The host key must stop it first.
        QVERIFY(!c.connect(s->hostPort(), s->user(), s->password()));
        QVERIFY(trust.questions.isEmpty());
        QCOMPARE(trust.warnings.size(), 1);
        QVERIFY(trust.warnings[0].contains(known));
        QVERIFY(trust.warnings[0].contains(offered));
        QVERIFY(trust.warnings[0].startsWith(QStringLiteral("WARNING: The host key of 127.0.0.1 has changed.")));
        QVERIFY(c.lastError().contains(offered));
    }

    // Every line of both known_hosts files counts: a revocation wherever it stands, and a
    // key of another type on record makes the offered key a change, not a first visit.
    void hostKeyDecisions_data()
    {
        QTest::addColumn<QString>("userFile");
        QTest::addColumn<QString>("ownFile");
        QTest::addColumn<int>("match");
        QTest::addColumn<QString>("knownKey");
        // The enum values are passed as int, so the test column needs no Qt meta type for
        // KnownHosts::Match.
        const int known = int(KnownHosts::Match::Known), changed = int(KnownHosts::Match::Changed),
                  revoked = int(KnownHosts::Match::Revoked), unknown = int(KnownHosts::Match::Unknown);
        // OFFERED, OTHER and RSA stand for real keys, which hostKeyDecisions puts in. Here a
        // matching line comes first, and the later @revoked line must still win.
        QTest::newRow("revoked further down the same file")
            << "[h]:2222 OFFERED\n@revoked [h]:2222 OFFERED\n" << "" << revoked << "";
        // The match and the revocation are in different files, and the revocation names its host
        // with the pattern *.
        QTest::newRow("revoked in the program's own file") << "[h]:2222 OFFERED\n" << "@revoked * OFFERED\n" << revoked << "";
        QTest::newRow("a key of another type on record") << "[h]:2222 RSA\n" << "" << changed << "RSA";
        QTest::newRow("another key of the same type") << "" << "[h]:2222 OTHER\n" << changed << "OTHER";
        // A line that matches the offered key outweighs one with a different key type, even from
        // the other file. Without that line the row would be a change, as two rows above.
        QTest::newRow("on record beside a key of another type") << "[h]:2222 RSA\n" << "[h]:2222 OFFERED\n" << known << "";
        QTest::newRow("another host's key only") << "[g]:2222 RSA\n" << "" << unknown << "";
    }
    void hostKeyDecisions()
    {
        QFETCH(QString, userFile);
        QFETCH(QString, ownFile);
        QFETCH(int, match);
        QFETCH(QString, knownKey);
        QHash<QString, QByteArray> keys;
        for (const auto &[name, type] : {std::pair{"OFFERED", "ed25519"}, std::pair{"OTHER", "ed25519"}, std::pair{"RSA", "rsa"}}) {
            const QString file = m_local.filePath(QStringLiteral("key-") + QLatin1String(name));
            // The keys are made once, by the first row, and reused by the others, because m_local
            // outlasts a row. Making an RSA key takes noticeable time.
            if (!QFile::exists(file))
                QVERIFY(run(QStringLiteral("ssh-keygen"), {QStringLiteral("-q"), QStringLiteral("-t"), QLatin1String(type),
                                                           QStringLiteral("-N"), QString(), QStringLiteral("-f"), file}));
            const QList<QByteArray> parts = readAll(file + QStringLiteral(".pub")).split(' ');
            // Only the type and the key are kept. The third part of a .pub file is a free comment.
            keys.insert(QLatin1String(name), parts[0] + ' ' + parts[1]);
        }
        // Replaces each placeholder in a row's text by "type key", so "[h]:2222 RSA" becomes a
        // complete known_hosts line. Text without placeholders, such as the empty file, passes
        // unchanged.
        const auto expand = [&](QString text) {
            for (auto it = keys.cbegin(); it != keys.cend(); ++it)
                text.replace(it.key(), QString::fromLatin1(it.value()));
            return text.toUtf8();
        };
        const QString user = m_local.filePath(QStringLiteral("user_known_hosts"));
        const QString own = m_local.filePath(QStringLiteral("own_known_hosts"));
        QVERIFY(writeAll(user, expand(userFile)));
        QVERIFY(writeAll(own, expand(ownFile)));
        // check takes the decoded key, while the files hold it in base64.
        const QByteArray offered = QByteArray::fromBase64(keys.value(QStringLiteral("OFFERED")).split(' ').value(1));
        const KnownHosts::Result r = KnownHosts(user, own).check(QStringLiteral("h"), 2222, offered);
        QCOMPARE(int(r.match), match);
        // An empty knownKey means that the row expects no particular recorded fingerprint. Only
        // the rows for a changed key name one.
        if (!knownKey.isEmpty())
            QCOMPARE(r.knownFingerprint, sha256Fingerprint(QByteArray::fromBase64(keys.value(knownKey).split(' ').value(1))));
    }

    // The real server offers its ed25519 key where an RSA key is on record: the changed-key
    // warning, naming the recorded fingerprint; no first-visit question.
    void sftpKeyOfAnotherTypeOnRecordIsAChange()
    {
        auto s = startSsh();
        installClientKey(*s);
        const QString rsa = m_local.filePath(QStringLiteral("recorded_rsa"));
        // ssh-keygen asks before it overwrites a file, and here no one would answer, so the old
        // pair is removed first.
        QFile::remove(rsa);
        QFile::remove(rsa + QStringLiteral(".pub"));
        QVERIFY(run(QStringLiteral("ssh-keygen"),
                    {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("rsa"), QStringLiteral("-N"), QString(),
                     QStringLiteral("-f"), rsa}));
        const QList<QByteArray> recorded = readAll(rsa + QStringLiteral(".pub")).split(' ');
        QVERIFY(writeAll(userKnownHostsFile(),
                         "[127.0.0.1]:" + QByteArray::number(s->port()) + ' ' + recorded[0] + ' ' + recorded[1] + '\n'));
        ScriptedTrust trust;
        FtpClient c;
        sftpClient(c, *s, trust);
        // The client's own key is installed and valid, so a failure here comes from the host key
        // and not from the login.
        QVERIFY(!c.connect(s->hostPort(), s->user(), QString()));
        QVERIFY(trust.questions.isEmpty());
        QCOMPARE(trust.warnings.size(), 1);
        QVERIFY2(trust.warnings[0].contains(sha256Fingerprint(QByteArray::fromBase64(recorded[1]))),
                 qPrintable(trust.warnings[0]));
    }

    void sftpLogsInByAgentKeyOrPassword_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("key file") << "key";
        QTest::newRow("key file with passphrase") << "passphrase";
        QTest::newRow("agent") << "agent";
        QTest::newRow("password") << "password";
        QTest::newRow("wrong password, no key") << "wrong";
    }
    void sftpLogsInByAgentKeyOrPassword()
    {
        QFETCH(QString, way);
        auto s = startSsh();
        QVERIFY(s->port() > 0);
        // The two password rows need a server that really checks passwords. Without one, the
        // "wrong" row would pass for the wrong reason.
        if ((way == QLatin1String("password") || way == QLatin1String("wrong")) && !s->passwordLogin())
            QSKIP("sshd checks passwords only when run as root");
        ScriptedTrust trust;
        std::unique_ptr<QProcess> agent;
        QString password;
        if (way == QLatin1String("key")) {
            installClientKey(*s);
        } else if (way == QLatin1String("passphrase")) {
            const QString key = QDir::homePath() + QStringLiteral("/.ssh/id_ed25519");
            QDir().mkpath(QDir::homePath() + QStringLiteral("/.ssh"));
            // init has emptied the .ssh folder, so the path is free. The key is made here instead
            // of copied because the fixture's own key is not the one with this passphrase.
            QVERIFY(SshServerFixture::makeKey(key, QStringLiteral("open sesame")));
            // The new key must be the authorized one.
            QFile::remove(s->clientKey() + QStringLiteral(".pub"));
            // The fixture's public key is replaced by the new one, and the old file had to be
            // removed because copy does not overwrite.
            QVERIFY(QFile::copy(key + QStringLiteral(".pub"), s->clientKey() + QStringLiteral(".pub")));
            // The server is started again to take up the replaced key. hostPort is read only after
            // this, when the client connects.
            QVERIFY(s->start());
            trust.passphrase = QStringLiteral("open sesame");
        } else if (way == QLatin1String("agent")) {
            const QString socket = m_local.filePath(QStringLiteral("agent.sock"));
            QFile::remove(socket);
            agent = std::make_unique<QProcess>();
            // The option -D keeps the agent in the foreground, so it remains this test's child
            // process and can be stopped through agent. The option -a fixes the socket path, which
            // would otherwise have to be read from its output.
            agent->start(QStringLiteral("ssh-agent"), {QStringLiteral("-D"), QStringLiteral("-a"), socket});
            QVERIFY(agent->waitForStarted());
            // A started process does not mean that the socket exists yet. This waits at most 200
            // times 20 ms, about 4 seconds.
            for (int i = 0; i < 200 && !QFile::exists(socket); ++i)
                QTest::qWait(20);
            QProcess add;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // Only ssh-add gets this environment. The test's own process, where the client runs,
            // is given the variable after the key has been added.
            env.insert(QStringLiteral("SSH_AUTH_SOCK"), socket);
            add.setProcessEnvironment(env);
            add.start(QStringLiteral("ssh-add"), {s->clientKey()});
            QVERIFY(add.waitForFinished() && add.exitCode() == 0);
            qputenv("SSH_AUTH_SOCK", QFile::encodeName(socket));
        } else {
            // No key is installed in either password row, so the password alone decides the
            // result.
            password = way == QLatin1String("password") ? s->password() : QStringLiteral("not it");
        }

        FtpClient c;
        sftpClient(c, *s, trust);
        const bool ok = c.connect(s->hostPort(), s->user(), password);
        // The agent is stopped before the first check of the result, because a failed check leaves
        // the function at once and would skip this.
        if (agent) {
            qunsetenv("SSH_AUTH_SOCK");
            agent->terminate();
            agent->waitForFinished();
        }
        if (way == QLatin1String("wrong")) {
            QVERIFY(!ok);
            QVERIFY(!c.isConnected());
            return;
        }
        QVERIFY2(ok, qPrintable(c.lastError()));
        // The passphrase is asked for once in its own row and not at all in the others, where the
        // key has none or no key file is used.
        QCOMPARE(trust.passphraseAsked.size(), way == QLatin1String("passphrase") ? 1 : 0);
        QVERIFY(s->writeFile(QStringLiteral("hello.txt"), "hi\n"));
        QCOMPARE(names(c.find()), QSet<QString>{"hello.txt"});
    }

    // Keys of every kind log in without a typed password: an RSA key too (signed with
    // rsa-sha2, which the server demands), and a key file the site names in a place of its
    // own. A refused login says which methods were tried.
    void sftpKeyLogins_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("siteNamesTheKey");
        QTest::newRow("RSA key as ~/.ssh/id_rsa") << "rsa" << false;
        QTest::newRow("ed25519 key the site names") << "ed25519" << true;
        QTest::newRow("RSA key the site names") << "rsa" << true;
    }
    void sftpKeyLogins()
    {
        QFETCH(QString, kind);
        QFETCH(bool, siteNamesTheKey);
        auto s = startSsh();
        QVERIFY(s->port() > 0);
        // The site's key lies outside .ssh and has a blank in its name, for example "site key
        // rsa", so it can be found only through setKeyFile. Otherwise the name is the usual one,
        // id_rsa.
        const QString key = siteNamesTheKey ? m_local.filePath(QStringLiteral("site key ") + kind)
                                            : QDir::homePath() + QStringLiteral("/.ssh/id_") + kind;
        QDir().mkpath(QFileInfo(key).path());
        QFile::remove(key);
        QFile::remove(key + QStringLiteral(".pub"));
        QVERIFY(run(QStringLiteral("ssh-keygen"), {QStringLiteral("-q"), QStringLiteral("-t"), kind, QStringLiteral("-N"),
                                                   QString(), QStringLiteral("-f"), key}));
        // Makes the new key the authorized one and starts the server again to take it up, as in
        // the passphrase row above.
        QFile::remove(s->clientKey() + QStringLiteral(".pub"));
        QVERIFY(QFile::copy(key + QStringLiteral(".pub"), s->clientKey() + QStringLiteral(".pub")));
        QVERIFY(s->start());
        ScriptedTrust trust;
        FtpClient c;
        sftpClient(c, *s, trust);
        if (siteNamesTheKey)
            c.setKeyFile(key);
        QVERIFY2(c.connect(s->hostPort(), s->user(), QString()), qPrintable(c.lastError()));
        QVERIFY(s->writeFile(QStringLiteral("hello.txt"), "hi\n"));
        QCOMPARE(names(c.find()), QSet<QString>{"hello.txt"});
        c.close();

        // The same login without that key: refused, naming what was tried.
        FtpClient refused;
        sftpClient(refused, *s, trust);
        // This key is valid but not authorized, so the client has something to try and the server
        // a reason to refuse it. It does not collide with key: that is either id_rsa or lies in
        // m_local.
        const QString other = QDir::homePath() + QStringLiteral("/.ssh/id_ed25519");
        if (siteNamesTheKey)
            QFile::remove(key);
        else
            QFile::rename(key, key + QStringLiteral(".away"));
        QDir().mkpath(QFileInfo(other).path());
        QVERIFY(SshServerFixture::makeKey(other, QString()));
        // The file has just been removed. The client must still name it in its error, which is
        // checked at the end.
        if (siteNamesTheKey)
            refused.setKeyFile(key);
        QVERIFY(!refused.connect(s->hostPort(), s->user(), QString()));
        // The message must name the methods tried and the path of the refused key, so a user can
        // see which file was offered.
        QVERIFY2(refused.lastError().contains(QStringLiteral("tried: ")) && refused.lastError().contains(other),
                 qPrintable(refused.lastError()));
        if (siteNamesTheKey)
            QVERIFY2(refused.lastError().contains(key), qPrintable(refused.lastError()));
    }

    // A link is listed with what it leads to, and its download is checked against that:
    // a target smaller or larger than the link's own text comes down whole.
    void sftpLinksShowTheirTargets()
    {
        auto s = startSsh();
        installClientKey(*s);
        QVERIFY(s->writeFile(QStringLiteral("small.htm"), bytes(33)));
        QVERIFY(s->writeFile(QStringLiteral("big.htm"), bytes(70000)));
        QVERIFY(QDir().mkpath(s->pathOf(QStringLiteral("folder"))));
        // QFile::link takes the existing file first and the name of the link second.
        QVERIFY(QFile::link(s->pathOf(QStringLiteral("small.htm")), s->pathOf(QStringLiteral("to small"))));
        QVERIFY(QFile::link(s->pathOf(QStringLiteral("big.htm")), s->pathOf(QStringLiteral("to big"))));
        QVERIFY(QFile::link(s->pathOf(QStringLiteral("folder")), s->pathOf(QStringLiteral("to folder"))));
        // Makes sure that the test tests something: the link's text is longer than the 33 bytes of
        // its target. If the client took the size of the link itself, the sizes below could not
        // match.
        QVERIFY(QFile::symLinkTarget(s->pathOf(QStringLiteral("to small"))).size() > 33);
        ScriptedTrust trust;
        FtpClient c;
        sftpClient(c, *s, trust);
        QVERIFY2(c.connect(s->hostPort(), s->user(), QString()), qPrintable(c.lastError()));
        const auto list = c.find();
        QVERIFY2(list, qPrintable(c.lastError()));
        QHash<QString, FtpFindData> byName;
        for (const FtpFindData &e : *list)
            byName.insert(e.name, e);
        QCOMPARE(byName.value(QStringLiteral("to small")).size, qint64(33));
        QCOMPARE(byName.value(QStringLiteral("to big")).size, qint64(70000));
        // A link to a folder is listed as a directory, so it can be told from a link to a file.
        QCOMPARE(byName.value(QStringLiteral("to folder")).attributes, quint32(16));
        for (const QString &name : {QStringLiteral("to small"), QStringLiteral("to big")}) {
            const QString local = m_local.filePath(name);
            // The listed size is passed on and the download is checked against it. The size of the
            // link instead of the target would make a complete file look cut short or too long.
            QVERIFY2(c.getFile(name, local, TransferType::Binary, byName.value(name).size), qPrintable(c.lastError()));
            QCOMPARE(readAll(local).size(), byName.value(name).size);
        }
    }

    // A name the client cannot use (4 KiB long, from a server that sends what it likes)
    // costs only itself: the rest of the folder lists.
    void sftpOverlongNameCostsOnlyItself()
    {
        // The fixture is built here and not by startSsh, because the subsystem has to be set
        // before the server starts.
        SshServerFixture s;
        // The script path is a string literal from a macro and is joined to its neighbours when
        // compiled. The script then speaks SFTP in place of the normal server program.
        s.setSftpSubsystem(QStringLiteral("/usr/bin/python3 " PELMORA_HOSTILE_SFTP_SCRIPT " --long-name 4096"));
        QVERIFY2(s.start(), qPrintable(s.errorString()));
        installClientKey(s);
        ScriptedTrust trust;
        FtpClient c;
        c.setProtocol(RemoteProtocol::Sftp);
        c.setHostTrust(&trust);
        c.setTimeouts(10, 10, 10);
        QVERIFY2(c.connect(s.hostPort(), s.user(), QString()), qPrintable(c.lastError()));
        const auto list = c.find();
        QVERIFY2(list, qPrintable(c.lastError()));
        // Both ordinary names must arrive, and the overlong one must be missing instead of
        // appearing in a shortened form.
        QCOMPARE(names(list), (QSet<QString>{"ok.htm", "b.htm"}));
    }

    void sftpEveryRemoteOperation()
    {
        auto s = startSsh();
        installClientKey(*s);
        ScriptedTrust trust;
        FtpClient c;
        sftpClient(c, *s, trust);
        QVERIFY2(c.connect(s->hostPort(), s->user(), QString()), qPrintable(c.lastError()));
        // The client works with paths relative to its start folder. The function passed along
        // turns them into paths on disk, so the results can be checked without the client.
        everyOperation(c, [&](const QString &rel) { return s->pathOf(rel); });
    }

    // Over SFTP a file whose size the listing gave is asked for in one exchange (its
    // attributes, its reads, its close); one that changed since it was listed still comes
    // whole, or fails and replaces nothing when it lost bytes.
    void sftpDownloadOfAListedSize_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("listedAs");
        QTest::addColumn<bool>("arrives");
        QTest::newRow("empty") << 0 << 0 << true;
        QTest::newRow("one read") << 5000 << 5000 << true;
        QTest::newRow("two whole reads") << 64000 << 64000 << true;
        QTest::newRow("more than one round") << 2000000 << 2000000 << true;
        // Listed as 4900 bytes but 5000 are there. All 5000 must arrive, so the client may not
        // stop at the listed size.
        QTest::newRow("grew since listed") << 5000 << 4900 << true;
        // Listed as 5100 bytes but only 5000 are there. This cannot be told from a broken
        // transfer, so the download fails with "5000 of 5100 bytes arrived".
        QTest::newRow("shrank since listed") << 5000 << 5100 << false;
    }
    void sftpDownloadOfAListedSize()
    {
        QFETCH(int, size);
        QFETCH(int, listedAs);
        QFETCH(bool, arrives);
        auto s = startSsh();
        installClientKey(*s);
        ScriptedTrust trust;
        FtpClient c;
        sftpClient(c, *s, trust);
        QVERIFY2(c.connect(s->hostPort(), s->user(), QString()), qPrintable(c.lastError()));
        const QByteArray data = bytes(size);
        QVERIFY(writeAll(s->pathOf(QStringLiteral("file.bin")), data));
        const QString local = m_local.filePath(QStringLiteral("file.bin"));
        // The local file exists beforehand with other content, which makes it visible whether a
        // failed download touched it.
        QVERIFY(writeAll(local, "old"));
        QCOMPARE(c.getFile(QStringLiteral("file.bin"), local, TransferType::Binary, listedAs), arrives);
        QCOMPARE(readAll(local), arrives ? data : QByteArray("old"));
        if (!arrives)
            QCOMPARE(c.lastError(), QStringLiteral("The download ended early: %1 of %2 bytes arrived.").arg(size).arg(listedAs));
        // The session is still in step.
        QVERIFY2(c.find().has_value(), qPrintable(c.lastError()));
    }

    void tlsSelfSignedCertificateIsAskedAboutAndRemembered()
    {
        QString fingerprint;
        // The certificate is self-signed, so no authority vouches for it and the client has to
        // ask. The fingerprint comes from openssl's output and not from the client.
        QVERIFY(makeCertificate(m_local.path(), QStringLiteral("server"), &fingerprint));
        FtpServerFixture::Options o;
        o.tlsCert = m_local.filePath(QStringLiteral("server.pem"));
        o.tlsKey = m_local.filePath(QStringLiteral("server.key"));
        FtpServerFixture server(o);
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        const QString question = QStringLiteral("The certificate of 127.0.0.1 is not trusted.\nFingerprint: ")
                                 + fingerprint + QStringLiteral("\nDo you trust this host?");

        ScriptedTrust no;
        no.answer = false;
        FtpClient refused;
        // The trust object is set before connect, because the question comes up during the
        // connection.
        refused.setProtocol(RemoteProtocol::FtpTls);
        refused.setHostTrust(&no);
        QVERIFY(!refused.connect(server.hostPort(), server.user(), server.password()));
        QCOMPARE(no.questions, QStringList{question});
        // A refusal leaves no trace, so the next client is asked again instead of finding a stored
        // answer.
        QVERIFY(!QFile::exists(trustedCertificatesFile()));

        ScriptedTrust yes;
        FtpClient c;
        c.setHostTrust(&yes);
        // The scheme in front chooses FTP over TLS.
        QVERIFY2(c.connect(QStringLiteral("ftps://") + server.hostPort(), server.user(), server.password()),
                 qPrintable(c.lastError()));
        QCOMPARE(c.protocol(), RemoteProtocol::FtpTls);
        QCOMPARE(yes.questions, QStringList{question});

        // The server takes data only over TLS: a listing and every other operation prove it.
        everyOperation(c, [&](const QString &rel) { return server.pathOf(rel); });

        // The certificate was stored by the client before. A new client must accept it without a
        // question and be able to use data connections too.
        ScriptedTrust later;
        FtpClient again;
        again.setProtocol(RemoteProtocol::FtpTls);
        again.setHostTrust(&later);
        QVERIFY2(again.connect(server.hostPort(), server.user(), server.password()), qPrintable(again.lastError()));
        QVERIFY(later.questions.isEmpty());
        QVERIFY(again.find().has_value());
    }

    // A server of TLS 1.2 only: the data connections, which offer no version above the one
    // the control connection settled on, carry every operation.
    void tlsEveryOperationOnATls12Server()
    {
        QString fingerprint;
        QVERIFY(makeCertificate(m_local.path(), QStringLiteral("server12"), &fingerprint));
        FtpServerFixture::Options o;
        o.tlsCert = m_local.filePath(QStringLiteral("server12.pem"));
        o.tlsKey = m_local.filePath(QStringLiteral("server12.key"));
        // The rest is as in the test above. Only this option limits the server's version.
        o.tls12 = true;
        FtpServerFixture server(o);
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        ScriptedTrust yes;
        FtpClient c;
        c.setProtocol(RemoteProtocol::FtpTls);
        c.setHostTrust(&yes);
        QVERIFY2(c.connect(server.hostPort(), server.user(), server.password()), qPrintable(c.lastError()));
        everyOperation(c, [&](const QString &rel) { return server.pathOf(rel); });
    }

    // A certificate from an authority the client trusts passes without a question when it
    // names the server; one for another name is treated like an unknown one.
    void tlsAuthoritySignedCertificate_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("asked");
        // The server is reached as 127.0.0.1. The first certificate names that address and passes
        // unasked, while the second names another host and leads to the question although its
        // authority is trusted.
        QTest::newRow("names 127.0.0.1") << "IP:127.0.0.1" << false;
        QTest::newRow("names another host") << "DNS:www.example.com" << true;
    }
    void tlsAuthoritySignedCertificate()
    {
        QFETCH(QString, name);
        QFETCH(bool, asked);
        // A folder for each row, so that the authority, the keys and the serial number file of one
        // row do not mix with those of the other.
        QTemporaryDir dir;
        const QString ca = dir.filePath(QStringLiteral("ca.pem"));
        const QString caKey = dir.filePath(QStringLiteral("ca.key"));
        const QString key = dir.filePath(QStringLiteral("server.key"));
        const QString csr = dir.filePath(QStringLiteral("server.csr"));
        const QString cert = dir.filePath(QStringLiteral("server.pem"));
        const QString ext = dir.filePath(QStringLiteral("ext.cnf"));
        // openssl does not take this extension from the request by itself, so the name to certify
        // is given in a file when the certificate is signed.
        QVERIFY(writeAll(ext, "subjectAltName=" + name.toUtf8() + "\n"));
        // Three steps: a self-signed authority, then a request for the server with its own key,
        // then the server's certificate signed by the authority.
        QVERIFY(run(QStringLiteral("openssl"), {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                                               "/CN=Test Authority", "-keyout", caKey, "-out", ca}));
        QVERIFY(run(QStringLiteral("openssl"), {"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=server", "-keyout",
                                               key, "-out", csr}));
        QVERIFY(run(QStringLiteral("openssl"), {"x509", "-req", "-in", csr, "-CA", ca, "-CAkey", caKey,
                                               "-CAcreateserial", "-days", "2", "-extfile", ext, "-out", cert}));
        const QString authorities = dir.filePath(QStringLiteral("authorities"));
        QVERIFY(QDir().mkpath(authorities));
        QVERIFY(QFile::copy(ca, authorities + QStringLiteral("/ca.pem")));
        // OpenSSL finds an authority in a folder by a file name made from a hash of its subject.
        // This command creates those names; without them ca.pem would not be found.
        QVERIFY(run(QStringLiteral("openssl"), {"rehash", authorities}));

        FtpServerFixture::Options o;
        o.tlsCert = cert;
        o.tlsKey = key;
        FtpServerFixture server(o);
        QVERIFY(server.start());
        ScriptedTrust trust;
        // The answer is no, so a row that asks must also fail to connect. One column, asked,
        // therefore gives both expected results.
        trust.answer = false;
        FtpClient c;
        c.setProtocol(RemoteProtocol::FtpTls);
        c.setAuthorityFolder(authorities);
        c.setHostTrust(&trust);
        QCOMPARE(c.connect(server.hostPort(), server.user(), server.password()), !asked);
        QCOMPARE(trust.questions.size(), asked ? 1 : 0);
        if (!asked)
            QVERIFY(c.find().has_value());
    }

    void tlsChangedCertificateIsRefusedWithBothFingerprints()
    {
        QString fingerprint;
        QString old;
        QVERIFY(makeCertificate(m_local.path(), QStringLiteral("server"), &fingerprint));
        QVERIFY(makeCertificate(m_local.path(), QStringLiteral("old"), &old));
        FtpServerFixture::Options o;
        o.tlsCert = m_local.filePath(QStringLiteral("server.pem"));
        o.tlsKey = m_local.filePath(QStringLiteral("server.key"));
        FtpServerFixture server(o);
        QVERIFY(server.start());
        // Stores the fingerprint of the other certificate for this host and port, as if the server
        // had shown it earlier. This has to wait until the server has started, since its port is
        // part of the entry.
        QVERIFY(TrustedCertificates(trustedCertificatesFile()).remember(server.host(), server.port(), old, nullptr));

        ScriptedTrust trust;
        FtpClient c;
        c.setProtocol(RemoteProtocol::FtpTls);
        c.setHostTrust(&trust);
        // A changed certificate is not offered for a decision: there is one warning, no question,
        // and the connection fails even though trust would have answered yes.
        QVERIFY(!c.connect(server.hostPort(), server.user(), server.password()));
        QVERIFY(trust.questions.isEmpty());
        QCOMPARE(trust.warnings.size(), 1);
        QVERIFY(trust.warnings[0].startsWith(QStringLiteral("WARNING: The certificate of 127.0.0.1 has changed.")));
        QVERIFY(trust.warnings[0].contains(old));
        QVERIFY(trust.warnings[0].contains(fingerprint));
    }

    void tlsIsRequired()
    {
        // A server without a certificate cannot offer TLS.
        FtpServerFixture plain;
        QVERIFY(plain.start());
        ScriptedTrust trust;
        FtpClient c;
        c.setProtocol(RemoteProtocol::FtpTls);
        c.setHostTrust(&trust);
        // The client must give up and not fall back to an unencrypted login, even though the user
        // name and password are right.
        QVERIFY(!c.connect(plain.hostPort(), plain.user(), plain.password()));
        QVERIFY2(c.lastError().contains(QLatin1String("TLS")), qPrintable(c.lastError()));
        QVERIFY(trust.questions.isEmpty());
    }

    void ftpTransfersPassiveByDefaultAndActiveOnRequest_data()
    {
        QTest::addColumn<bool>("active");
        QTest::newRow("passive (default)") << false;
        QTest::newRow("active") << true;
    }
    void ftpTransfersPassiveByDefaultAndActiveOnRequest()
    {
        QFETCH(bool, active);
        FtpServerFixture server;
        QVERIFY(server.start());
        FtpClient c;
        // Passive mode is not set in the other row, so that row also shows that it is the default.
        if (active)
            c.setPassive(false);
        QVERIFY(c.connect(server.hostPort(), server.user(), server.password()));
        everyOperation(c, [&](const QString &rel) { return server.pathOf(rel); });
    }

    // The safe upload asks the server what it holds before the rename: MLST where it has
    // it, SIZE and MDTM where not. An upload the server kept short yet confirmed replaces
    // nothing and is removed; a whole one comes with the server's own size and time.
    void uploadIsConfirmedBeforeItReplaces_data()
    {
        QTest::addColumn<bool>("mlst");
        QTest::newRow("MLST") << true;
        QTest::newRow("SIZE and MDTM") << false;
    }
    void uploadIsConfirmedBeforeItReplaces()
    {
        QFETCH(bool, mlst);
        FtpServerFixture::Options o;
        o.noMlsd = !mlst;
        // The server keeps at most the first 1000 bytes of an upload and still confirms it. The
        // 5000-byte file is cut, and the 700-byte file further down is not affected.
        o.storeShort = 1000;
        FtpServerFixture server(o);
        // The old page must be there before the upload, since the test is about what happens to
        // it.
        QVERIFY(server.writeFile(QStringLiteral("page.htm"), "old"));
        QVERIFY(server.start());
        FtpClient c;
        QVERIFY2(c.connect(server.hostPort(), server.user(), server.password()), qPrintable(c.lastError()));
        QTemporaryDir dir;
        const QString local = dir.filePath(QStringLiteral("page.htm"));
        QVERIFY(writeAll(local, bytes(5000)));

        const SafeStoreResult cut = storeFileSafely(c, local, QStringLiteral("/page.htm"), TransferType::Binary, true);
        QVERIFY(!cut.stored);
        QCOMPARE(cut.reason, QStringLiteral("The server received 1000 of the 5000 bytes of %1.").arg(local));
        QCOMPARE(server.readFile(QStringLiteral("page.htm")), QByteArray("old"));
        // Hidden files are listed as well, so a temporary upload whose name starts with a dot
        // would be found too.
        QCOMPARE(QDir(server.root()).entryList(QDir::Files | QDir::Hidden), QStringList{"page.htm"});

        // 700 bytes are below the server's limit, so the same server and session now store the
        // whole file.
        QVERIFY(writeAll(local, bytes(700)));
        const SafeStoreResult whole = storeFileSafely(c, local, QStringLiteral("/page.htm"), TransferType::Binary, true);
        QVERIFY2(whole.stored, qPrintable(whole.reason));
        QCOMPARE(server.readFile(QStringLiteral("page.htm")), bytes(700));
        QCOMPARE(whole.stamp.size, qint64(700));
        // The stamp must carry the time from the server's file, not from the local one. It is
        // compared in whole seconds.
        QCOMPARE(whole.stamp.modified.toSecsSinceEpoch(),
                 QFileInfo(server.pathOf(QStringLiteral("page.htm"))).lastModified().toSecsSinceEpoch());
    }

    // A download cut short but confirmed as complete by the server replaces nothing,
    // whichever size the server announced and in either transfer type.
    void truncatedDownloadReplacesNothing_data()
    {
        QTest::addColumn<bool>("ascii");
        QTest::addColumn<QString>("announced");
        // Two transfer types times three sources of the size give 6 rows, named for example
        // "ASCII, 150 reply".
        for (const bool ascii : {true, false}) {
            for (const char *how : {"SIZE", "150 reply", "listing"}) {
                QTest::addRow("%s, %s", ascii ? "ASCII" : "binary", how) << ascii << QString::fromLatin1(how);
            }
        }
    }
    void truncatedDownloadReplacesNothing()
    {
        QFETCH(bool, ascii);
        QFETCH(QString, announced);
        FtpServerFixture::Options o;
        o.truncateAfter = 300;
        // Each row leaves the client one way to learn the size: the SIZE command, the text of the
        // 150 reply, or the listing. Otherwise one working source could hide that another is
        // ignored.
        o.noSize = announced != QLatin1String("SIZE");
        o.announceSize = announced == QLatin1String("150 reply");
        FtpServerFixture server(o);
        QByteArray page;
        // Ten lines of 14 bytes and ninety of 15 make 1490 bytes, far more than the 300 the server
        // sends.
        for (int i = 0; i < 100; ++i)
            page += "<p>line " + QByteArray::number(i) + "</p>\n";
        QVERIFY(server.writeFile(QStringLiteral("page.htm"), page));
        QVERIFY(server.start());

        FtpClient c;
        QVERIFY(c.connect(server.hostPort(), server.user(), server.password()));
        QTemporaryDir dir;
        const QString local = dir.filePath(QStringLiteral("page.htm"));
        QVERIFY(writeAll(local, "old"));
        // In the listing row the size is asked for beforehand and handed to getFile. In the others
        // -1 says that it is not known.
        const qint64 listed = announced == QLatin1String("listing") ? c.find(QStringLiteral("page.htm"))->first().size : -1;
        QVERIFY(!c.getFile(QStringLiteral("page.htm"), local, ascii ? TransferType::Ascii : TransferType::Binary, listed));
        QVERIFY(!c.lastError().isEmpty());
        QCOMPARE(readAll(local), QByteArray("old"));
        // Only the old file may be left. A partly written temporary file would show up here, even
        // a hidden one.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"page.htm"});

        // The whole file still comes through.
        FtpServerFixture::Options whole = o;
        // -1 turns the cut off, and all other options stay as they are. This shows that the
        // refusal above came from the missing bytes and not from the way the size was announced.
        whole.truncateAfter = -1;
        FtpServerFixture good(whole);
        QVERIFY(good.writeFile(QStringLiteral("page.htm"), page));
        QVERIFY(good.start());
        FtpClient g;
        QVERIFY(g.connect(good.hostPort(), good.user(), good.password()));
        // The same local file is used again, so this download also has to replace the old content.
        // An ASCII transfer must give the same bytes as a binary one here.
        QVERIFY2(g.getFile(QStringLiteral("page.htm"), local, ascii ? TransferType::Ascii : TransferType::Binary,
                           announced == QLatin1String("listing") ? page.size() : -1),
                 qPrintable(g.lastError()));
        QCOMPARE(readAll(local), page);
    }
};

PELMORA_CORE_TEST_MAIN(TestFtpProtocols)
#include "tst_ftp_protocols.moc"
