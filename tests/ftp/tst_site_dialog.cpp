/*
 * Tests the dialog for adding an upload site together with the list it stores to and the menu
 * entries made from that list. openDialog() brings it up through the menu action and fill() sets
 * its boxes; a test then accepts with the button, with Return or by calling checkAddress(), and
 * looks at the scripted prompter, the list and the menu. The address is also checked when the
 * focus leaves its box, so several tests depend on the dialog really being the active window. A
 * refused entry must leave the dialog open and the list unchanged.
 */
#include "core/common/Services.h"
#include "core/files/EditorSettings.h"
#include "SiteTestSupport.h"
#include "shell/PageEditor.h"
#include "shell/PageWindow.h"
#include "app/ProgramWindow.h"
#include "shell/Workspace.h"
#include "core/files/AppSettings.h"
#include "files/FileCommands.h"
#include "core/ftp/Scrambler.h"
#include "ftp/SiteCommands.h"
#include "core/ftp/SiteList.h"
#include "ftp/AddSiteDialog.h"
#include "support/Controls.h"
#include "support/ScriptedPrompter.h"
#include "support/TestMain.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {
// Gives the list the program window uses, so what the dialog has stored can be checked here
// directly.
SiteList &siteList()
{
    return testServices().sites;
}
} // namespace


class TestSiteDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramWindow> main;

    // Opens the dialog the way a user does and waits until it is active, as focus checks mean
    // nothing before that. A time-out gives only a warning, because QVERIFY leaves the function
    // with a plain return and so cannot be used where a value is returned.
    AddSiteDialog *openDialog()
    {
        main->action(QStringLiteral("mnuUploadSite"))->trigger();
        AddSiteDialog *d = main->siteCommands()->addSiteDialog();
        if (!QTest::qWaitForWindowActive(d))
            qWarning("dialog not active");
        return d;
    }
    // Sets the boxes by code, which moves no focus and sends no keys, so the check on leaving the
    // address box is not set off by filling it in.
    void fill(AddSiteDialog *d, const QString &url, const QString &name, const QString &pw, bool save)
    {
        control<QLineEdit>(d, "txtURL")->setText(url);
        control<QLineEdit>(d, "txtName")->setText(name);
        control<QLineEdit>(d, "txtPassWord")->setText(pw);
        control<QCheckBox>(d, "chkPass")->setChecked(save);
    }

private slots:
    void init()
    {
        main = freshSiteTestWindow(QPoint(100, 80));
        QVERIFY(main);
    }
    void cleanup() { main.reset(); }

    void dialogOpensEmptyOnTopAtTheTopRight()
    {
        AddSiteDialog *d = openDialog();
        QVERIFY(d->isVisible());
        // Not modal: the program window can still be used while the dialog is open.
        QVERIFY(!d->isModal());
        QCOMPARE(d->windowTitle(), QStringLiteral(" ADD An Upload Site"));
        QCOMPARE(control<QLabel>(d, "lblURL")->text(), QStringLiteral("FTP URL"));
        QCOMPARE(control<QLabel>(d, "lblName")->text(), QStringLiteral("Name"));
        QCOMPARE(control<QLabel>(d, "lblPassWord")->text(), QStringLiteral("Password"));
        QCOMPARE(control<QCheckBox>(d, "chkPass")->text(), QStringLiteral("Save Password"));
        QCOMPARE(control<QPushButton>(d, "cmdSetVal")->text(), QStringLiteral("ENTER"));
        QVERIFY(!control<QCheckBox>(d, "chkPass")->isChecked());
        QCOMPARE(control<QLineEdit>(d, "txtPassWord")->echoMode(), QLineEdit::Password);
        // The echo mode alone does not fix the mask character, which in Qt depends on the style,
        // so "abc" is typed and must show as three asterisks.
        QTest::keyClicks(control<QLineEdit>(d, "txtPassWord"), "abc");
        QCOMPARE(control<QLineEdit>(d, "txtPassWord")->displayText(), QStringLiteral("***"));
        QVERIFY(d->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // Frame geometry includes the title bar and borders, so it is the outer edges of the two
        // windows that line up.
        QCOMPARE(d->frameGeometry().right(), main->frameGeometry().right());
        QCOMPARE(d->frameGeometry().top(), main->frameGeometry().top());
        // Focus may arrive only after some events have been handled, so this check is repeated
        // until it holds or times out.
        QTRY_COMPARE(QApplication::focusWidget(), control<QLineEdit>(d, "txtURL"));

        d->close();
        QVERIFY(!d->isVisible());
        // The dialog stays on top only while it is open; closing it must take the flag away again.
        QVERIFY(!d->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    }

    void enterReminders_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("message");
        // Each row leaves out one thing and has the rest filled in, so only one reminder can be
        // due. An empty password matters only because saving is on.
        QTest::newRow("no URL") << "" << "me" << "pw" << true << "You need to enter an FTP URL.";
        QTest::newRow("no user name") << "ftp.a.com" << "" << "pw" << true << "You need to enter a USER NAME.";
        QTest::newRow("save without password") << "ftp.a.com" << "me" << "" << true
                                               << "You need to enter a PASSWORD to save it.";
    }
    void enterReminders()
    {
        QFETCH(QString, url);
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(bool, save);
        AddSiteDialog *d = openDialog();
        fill(d, url, name, password, save);
        // Called directly, so the focus never leaves the address box and the message of that check
        // cannot come in front of the reminder.
        d->checkAddress();
        QCOMPARE(scriptedPrompter().calls.size(), 1);
        const auto &c = scriptedPrompter().calls.first();
        QCOMPARE(c.title, QStringLiteral("REMINDER"));
        // QTEST reads the expected text from the "message" column itself, which is why it is not
        // fetched above.
        QTEST(c.text, "message");
        QCOMPARE(c.buttons, MsgButtons::Ok);
        QCOMPARE(c.icon, MsgIcon::None);
        QVERIFY(d->isVisible());
        // What was typed stays in the dialog, so the user has only to add what is missing.
        QCOMPARE(control<QLineEdit>(d, "txtName")->text(), name);
        QVERIFY(siteList().isEmpty());
    }

    void leavingTheUrlBoxChecksIt_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("warned");
        QTest::newRow("scheme stripped") << "ftp://ftp.example.com" << "name" << "ftp.example.com" << false;
        // "localhost" has no dot, so it is refused, and the box ends up empty instead of keeping
        // the stripped text.
        QTest::newRow("no dot after the scheme") << "ftp://localhost" << "password" << "" << true;
        QTest::newRow("empty, to ENTER") << "" << "enter" << "" << true;
        QTest::newRow("host with port") << "127.0.0.1:2121" << "name" << "127.0.0.1:2121" << false;
    }
    void leavingTheUrlBoxChecksIt()
    {
        QFETCH(QString, typed);
        QFETCH(QString, target);
        QFETCH(bool, warned);
        AddSiteDialog *d = openDialog();
        // The address box must have the focus first; otherwise setting it elsewhere would not
        // count as leaving the box.
        QTRY_COMPARE(QApplication::focusWidget(), control<QLineEdit>(d, "txtURL"));
        control<QLineEdit>(d, "txtURL")->setText(typed);
        // A target other than "name" and "password" means the ENTER button. The casts give all
        // branches of the conditional one common type.
        QWidget *to = target == "name" ? static_cast<QWidget *>(control<QLineEdit>(d, "txtName"))
                      : target == "password" ? static_cast<QWidget *>(control<QLineEdit>(d, "txtPassWord"))
                                             : static_cast<QWidget *>(control<QPushButton>(d, "cmdSetVal"));
        // In an active window the focus changes within this call, so the check has already run
        // when the next line reads the box.
        to->setFocus();
        QTEST(control<QLineEdit>(d, "txtURL")->text(), "after");
        QCOMPARE(scriptedPrompter().calls.size(), warned ? 1 : 0);
        if (warned) {
            const auto &c = scriptedPrompter().calls.first();
            QCOMPARE(c.title, QStringLiteral("FTP URL NEEDED"));
            QCOMPARE(c.text, QStringLiteral("You must enter a valid FTP URL, for example: \r\nftp.example.com"));
            QCOMPARE(c.icon, MsgIcon::Information);
            // After the warning the focus is back in the address box, although the test had moved
            // it away.
            QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(d, "txtURL"));
        }
    }

    // Enter in the address box accepts while the focus never leaves it: the check runs then too.
    void enterInTheUrlBoxChecksTheAddress_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // "" when nothing may be stored
        QTest::newRow("no dot") << "ftp://nodots" << "";
        QTest::newRow("scheme stripped") << "ftp://ftp.example.com" << "ftp.example.com";
    }
    void enterInTheUrlBoxChecksTheAddress()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        AddSiteDialog *d = openDialog();
        // Name and password are filled in and saving is off, so only the address can stop the
        // entry.
        fill(d, QString(), "me", "pw", false);
        control<QLineEdit>(d, "txtURL")->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), control<QLineEdit>(d, "txtURL"));
        // Real key events are used here, because Return has to reach the box that has the focus
        // and accept the dialog from there.
        QTest::keyClicks(control<QLineEdit>(d, "txtURL"), typed);
        QTest::keyClick(control<QLineEdit>(d, "txtURL"), Qt::Key_Return);
        if (stored.isEmpty()) {
            // Compares the whole list of messages, so a second one, such as the reminder for an
            // empty address, would fail the test too.
            QCOMPARE(scriptedPrompter().messageTexts(),
                     QStringList{QStringLiteral("You must enter a valid FTP URL, for example: \r\nftp.example.com")});
            QVERIFY(d->isVisible());
            QVERIFY(siteList().isEmpty());
        } else {
            QVERIFY(scriptedPrompter().calls.isEmpty());
            QCOMPARE(siteList().site(0).url, stored);
        }
    }

    void storingFillsTheMenuAndCloses()
    {
        // A page is opened first so that the focus has somewhere to return to: once the dialog
        // closes, it must be back in this page's editor.
        PageWindow *page = main->fileCommands()->newDocument();
        QVERIFY(page);
        AddSiteDialog *d = openDialog();
        fill(d, "ftp.first.com", "me", "secret", true);
        control<QPushButton>(d, "cmdSetVal")->click();
        QVERIFY(scriptedPrompter().calls.isEmpty());
        QVERIFY(!d->isVisible());
        QTRY_COMPARE(QApplication::focusWidget(), page->editor()->widget());
        QCOMPARE(siteList().site(0).url, QStringLiteral("ftp.first.com"));
        QCOMPARE(scramblePassword(siteList().site(0).storedPassword, scrambleKey(testServices().settings)), QStringLiteral("secret"));
        // Storing a site does not mark it. The marker was empty before and stays so.
        QVERIFY(siteList().marker().isEmpty());
        QVERIFY(main->siteCommands()->siteActions()[0]->isVisible());
        QCOMPARE(main->siteCommands()->siteActions()[0]->text(), QStringLiteral("ftp.first.com"));
        QVERIFY(!main->siteCommands()->siteActions()[1]->isVisible());

        // Opened again it is empty; a second site goes on top; the typed password is not kept.
        d = openDialog();
        QVERIFY(control<QLineEdit>(d, "txtURL")->text().isEmpty());
        QVERIFY(control<QLineEdit>(d, "txtPassWord")->text().isEmpty());
        fill(d, "R&D.site.com", "you", "typed", false);
        d->checkAddress();
        // With saving off the typed password does not reach the list.
        QCOMPARE(siteList().site(0).storedPassword, QString());
        QCOMPARE(siteList().site(1).url, QStringLiteral("ftp.first.com"));
        // A single "&" in a menu text marks the shortcut letter, so "R&D" has to be written "R&&D"
        // to show as typed. The list itself keeps the address as entered.
        QCOMPARE(main->siteCommands()->siteActions()[0]->text(), QStringLiteral("R&&D.site.com"));
        QCOMPARE(main->siteCommands()->siteActions()[1]->text(), QStringLiteral("ftp.first.com"));
    }

    void duplicateIsRefusedAndTheDialogStays()
    {
        // The site stored last is at position 0, so ftp.b.com is at 0 and ftp.a.com at 1, where
        // the marker is set. The duplicate is therefore not the first entry, and the whole list
        // has to be searched to find it.
        siteList().storeNewSite("ftp.a.com", "u", "", false, scrambleKey(testServices().settings));
        siteList().storeNewSite("ftp.b.com", "u", "", false, scrambleKey(testServices().settings));
        testAppSettings().setValue(SiteList::namesSection, SiteList::markerKey, "1");
        AddSiteDialog *d = openDialog();
        // The user name differs, yet the entry is refused: only the address decides what is a
        // duplicate.
        fill(d, "ftp.a.com", "other", "", false);
        d->checkAddress();
        QCOMPARE(scriptedPrompter().calls.size(), 1);
        const auto &c = scriptedPrompter().calls.first();
        QCOMPARE(c.title, QStringLiteral("REDUNDANT LOCATION"));
        QCOMPARE(c.text, QStringLiteral("There is already an entry for ftp.a.com."));
        QCOMPARE(c.icon, MsgIcon::Exclamation);
        QVERIFY(d->isVisible());
        QCOMPARE(control<QLineEdit>(d, "txtName")->text(), QStringLiteral("other"));
        // A refused store shifts nothing, so the marker still says 1; a store that went through
        // would have made it 2.
        QCOMPARE(siteList().marker(), QStringLiteral("1"));
        QCOMPARE(testAppSettings().values(SiteList::sitesSection).size(), 2);
    }

    void menuSlotsAndTheCheckMark()
    {
        // Counts down because each store goes in at position 0: s11.com is pushed down to 11 and
        // s0.com ends at 0, so number and position agree.
        for (int p = 11; p >= 0; --p)
            siteList().storeNewSite(QStringLiteral("s%1.com").arg(p), "u", "", false, scrambleKey(testServices().settings));
        testAppSettings().setValue(SiteList::namesSection, SiteList::markerKey, "3");
        // The sites and the marker were written without the dialog, so the menu has to be loaded
        // again to show them.
        main->siteCommands()->loadSiteMenu();
        // There are 13 actions, but only 0 to 10 show a site. The twelfth, s11.com at position 11,
        // is in the list while its action stays hidden and without text.
        for (int i = 0; i < 13; ++i) {
            QCOMPARE(main->siteCommands()->siteActions()[i]->isVisible(), i < 11);
            QCOMPARE(main->siteCommands()->siteActions()[i]->isChecked(), i == 3);
        }
        QCOMPARE(main->siteCommands()->siteActions()[10]->text(), QStringLiteral("s10.com"));
        QCOMPARE(main->siteCommands()->siteActions()[11]->text(), QString());

        // Stores the new marker and moves the check mark in one call, with no new load of the
        // menu. The mark at 3 must go, as only one site is checked at a time.
        main->siteCommands()->markLastSite(7);
        QCOMPARE(siteList().marker(), QStringLiteral("7"));
        for (int i = 0; i < 13; ++i)
            QCOMPARE(main->siteCommands()->siteActions()[i]->isChecked(), i == 7);
    }
};

PELMORA_TEST_MAIN(TestSiteDialog)
#include "tst_site_dialog.moc"

