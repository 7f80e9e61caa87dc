/*
 * Checks how a site address is taken apart and shown, and how the site dialogs change the stored
 * list. The address tests feed rows of plain strings to SiteAddress. The dialog tests store sites,
 * open a dialog through the window's site commands, fill its widgets by object name, save, and
 * read the list back. Before each test init() builds the window that key(), dialog() and field()
 * need, and cleanup() drops it. A newly stored site goes to position 0, so positions run against
 * the order of storing.
 */
#include "core/common/Services.h"
#include "FtpServerFixture.h"
#include "SiteTestSupport.h"
#include "app/ProgramWindow.h"
#include "core/files/AppSettings.h"
#include "core/ftp/FtpClient.h"
#include "core/ftp/Scrambler.h"
#include "core/ftp/SiteAddress.h"
#include "core/ftp/SiteList.h"
#include "core/transfer/ExclusionList.h"
#include "ftp/AddSiteDialog.h"
#include "ftp/EditSiteDialog.h"
#include "ftp/SiteCommands.h"
#include "shell/Mnemonics.h"
#include "shell/Workspace.h"
#include "support/ScriptedPrompter.h"
#include "support/TestMain.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QPushButton>
#include <QTest>

namespace {
SiteList &siteList()
{
    return testServices().sites;
}
} // namespace


class TestEditSite : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramWindow> main;

    QString key() { return scrambleKey(main->workspace().settings()); }
    EditSiteDialog *dialog() { return main->siteCommands()->editSiteDialog(); }
    // findChild gives null when no child has both this object name and this type, and the callers
    // use the result at once. Renaming a widget in the dialog, or changing its class, has to be
    // followed here.
    template <typename T> T *field(const char *name) { return dialog()->findChild<T *>(QLatin1String(name)); }
    // The save flag follows from the password: an empty one stores the site with no saved
    // password.
    void store(const QString &url, const QString &password)
    {
        QCOMPARE(siteList().storeNewSite(url, QStringLiteral("tester"), password, !password.isEmpty(), key()), SiteList::StoreResult::Stored);
    }

private slots:
    // Runs before each data row as well. The detail sections are removed so that no row begins
    // with details an earlier one stored.
    void init()
    {
        main = freshSiteTestWindow(QPoint(40, 40));
        QVERIFY(main);
        for (const QString &s : SiteList::detailSections)
            testAppSettings().remove(s);
    }
    void cleanup() { main.reset(); }

    // An expected port of 0 covers a missing port as well as one that is not a number:
    // example.com:ftp gives 0. The host keeps its port and trailing slash, while only withoutUser
    // keeps the scheme.
    void addressParts_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("withoutUser");
        QTest::addColumn<int>("port");
        QTest::newRow("host") << "example.com" << "" << "example.com" << "example.com" << 0;
        QTest::newRow("user and port") << "ann@example.com:2121" << "ann" << "example.com:2121" << "example.com:2121" << 2121;
        QTest::newRow("scheme kept") << "sftp://ann@example.com" << "ann" << "example.com" << "sftp://example.com" << 0;
        QTest::newRow("@ in the user") << "ann@home@example.com" << "ann@home" << "example.com" << "example.com" << 0;
        QTest::newRow("IPv6") << "bob@[::1]:21" << "bob" << "[::1]:21" << "[::1]:21" << 21;
        QTest::newRow("IPv6, no port") << "[::1]" << "" << "[::1]" << "[::1]" << 0;
        QTest::newRow("port, slash") << "ftp://example.com:99/" << "" << "example.com:99/" << "ftp://example.com:99/" << 99;
        QTest::newRow("no number") << "example.com:ftp" << "" << "example.com:ftp" << "example.com:ftp" << 0;
    }
    void addressParts()
    {
        QFETCH(QString, address);
        QFETCH(QString, user);
        QFETCH(QString, host);
        QFETCH(QString, withoutUser);
        QCOMPARE(SiteAddress::split(address).user, user);
        QCOMPARE(SiteAddress::split(address).host, host);
        QCOMPARE(SiteAddress::withoutUser(address), withoutUser);
        QFETCH(int, port);
        QCOMPARE(SiteAddress::portOf(address), port);
    }

    // The name tester shows only when the address has no user of its own. Port 0 stands for no
    // port setting, and plain FTP gets no scheme in the result.
    void shownAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("protocol");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("shown");
        QTest::newRow("user from the name box") << "example.com" << int(RemoteProtocol::Ftp) << 0 << "tester@example.com";
        QTest::newRow("user from the address") << "ann@example.com" << int(RemoteProtocol::Ftp) << 0 << "ann@example.com";
        QTest::newRow("port setting") << "example.com" << int(RemoteProtocol::Ftp) << 2121 << "tester@example.com:2121";
        QTest::newRow("own port hidden") << "example.com" << int(RemoteProtocol::Sftp) << 22 << "sftp://tester@example.com";
        QTest::newRow("typed port wins") << "example.com:99" << int(RemoteProtocol::FtpTls) << 2121 << "ftps://tester@example.com:99";
    }
    void shownAddress()
    {
        QFETCH(QString, address);
        QFETCH(int, protocol);
        QFETCH(int, port);
        QFETCH(QString, shown);
        QCOMPARE(SiteAddress::shown(address, QStringLiteral("tester"), RemoteProtocol(protocol), port), shown);
    }

    // Captions of server pages: who and which port where they are not the default.
    void captionAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("protocol");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("caption");
        QTest::newRow("user from the name box") << "example.com" << "tester" << int(RemoteProtocol::Ftp) << 0 << "tester@example.com";
        QTest::newRow("user from the address") << "ann@example.com" << "tester" << int(RemoteProtocol::Ftp) << 21 << "ann@example.com";
        QTest::newRow("anonymous") << "example.com" << "anonymous" << int(RemoteProtocol::Ftp) << 0 << "example.com";
        QTest::newRow("port setting") << "example.com" << "tester" << int(RemoteProtocol::Ftp) << 2121 << "tester@example.com:2121";
        QTest::newRow("typed port wins") << "ftp://example.com:99/" << "tester" << int(RemoteProtocol::FtpTls) << 2121 << "tester@example.com:99";
        QTest::newRow("own port hidden") << "sftp://example.com" << "tester" << int(RemoteProtocol::Sftp) << 22 << "tester@example.com";
    }
    void captionAddress()
    {
        QFETCH(QString, address);
        QFETCH(QString, user);
        QFETCH(int, protocol);
        QFETCH(int, port);
        QFETCH(QString, caption);
        QCOMPARE(SiteAddress::inCaption(address, user, RemoteProtocol(protocol), port), caption);
    }

    // The address's user logs in: a site needs no name box of its own for it.
    void addressUserLogsIn()
    {
        FtpServerFixture server;
        QVERIFY(server.start());
        FtpClient client;
        QVERIFY2(client.connect(QStringLiteral("tester@") + server.hostPort(), QString(), server.password()),
                 qPrintable(client.lastError()));
        // The other way round, the address says nobody while the argument is the valid tester. The
        // login fails even with the right password, so the user in the address outranks the
        // argument.
        FtpClient wrong;
        QVERIFY(!wrong.connect(QStringLiteral("nobody@") + server.hostPort(), QStringLiteral("tester"), server.password()));
    }

    // Every detail changes in place: the position, the marker and the menu slot stay; a
    // blank password box keeps the stored password, which still logs in.
    void editChangesEveryDetailInPlace()
    {
        FtpServerFixture server;
        QVERIFY(server.start());
        // The test never touches a key file in the dialog. Its survival after the save shows that
        // such details are carried over instead of being reset.
        SiteList::SiteDetails withKey;
        withKey.keyFile = QStringLiteral("/keys/site");
        QCOMPARE(siteList().storeNewSite(QStringLiteral("old.example.com"), QStringLiteral("tester"), QStringLiteral("secret"), true, key(), withKey),
                 SiteList::StoreResult::Stored);
        store(QStringLiteral("other.example.com"), QString());
        // other.example.com was stored last and took position 0, so the site to edit is now at 1.
        // The marker has to point there before the action runs, since the dialog opens at the
        // marked site.
        siteList().setMarker(1);
        main->siteCommands()->loadSiteMenu();
        QAction *edit = main->action(QStringLiteral("mnuUploadEditSite"));
        QVERIFY(edit);
        QCOMPARE(edit->text().remove(QLatin1Char('&')), QStringLiteral("Edit Site"));
        main->menu(QStringLiteral("mnuUpload"))->popup(QPoint(0, 0));
        QCOMPARE(Mnemonics::keyOf(edit->text()).toUpper(), QLatin1Char('E'));
        main->menu(QStringLiteral("mnuUpload"))->close();
        edit->trigger();
        QVERIFY(dialog()->isVisible());
        QCOMPARE(dialog()->windowTitle(), QStringLiteral("Edit Site"));
        // Opened on the site used last.
        QCOMPARE(dialog()->position(), 1);
        QCOMPARE(field<QLineEdit>("txtEditURL")->text(), QStringLiteral("old.example.com"));
        QVERIFY(field<QCheckBox>("chkEditPass")->isChecked());
        QVERIFY(field<QLineEdit>("txtEditPassWord")->text().isEmpty());

        field<QLineEdit>("txtEditURL")->setText(QStringLiteral("tester@") + server.hostPort());
        // Index 1 turns passive mode off, as the check on details.passive after the save shows.
        field<QComboBox>("cboEditMode")->setCurrentIndex(1);
        field<QLineEdit>("txtEditFolder")->setText(QStringLiteral("www"));
        field<QLineEdit>("txtEditLocalFolder")->setText(QStringLiteral("/srv/site"));
        field<QCheckBox>("chkEditUploadOnSave")->setChecked(true);
        field<QSpinBox>("spnEditConnections")->setValue(4);
        // The default list is shown to change.
        QCOMPARE(field<QPlainTextEdit>("txtEditExclusions")->toPlainText().split(QLatin1Char('\n')), ExclusionList::defaults());
        // The box holds one pattern per line. Saving trims each line and drops the blank ones, so
        // this text ends up as the two patterns *.bak and cache/.
        field<QPlainTextEdit>("txtEditExclusions")->setPlainText(QStringLiteral("*.bak\n\n  cache/  \n"));
        field<QPushButton>("cmdEditSave")->click();
        QVERIFY(!dialog()->isVisible());
        QVERIFY(scriptedPrompter().calls.isEmpty());

        // Read from the list, not from the dialog, and at the old position: an edit that removed
        // the site and stored it anew would have landed at 0.
        const SiteList::UploadSite s = siteList().site(1);
        QCOMPARE(s.url, QStringLiteral("tester@") + server.hostPort());
        QCOMPARE(s.user, QStringLiteral("tester"));
        QVERIFY(!s.details.passive);
        QCOMPARE(s.details.startFolder, QStringLiteral("www"));
        QCOMPARE(s.details.localFolder, QStringLiteral("/srv/site"));
        QVERIFY(s.details.uploadOnSave);
        QCOMPARE(s.details.connections, 4);
        QCOMPARE(s.details.exclusions, std::optional<QStringList>({"*.bak", "cache/"}));
        QCOMPARE(s.details.keyFile, QStringLiteral("/keys/site"));
        QCOMPARE(siteList().site(0).url, QStringLiteral("other.example.com"));
        QCOMPARE(siteList().marker(), QStringLiteral("1"));
        QCOMPARE(main->siteCommands()->siteActions().at(1)->text(), s.url);
        QCOMPARE(siteList().storedPasswordOf(1, key()), QStringLiteral("secret"));
        // Emptied on purpose, the list stays empty; left as shown, it is the default.
        main->siteCommands()->showEditSite(1);
        field<QPlainTextEdit>("txtEditExclusions")->clear();
        QVERIFY(dialog()->save());
        // An empty list inside the optional differs from no list at all: the first excludes
        // nothing, the second, checked below as nullopt, leaves the site on the default list.
        QCOMPARE(siteList().site(1).details.exclusions, std::optional<QStringList>(QStringList()));
        main->siteCommands()->showEditSite(0);
        QVERIFY(dialog()->save());
        QCOMPARE(siteList().site(0).details.exclusions, std::nullopt);
        QCOMPARE(siteList().site(0).details.connections, SiteList::defaultConnections);
    }

    // The Port box never shows a port other than the one used: while the address names one,
    // the box shows it (read-only, saying why); the site's own setting comes back without it.
    void portBoxFollowsTheAddress_data()
    {
        QTest::addColumn<bool>("add");
        QTest::newRow("Add A Site") << true;
        QTest::newRow("Edit Site") << false;
    }
    void portBoxFollowsTheAddress()
    {
        QFETCH(bool, add);
        // The two sites cover both sources of a port: plain.example.com has the setting 2121 and
        // none in its address, the other has 33347 in its address and no setting. Stored second,
        // the ported one is at position 0 and the plain one at 1.
        SiteList::SiteDetails details;
        details.port = 2121;
        QCOMPARE(siteList().storeNewSite(QStringLiteral("plain.example.com"), QStringLiteral("tester"), QString(), false,
                                         key(), details),
                 SiteList::StoreResult::Stored);
        store(QStringLiteral("ann@ported.example.com:33347"), QString());
        QLineEdit *address = nullptr, *port = nullptr;
        QDialog *shown = nullptr;
        if (add) {
            main->siteCommands()->showAddSite();
            shown = main->siteCommands()->addSiteDialog();
            address = shown->findChild<QLineEdit *>(QStringLiteral("txtURL"));
            port = shown->findChild<QLineEdit *>(QStringLiteral("portField"));
            QVERIFY(address && port);
            QCOMPARE(port->text(), QString());
            address->setText(QStringLiteral("ann@ported.example.com:33347"));
        } else {
            main->siteCommands()->showEditSite(0);
            shown = dialog();
            address = field<QLineEdit>("txtEditURL");
            port = field<QLineEdit>("txtEditPort");
            QCOMPARE(address->text(), QStringLiteral("ann@ported.example.com:33347"));
        }
        QCOMPARE(port->text(), QStringLiteral("33347"));
        QVERIFY(port->isReadOnly());
        QVERIFY(!port->toolTip().isEmpty());
        QCOMPARE(port->accessibleDescription(), port->toolTip());
        // With the port gone from the address the box falls back to the setting, which neither the
        // new site nor the stored one has, so it is empty and can be edited again.
        address->setText(QStringLiteral("ann@ported.example.com"));
        QCOMPARE(port->text(), QString());
        QVERIFY(!port->isReadOnly());
        QVERIFY(port->toolTip().isEmpty());
        // Key presses rather than setText(), because a read-only QLineEdit ignores keys but
        // accepts setText(): the 990 arrives only if the box is truly editable.
        QTest::keyClicks(port, QStringLiteral("990"));
        // The typed 990 has to outlive this. The box shows 2200 while the address names it, and
        // the next address, whose only colons are inside the brackets, brings 990 back.
        address->setText(QStringLiteral("ftp://[::1]:2200/"));
        QCOMPARE(port->text(), QStringLiteral("2200"));
        address->setText(QStringLiteral("[::1]"));
        QCOMPARE(port->text(), QStringLiteral("990"));
        if (!add) {
            // Another site shows its own setting, also after one whose address named a port.
            address->setText(QStringLiteral("x.example.com:1"));
            main->siteCommands()->showEditSite(1);
            QCOMPARE(port->text(), QStringLiteral("2121"));
            QVERIFY(!port->isReadOnly());
        }
        shown->reject();
    }

    // With the check box on, a blank password box keeps the stored secret and a typed text
    // replaces it. With it off the password is dropped, whatever was typed.
    void passwordChoices_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("kept") << true << "" << "secret";
        QTest::newRow("replaced") << true << "n3w" << "n3w";
        QTest::newRow("forgotten") << false << "ignored" << "";
    }
    void passwordChoices()
    {
        QFETCH(bool, save);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        store(QStringLiteral("a.example.com"), QStringLiteral("secret"));
        main->siteCommands()->showEditSite(0);
        field<QCheckBox>("chkEditPass")->setChecked(save);
        field<QLineEdit>("txtEditPassWord")->setText(typed);
        QVERIFY(dialog()->save());
        QCOMPARE(siteList().storedPasswordOf(0, key()), stored);
        QCOMPARE(siteList().hasStoredPassword(0), !stored.isEmpty());
    }

    // Each row breaks one rule and gives the exact title and text of the message. In the last row
    // the address belongs to the site at position 1 while the one at 0 is being edited.
    void refusals_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("no address") << "" << "u" << false << "REMINDER" << "You need to enter an FTP URL.";
        QTest::newRow("no host") << "localhost" << "u" << false << "FTP URL NEEDED"
                                 << "You must enter a valid FTP URL, for example: \r\nftp.example.com";
        QTest::newRow("no user") << "b.example.com" << "" << false << "REMINDER" << "You need to enter a USER NAME.";
        // b.example.com was stored with no password, so a blank box has nothing to keep. In the
        // kept row of passwordChoices() the same input succeeds because a password exists.
        QTest::newRow("no password to save") << "b.example.com" << "u" << true << "REMINDER"
                                             << "You need to enter a PASSWORD to save it.";
        QTest::newRow("taken by another site") << "a.example.com" << "u" << false << "REDUNDANT LOCATION"
                                               << "There is already an entry for a.example.com.";
    }
    // A refusal says why, leaves the dialog open and the list as it was.
    void refusals()
    {
        QFETCH(QString, url);
        QFETCH(QString, user);
        QFETCH(bool, save);
        QFETCH(QString, title);
        QFETCH(QString, text);
        store(QStringLiteral("a.example.com"), QString());
        store(QStringLiteral("b.example.com"), QString());
        main->siteCommands()->showEditSite(0);
        QCOMPARE(field<QLineEdit>("txtEditURL")->text(), QStringLiteral("b.example.com"));
        field<QLineEdit>("txtEditURL")->setText(url);
        field<QLineEdit>("txtEditName")->setText(user);
        field<QCheckBox>("chkEditPass")->setChecked(save);
        field<QPushButton>("cmdEditSave")->click();
        // Comparing with a list of one also proves that no later check adds a second message.
        QCOMPARE(scriptedPrompter().messages(), (QList<QPair<QString, QString>>{{title, text}}));
        QVERIFY(dialog()->isVisible());
        QCOMPARE(siteList().site(0).url, QStringLiteral("b.example.com"));
        QCOMPARE(siteList().site(1).url, QStringLiteral("a.example.com"));
    }
};

PELMORA_TEST_MAIN(TestEditSite)
#include "tst_edit_site.moc"

