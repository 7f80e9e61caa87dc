/*
 * Tests the extra details of an upload site at three levels: in the stored list, in the dialog
 * that fills them in, and in the browser window that connects with them. Each test gets a new
 * program window and emptied detail sections. The browser tests start a local SSH server, store a
 * site for it, queue the answer to the host key question and only then open position 0. The list
 * used here is the one the window works on, so what one side stores the other can read at once.
 */
#include "core/common/Services.h"
#include "core/files/EditorSettings.h"
#include "SiteTestSupport.h"
#include "app/ProgramWindow.h"
#include "shell/Workspace.h"
#include "SshServerFixture.h"
#include "core/files/AppSettings.h"
#include "core/ftp/HostTrust.h"
#include "core/ftp/Scrambler.h"
#include "core/ftp/SiteList.h"
#include "core/ftp/SiteRemoval.h"
#include "ftp/AddSiteDialog.h"
#include "ftp/RemoteBrowserWindow.h"
#include "ftp/SiteCommands.h"
#include "support/Controls.h"
#include "support/ScriptedPrompter.h"
#include "support/TestMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {
// Gives the list behind the program window: a site stored through it is the one openBrowser(0)
// opens, and a site entered in the dialog can be read back from it.
SiteList &siteList()
{
    return testServices().sites;
}
} // namespace


// Qt Test runs the private slots by name: init() and cleanup() go around each test. clearDetails()
// is kept out of the slots so that it is not run as a test itself.
class TestSiteDetails : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramWindow> main;

    // Details are kept by position in sections of their own, apart from the addresses. A port or
    // protocol left at position 0 would be read as belonging to the next test's first site.
    static void clearDetails()
    {
        for (const QString &s : SiteList::detailSections)
            testAppSettings().remove(s);
        testAppSettings().remove(QStringLiteral("FTP Notes"));
    }

private slots:
    void init()
    {
        // If a check in init() fails, Qt Test skips the test function, so no test goes on with a
        // null window.
        main = freshSiteTestWindow(QPoint(100, 80));
        QVERIFY(main);
        clearDetails();
    }
    void cleanup() { main.reset(); }

    // A list written before the details existed reads as it did, with today's defaults,
    // and the details of newer sites move with the list both ways.
    void detailsMoveWithTheListAndOldSitesGetDefaults()
    {
        // Writes only the address, name and password by hand. storeNewSite() would write a
        // protocol as well, and the case of missing detail keys would not be tested.
        testAppSettings().setValue(SiteList::sitesSection, QStringLiteral("0"), QStringLiteral("ftp.old.com"));
        testAppSettings().setValue(SiteList::namesSection, QStringLiteral("0"), QStringLiteral("old"));
        testAppSettings().setValue(SiteList::passesSection, QStringLiteral("0"), QString());
        const SiteList::UploadSite old = siteList().site(0);
        QCOMPARE(old.url, QStringLiteral("ftp.old.com"));
        QCOMPARE(old.details.protocol, RemoteProtocol::Ftp);
        QCOMPARE(old.details.port, 0);
        QVERIFY(old.details.passive);
        QVERIFY(old.details.startFolder.isEmpty());

        // The values are protocol, port, passive and start folder, in that order. The two sets
        // differ in all four, so a value that lands at the wrong position shows up.
        SiteList::SiteDetails secure{RemoteProtocol::Sftp, 2222, true, QStringLiteral("/var/www")};
        SiteList::SiteDetails tls{RemoteProtocol::FtpTls, 0, false, QStringLiteral("htdocs")};
        QCOMPARE(siteList().storeNewSite(QStringLiteral("sftp.example.com"), QStringLiteral("a"), QString(), false, scrambleKey(testServices().settings),
                              secure),
                 SiteList::StoreResult::Stored);
        QCOMPARE(siteList().storeNewSite(QStringLiteral("tls.example.com"), QStringLiteral("b"), QString(), false, scrambleKey(testServices().settings), tls),
                 SiteList::StoreResult::Stored);
        // New sites go in at position 0. After two stores the TLS site is at 0, the SFTP site at
        // 1, and the old one has moved from 0 to 2.
        QCOMPARE(siteList().site(0).details.protocol, RemoteProtocol::FtpTls);
        QVERIFY(!siteList().site(0).details.passive);
        QCOMPARE(siteList().site(0).details.startFolder, QStringLiteral("htdocs"));
        QCOMPARE(siteList().site(1).details.protocol, RemoteProtocol::Sftp);
        QCOMPARE(siteList().site(1).details.port, 2222);
        QCOMPARE(siteList().site(1).details.startFolder, QStringLiteral("/var/www"));
        QCOMPARE(siteList().site(2).url, QStringLiteral("ftp.old.com"));
        // The old site had no protocol written, and moving it must not give it one from a
        // neighbour, so it still reads as plain FTP.
        QCOMPARE(siteList().site(2).details.protocol, RemoteProtocol::Ftp);
        // The Parts' own keys are as they always were.
        QCOMPARE(testAppSettings().value(SiteList::sitesSection, QStringLiteral("1")), QStringLiteral("sftp.example.com"));
        // The protocol is stored as a word, not as a number, so this spelling is part of the
        // settings format.
        QCOMPARE(testAppSettings().value(SiteList::protocolsSection, QStringLiteral("1")), QStringLiteral("SFTP"));

        // Removal has to close the gap in the details just as in the addresses: SFTP with port
        // 2222 goes from 1 to 0, the old site from 2 to 1. If only the addresses moved,
        // sftp.example.com would take over the TLS site's details.
        removeStoredSite(testServices().sites, 0);
        QCOMPARE(siteList().site(0).url, QStringLiteral("sftp.example.com"));
        QCOMPARE(siteList().site(0).details.protocol, RemoteProtocol::Sftp);
        QCOMPARE(siteList().site(0).details.port, 2222);
        QCOMPARE(siteList().site(1).url, QStringLiteral("ftp.old.com"));
        QCOMPARE(siteList().site(1).details.protocol, RemoteProtocol::Ftp);
        QVERIFY(siteList().site(1).details.passive);
    }

    void dialogShowsTheDetailsAndStoresThem()
    {
        main->action(QStringLiteral("mnuUploadSite"))->trigger();
        AddSiteDialog *d = main->siteCommands()->addSiteDialog();
        QVERIFY(QTest::qWaitForWindowActive(d));
        QCOMPARE(control<QComboBox>(d, "protocolBox")->currentText(), QStringLiteral("FTP"));
        QCOMPARE(control<QLineEdit>(d, "portField")->text(), QString());
        // The usual port is only a placeholder, 21 for FTP and 22 once SFTP is chosen below. The
        // text itself is empty, so a default cannot be taken for a typed port.
        QCOMPARE(control<QLineEdit>(d, "portField")->placeholderText(), QStringLiteral("21"));
        QCOMPARE(control<QComboBox>(d, "modeBox")->currentText(), QStringLiteral("Passive"));
        QCOMPARE(control<QLineEdit>(d, "folderField")->text(), QString());
        QVERIFY(!control<QLabel>(d, "passwordNote")->isVisible());

        // A scheme typed in front chooses the protocol and goes, like "ftp://" does.
        control<QLineEdit>(d, "txtURL")->setText(QStringLiteral("sftp://host.example.com:2222"));
        // Called directly instead of moving the focus. Only the scheme is taken off: ":2222" stays
        // in the address and is stored as part of it.
        d->checkUrl();
        QCOMPARE(control<QLineEdit>(d, "txtURL")->text(), QStringLiteral("host.example.com:2222"));
        QCOMPARE(control<QComboBox>(d, "protocolBox")->currentText(), QStringLiteral("SFTP"));
        QCOMPARE(control<QLineEdit>(d, "portField")->placeholderText(), QStringLiteral("22"));
        control<QLineEdit>(d, "txtName")->setText(QStringLiteral("me"));
        control<QLineEdit>(d, "folderField")->setText(QStringLiteral("public_html"));
        // The protocol decides which fields apply. SFTP can use a key file but has no separate
        // data connection, so the choice of mode is locked; with plain FTP the key file field is
        // locked instead.
        QVERIFY(control<QLineEdit>(d, "keyFileField")->isEnabled());
        QVERIFY(!control<QComboBox>(d, "modeBox")->isEnabled());
        control<QLineEdit>(d, "keyFileField")->setText(QStringLiteral("~/keys/site_rsa"));

        // Without a keyring, saving a password says once that it is only hidden.
        control<QLineEdit>(d, "txtPassWord")->setText(QStringLiteral("pw"));
        control<QCheckBox>(d, "chkPass")->setChecked(true);
        QVERIFY(control<QLabel>(d, "passwordNote")->isVisible());
        control<QPushButton>(d, "cmdSetVal")->click();
        QVERIFY(scriptedPrompter().calls.isEmpty());
        const SiteList::UploadSite s = siteList().site(0);
        QCOMPARE(s.url, QStringLiteral("host.example.com:2222"));
        QCOMPARE(s.details.protocol, RemoteProtocol::Sftp);
        QCOMPARE(s.details.startFolder, QStringLiteral("public_html"));
        // The leading "~" has been replaced by the home folder, since only a shell would expand it
        // when the file is opened.
        QCOMPARE(s.details.keyFile, QDir::homePath() + QStringLiteral("/keys/site_rsa"));
        // Scrambling undoes itself, so a second pass with the same key gives the typed password
        // back.
        QCOMPARE(scramblePassword(s.storedPassword, scrambleKey(testServices().settings)), QStringLiteral("pw"));

        // The same dialog object is shown again, so d is still valid, and it starts from FTP, not
        // from the SFTP chosen last time.
        main->action(QStringLiteral("mnuUploadSite"))->trigger();
        QVERIFY(QTest::qWaitForWindowActive(d));
        QCOMPARE(control<QComboBox>(d, "protocolBox")->currentText(), QStringLiteral("FTP"));
        control<QCheckBox>(d, "chkPass")->setChecked(true);
        QVERIFY(!control<QLabel>(d, "passwordNote")->isVisible());
        QVERIFY(!control<QLineEdit>(d, "keyFileField")->isEnabled());
        // Over TLS active mode is not offered: its data would go in clear.
        auto *mode = control<QComboBox>(d, "modeBox");
        // Moves the box off "Passive" first, so that the change of protocol has something to put
        // back.
        mode->setCurrentIndex(1);
        auto *protocol = control<QComboBox>(d, "protocolBox");
        protocol->setCurrentIndex(protocol->findText(QStringLiteral("FTP over TLS")));
        QCOMPARE(mode->currentText(), QStringLiteral("Passive"));
        QVERIFY(!mode->isEnabled());
        d->close();
    }

    // The browser opens an SFTP site with the stored details, logs in by key without
    // asking for a password, and asks about the unknown host through the prompter.
    void browserOpensAnSftpSiteByKey()
    {
        SshServerFixture server;
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        QVERIFY(server.writeFile(QStringLiteral("index.html"), "<p>hi</p>\n"));
        // Without this file the server is unknown and the question must come up; an entry left in
        // it could make the count of prompts 0.
        QFile::remove(ownKnownHostsFile());
        QDir().mkpath(QDir::homePath() + QStringLiteral("/.ssh"));
        // One of the names OpenSSH looks for by default, needed because the site's details name no
        // key file.
        const QString key = QDir::homePath() + QStringLiteral("/.ssh/id_ed25519");
        QFile::remove(key);
        QVERIFY(QFile::copy(server.clientKey(), key));
        // OpenSSH refuses a private key that other users can read, so the copy is limited to its
        // owner.
        QFile::setPermissions(key, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

        siteList().storeNewSite(server.hostPort(), server.user(), QString(), false, scrambleKey(testServices().settings),
                     SiteList::SiteDetails{RemoteProtocol::Sftp, 0, true, server.home()});
        // Queued before openBrowser(), because the question is asked and the login finished inside
        // that call; the checks after it do not wait.
        scriptedPrompter().messageAnswers = {MsgAnswer::Yes};
        RemoteBrowserWindow *b = main->siteCommands()->openBrowser(0);
        QVERIFY(b);
        QCOMPARE(scriptedPrompter().calls.size(), 1);
        QVERIFY(scriptedPrompter().calls[0].text.startsWith(QStringLiteral("The host key of 127.0.0.1 is not known.")));
        QCOMPARE(scriptedPrompter().calls[0].buttons, MsgButtons::YesNo);
        QVERIFY(!b->notConnected());
        QCOMPARE(b->currentDir(), server.home());
        QCOMPARE(control<RemoteFileList>(b, "lstRemoteFiles")->count(), 1);
        QCOMPARE(control<RemoteFileList>(b, "lstRemoteFiles")->item(0)->text(), QStringLiteral("index.html"));
        b->closeBrowser();
        QFile::remove(key);
    }

    // A site that names its own RSA key logs in with it, and no password is asked for.
    void browserOpensAnSftpSiteByItsOwnRsaKey()
    {
        SshServerFixture server;
        QTemporaryDir keys;
        const QString key = keys.filePath(QStringLiteral("deploy_rsa"));
        QProcess keygen;
        // "-N" passes the passphrase as an argument, so ssh-keygen does not stop to ask for one.
        keygen.start(QStringLiteral("ssh-keygen"), {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("rsa"),
                                                    QStringLiteral("-N"), QString(), QStringLiteral("-f"), key});
        // waitForFinished() is also false when ssh-keygen could not be started, and the exit code
        // is then not looked at.
        QVERIFY(keygen.waitForFinished(60000) && keygen.exitCode() == 0);
        QVERIFY(server.start());
        // QFile::copy() does not overwrite, so the server's own public key has to go first. The
        // second start() below comes after the exchange so that the server runs with the RSA key
        // in its place.
        QFile::remove(server.clientKey() + QStringLiteral(".pub"));
        QVERIFY(QFile::copy(key + QStringLiteral(".pub"), server.clientKey() + QStringLiteral(".pub")));
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        QVERIFY(server.writeFile(QStringLiteral("index.html"), "<p>hi</p>\n"));
        QFile::remove(ownKnownHostsFile());
        // Takes away default keys, so that one left there cannot be what logs in instead of the
        // named key.
        QDir(QDir::homePath() + QStringLiteral("/.ssh")).removeRecursively();

        SiteList::SiteDetails details{RemoteProtocol::Sftp, 0, true, server.home()};
        details.keyFile = key;
        siteList().storeNewSite(server.hostPort(), server.user(), QString(), false, scrambleKey(testServices().settings), details);
        scriptedPrompter().messageAnswers = {MsgAnswer::Yes};
        RemoteBrowserWindow *b = main->siteCommands()->openBrowser(0);
        QVERIFY(b);
        QCOMPARE(scriptedPrompter().calls.size(), 1); // the host key question, nothing else
        QVERIFY(!b->notConnected());
        QCOMPARE(control<RemoteFileList>(b, "lstRemoteFiles")->count(), 1);
        b->closeBrowser();
    }
};

// The .moc file is included by hand because the Q_OBJECT class is declared in a source file;
// without it the meta-object code would be missing at link time.
PELMORA_TEST_MAIN(TestSiteDetails)
#include "tst_site_details.moc"

