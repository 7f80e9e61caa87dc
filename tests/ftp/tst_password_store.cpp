/*
 * Checks where a saved site password ends up: scrambled in the settings when the session bus has
 * no keyring, in the keyring when there is one, and moved from the first to the second when an old
 * entry is used. The tests share the site list, settings and keyring reached through
 * testServices(), and read results back through all three. Qt Test runs the slots in the order
 * they are declared, and that order matters: the first test needs a bus without a keyring, the
 * second starts the daemon, and later ones reuse it or start it if it is not there.
 */
#include "core/common/Services.h"
#include "core/files/EditorSettings.h"
#include "core/files/AppSettings.h"
#include "core/ftp/Keyring.h"
#include "core/ftp/Scrambler.h"
#include "core/ftp/SiteList.h"
#include "core/ftp/SiteRemoval.h"
#include "app/ProgramWindow.h"
#include "ftp/SiteChooserDialog.h"
#include "ftp/SiteCommands.h"
#include "ftp/UploadCommands.h"
#include "support/Controls.h"
#include "support/ScriptedPrompter.h"
#include "support/TestMain.h"

#include <QAction>
#include <QPushButton>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace {
SiteList &siteList()
{
    return testServices().sites;
}
} // namespace

// Runs in a private session bus of its own (the test is started by dbus-run-session); the
// keyring is a real gnome-keyring-daemon on that bus, started and stopped here.
class TestPasswordStore : public QObject
{
    Q_OBJECT

private:
    // Null while no daemon started here is held, which is what lets stopKeyring() be called more
    // than once.
    std::unique_ptr<QProcess> m_keyring;

    // Returns true only once the keyring answers on the bus; a started process alone is not
    // enough, because the daemon still has to read its password and register its service.
    bool startKeyring()
    {
        // With --foreground the daemon stays a direct child instead of detaching, so stopKeyring()
        // can end it through this object.
        m_keyring = std::make_unique<QProcess>();
        m_keyring->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_keyring->setStandardOutputFile(QProcess::nullDevice());
        // --unlock reads the login keyring's password from its input and makes that
        // keyring (the default one) when there is none yet.
        m_keyring->start(QStringLiteral("gnome-keyring-daemon"),
                         {QStringLiteral("--foreground"), QStringLiteral("--components=secrets"), QStringLiteral("--unlock")});
        if (!m_keyring->waitForStarted())
            return false;
        m_keyring->write("test keyring password");
        // Closing the channel gives the daemon end of input, which marks the end of the password;
        // the text already written is still delivered first.
        m_keyring->closeWriteChannel();
        // Polls for up to about 10 seconds (500 rounds of 20 ms). qWait keeps the event loop
        // running meanwhile.
        for (int i = 0; i < 500 && !testServices().keyring.available(); ++i)
            QTest::qWait(20);
        return testServices().keyring.available();
    }

    void stopKeyring()
    {
        if (!m_keyring)
            return;
        m_keyring->terminate();
        // Asks politely first and kills only after 5 seconds, so that the process has finished
        // before its QProcess is destroyed.
        if (!m_keyring->waitForFinished(5000)) {
            m_keyring->kill();
            m_keyring->waitForFinished(5000);
        }
        m_keyring.reset();
        // The name can outlast the process for a moment on the bus, so this waits up to about 5
        // seconds (250 rounds of 20 ms) for the keyring to be seen as gone.
        for (int i = 0; i < 250 && testServices().keyring.available(); ++i)
            QTest::qWait(20);
    }

    static SiteList &sites() { return testServices().sites; }

    // Empties the settings side only. Entries in the keyring survive from one test to the next,
    // which is why each test uses host names of its own.
    static void clearSites()
    {
        for (const QString &s : {SiteList::sitesSection, SiteList::namesSection, SiteList::passesSection})
            testAppSettings().remove(s);
        for (const QString &s : SiteList::detailSections)
            testAppSettings().remove(s);
    }

private slots:
    void initTestCase()
    {
        // A skip in initTestCase() skips the whole test class, so without a bus no test fails for
        // lack of a keyring.
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no private session bus (run under dbus-run-session)");
    }
    // Runs before each test function, so every test starts with an empty list and its first stored
    // site gets index 0.
    void init() { clearSites(); }
    void cleanupTestCase() { stopKeyring(); }

    // First, with no keyring on the bus: the scrambled form stays.
    void withoutKeyringThePasswordIsScrambledInTheSettings()
    {
        // Guards the precondition: if some keyring were already on the bus, the password would go
        // there and the checks below would test the wrong path.
        QVERIFY(!testServices().keyring.available());
        QCOMPARE(siteList().storeNewSite(QStringLiteral("ftp.plain.com"), QStringLiteral("me"), QStringLiteral("pässword"),
                                        true, scrambleKey(testServices().settings)),
                 SiteList::StoreResult::Stored);
        const SiteList::UploadSite s = siteList().site(0);
        QVERIFY(!s.passwordInKeyring);
        QCOMPARE(s.storedPassword, scramblePassword(QStringLiteral("pässword"), scrambleKey(testServices().settings)));
        // The non-ASCII letter makes this a check that scrambling and unscrambling keep characters
        // outside plain ASCII.
        QCOMPARE(siteList().storedPasswordOf(0, scrambleKey(testServices().settings)), QStringLiteral("pässword"));
        QVERIFY(siteList().isStoredPassword(0, QStringLiteral("pässword"), scrambleKey(testServices().settings)));
        QVERIFY(!siteList().isStoredPassword(0, QStringLiteral("other"), scrambleKey(testServices().settings)));
        // Using it changes nothing without a keyring.
        QCOMPARE(siteList().site(0).storedPassword, s.storedPassword);
    }

    void withKeyringThePasswordLeavesTheSettings()
    {
        QVERIFY(startKeyring());
        QCOMPARE(siteList().storeNewSite(QStringLiteral("ftp.kept.com"), QStringLiteral("me"), QStringLiteral("s3cret"),
                                        true, scrambleKey(testServices().settings)),
                 SiteList::StoreResult::Stored);
        SiteList::UploadSite s = siteList().site(0);
        QVERIFY(s.passwordInKeyring);
        // The settings must hold only the mark that the password is in the keyring, not a second
        // scrambled copy.
        QVERIFY(s.storedPassword.isEmpty());
        QCOMPARE(testServices().keyring.read(Keyring::accountOf(QStringLiteral("ftp.kept.com"), QStringLiteral("me"))),
                 std::optional<QString>(QStringLiteral("s3cret")));
        QCOMPARE(siteList().storedPasswordOf(0, scrambleKey(testServices().settings)), QStringLiteral("s3cret"));
        QVERIFY(siteList().hasStoredPassword(0));
        QVERIFY(siteList().isStoredPassword(0, QStringLiteral("s3cret"), scrambleKey(testServices().settings)));
        QVERIFY(!siteList().isStoredPassword(0, QStringLiteral("wrong"), scrambleKey(testServices().settings)));

        // Not saved: nothing anywhere.
        siteList().storeNewSite(QStringLiteral("ftp.nopass.com"), QStringLiteral("you"), QStringLiteral("typed"), false,
                               scrambleKey(testServices().settings));
        // A new site goes in at the front, so index 0 is now ftp.nopass.com and ftp.kept.com has
        // moved to 1, the index removed below.
        QVERIFY(!siteList().hasStoredPassword(0));
        QVERIFY(!testServices().keyring.read(Keyring::accountOf(QStringLiteral("ftp.nopass.com"), QStringLiteral("you"))));

        // Deleting the site deletes its password too.
        removeStoredSite(testServices().sites, 1);
        QCOMPARE(siteList().site(0).url, QStringLiteral("ftp.nopass.com"));
        QVERIFY(!testServices().keyring.read(Keyring::accountOf(QStringLiteral("ftp.kept.com"), QStringLiteral("me"))));
    }

    // The site chooser's Delete asks for the password kept in the keyring.
    void chooserDeleteChecksAKeyringPassword()
    {
        QVERIFY(testServices().keyring.available() || startKeyring());
        // Stored first, so it is pushed to index 1 by the next site. Deleting at 1 rather than 0
        // shows that the chooser acts on the picked site.
        siteList().storeNewSite(QStringLiteral("ftp.first.com"), QStringLiteral("me"), QStringLiteral("right one"), true,
                               scrambleKey(testServices().settings));
        siteList().storeNewSite(QStringLiteral("ftp.second.com"), QStringLiteral("you"), QString(), false, scrambleKey(testServices().settings));
        QVERIFY(siteList().site(1).passwordInKeyring);
        scriptedPrompter().clear();
        ProgramWindow main(testServices());
        main.show();
        main.siteCommands()->loadSiteMenu();

        // The answer is queued before the click because the prompter hands it out while the click
        // is being handled.
        scriptedPrompter().inputAnswers << QStringLiteral("wrong one");
        main.siteCommands()->siteActions()[1]->trigger();
        control<QPushButton>(main.uploadCommands()->chooser(), "cmdDelete")->click();
        QCOMPARE(scriptedPrompter().messages().value(0).first, QStringLiteral("INCORRECT PASSWORD"));
        // After a wrong password the site is still in its place and the chooser stays open for the
        // second try.
        QCOMPARE(siteList().site(1).url, QStringLiteral("ftp.first.com"));

        // Drops the message from the failed try, so the isEmpty() check below sees only what the
        // second try produces.
        scriptedPrompter().clear();
        scriptedPrompter().inputAnswers << QStringLiteral("right one");
        control<QPushButton>(main.uploadCommands()->chooser(), "cmdDelete")->click();
        QVERIFY(scriptedPrompter().messages().isEmpty());
        // Retries with the event loop running, since the chooser may go away only after the click
        // has returned.
        QTRY_VERIFY(!main.uploadCommands()->chooser());
        QCOMPARE(siteList().site(0).url, QStringLiteral("ftp.second.com"));
        // Reading past the end of the list gives a site with an empty url, so this shows that one
        // site is left.
        QVERIFY(siteList().site(1).url.isEmpty());
        QVERIFY(!testServices().keyring.read(Keyring::accountOf(QStringLiteral("ftp.first.com"), QStringLiteral("me"))));
    }

    // An entry gone from the keyring (removed in the desktop's keyring manager) reads as no
    // password, and the keyring's own reason is in the log.
    void aMissingKeyringEntryIsLoggedWithTheKeyringsReason()
    {
        QVERIFY(testServices().keyring.available() || startKeyring());
        siteList().storeNewSite(QStringLiteral("ftp.gone.com"), QStringLiteral("me"), QStringLiteral("s3cret"), true,
                             scrambleKey(testServices().settings));
        const QString account = Keyring::accountOf(QStringLiteral("ftp.gone.com"), QStringLiteral("me"));
        // Removes the entry behind the list's back: the settings still say that the password is in
        // the keyring.
        QVERIFY(testServices().keyring.remove(account));
        QString why;
        QVERIFY(!testServices().keyring.read(account, &why));
        // An empty reason would make the pattern below match a message that gives no reason at
        // all.
        QVERIFY(!why.isEmpty());
        // Must be set up before the call that logs. The test also fails if the expected warning
        // never comes, so this checks the log and does not just silence it. The reason is escaped
        // because it is free text that may hold pattern characters.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("the keyring gave no password for \"me@ftp\.gone\.com\" : \"")
                                                              + QRegularExpression::escape(why)));
        QCOMPARE(siteList().storedPasswordOf(0, scrambleKey(testServices().settings)), QString());
    }

    void scrambledPasswordMovesIntoTheKeyringOnFirstUse()
    {
        QVERIFY(testServices().keyring.available() || startKeyring());
        // A list as an older program wrote it: the three sections only.
        testAppSettings().setValue(SiteList::sitesSection, QStringLiteral("0"), QStringLiteral("ftp.old.com"));
        testAppSettings().setValue(SiteList::namesSection, QStringLiteral("0"), QStringLiteral("old"));
        testAppSettings().setValue(SiteList::passesSection, QStringLiteral("0"),
                              scramblePassword(QStringLiteral("kqv507"), scrambleKey(testServices().settings))); // code 0 inside
        // With no detail sections written, the protocol falls back to plain FTP.
        QCOMPARE(siteList().site(0).details.protocol, RemoteProtocol::Ftp);

        // This read does the move: it returns the unscrambled password and leaves it in the
        // keyring, with the settings entry emptied.
        QCOMPARE(siteList().storedPasswordOf(0, scrambleKey(testServices().settings)), QStringLiteral("kqv507"));
        const SiteList::UploadSite s = siteList().site(0);
        QVERIFY(s.passwordInKeyring);
        QVERIFY(s.storedPassword.isEmpty());
        // The second read can no longer come from the settings, so it proves that the keyring copy
        // is complete.
        QCOMPARE(siteList().storedPasswordOf(0, scrambleKey(testServices().settings)), QStringLiteral("kqv507"));
        QVERIFY(siteList().isStoredPassword(0, QStringLiteral("kqv507"), scrambleKey(testServices().settings)));
        // Leaves nothing for cleanupTestCase() to stop; that call still matters when a check above
        // fails and returns early.
        stopKeyring();
    }
};

PELMORA_TEST_MAIN(TestPasswordStore)
#include "tst_password_store.moc"

