#include "SiteTestSupport.h"
#include "shell/PageEditor.h"
#include "shell/PageWindow.h"
#include "shell/MainWindow.h"
#include "core/files/AppSettings.h"
#include "files/FileCommands.h"
#include "core/ftp/Scrambler.h"
#include "ftp/SiteCommands.h"
#include "core/ftp/SiteList.h"
#include "ftp/AddSiteDialog.h"
#include "support/ScriptedPrompter.h"
#include "support/TestMain.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace SiteList;

class TestSiteDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<MainWindow> main;

    AddSiteDialog *openDialog()
    {
        main->mnuUploadSite->trigger();
        AddSiteDialog *d = main->siteCommands()->addSiteDialog();
        if (!QTest::qWaitForWindowActive(d))
            qWarning("dialog not active");
        return d;
    }
    void fill(AddSiteDialog *d, const QString &url, const QString &name, const QString &pw, bool save)
    {
        d->txtURL->setText(url);
        d->txtName->setText(name);
        d->txtPassWord->setText(pw);
        d->chkPass->setChecked(save);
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
        QVERIFY(!d->isModal());
        QCOMPARE(d->windowTitle(), QStringLiteral(" ADD An Upload Site"));
        QCOMPARE(d->lblURL->text(), QStringLiteral("FTP URL"));
        QCOMPARE(d->lblName->text(), QStringLiteral("Name"));
        QCOMPARE(d->lblPassWord->text(), QStringLiteral("Password"));
        QCOMPARE(d->chkPass->text(), QStringLiteral("Save Password"));
        QCOMPARE(d->cmdSetVal->text(), QStringLiteral("ENTER"));
        QVERIFY(!d->chkPass->isChecked());
        QCOMPARE(d->txtPassWord->echoMode(), QLineEdit::Password);
        QTest::keyClicks(d->txtPassWord, "abc");
        QCOMPARE(d->txtPassWord->displayText(), QStringLiteral("***"));
        QVERIFY(d->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(d->frameGeometry().right(), main->frameGeometry().right());
        QCOMPARE(d->frameGeometry().top(), main->frameGeometry().top());
        QTRY_COMPARE(QApplication::focusWidget(), d->txtURL);

        d->close();
        QVERIFY(!d->isVisible());
        QVERIFY(!d->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    }

    void enterReminders_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("message");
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
        d->checkAddress();
        QCOMPARE(scriptedPrompter().calls.size(), 1);
        const auto &c = scriptedPrompter().calls.first();
        QCOMPARE(c.title, QStringLiteral("REMINDER"));
        QTEST(c.text, "message");
        QCOMPARE(c.buttons, MsgButtons::Ok);
        QCOMPARE(c.icon, MsgIcon::None);
        QVERIFY(d->isVisible());
        QCOMPARE(d->txtName->text(), name);
        QVERIFY(isEmpty());
    }

    void leavingTheUrlBoxChecksIt_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("warned");
        QTest::newRow("scheme stripped") << "ftp://ftp.example.com" << "name" << "ftp.example.com" << false;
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
        QTRY_COMPARE(QApplication::focusWidget(), d->txtURL);
        d->txtURL->setText(typed);
        QWidget *to = target == "name" ? static_cast<QWidget *>(d->txtName)
                      : target == "password" ? static_cast<QWidget *>(d->txtPassWord)
                                             : static_cast<QWidget *>(d->cmdSetVal);
        to->setFocus();
        QTEST(d->txtURL->text(), "after");
        QCOMPARE(scriptedPrompter().calls.size(), warned ? 1 : 0);
        if (warned) {
            const auto &c = scriptedPrompter().calls.first();
            QCOMPARE(c.title, QStringLiteral("FTP URL NEEDED"));
            QCOMPARE(c.text, QStringLiteral("You must enter a valid FTP URL, for example: \r\nftp.example.com"));
            QCOMPARE(c.icon, MsgIcon::Information);
            QCOMPARE(QApplication::focusWidget(), d->txtURL);
        }
    }

    void storingFillsTheMenuAndCloses()
    {
        PageWindow *page = main->fileCommands()->newDocument();
        QVERIFY(page);
        AddSiteDialog *d = openDialog();
        fill(d, "ftp.first.com", "me", "secret", true);
        d->cmdSetVal->click();
        QVERIFY(scriptedPrompter().calls.isEmpty());
        QVERIFY(!d->isVisible());
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(page->editor()));
        QCOMPARE(site(0).url, QStringLiteral("ftp.first.com"));
        QCOMPARE(scramblePassword(site(0).storedPassword, scrambleKey()), QStringLiteral("secret"));
        QVERIFY(marker().isEmpty());
        QVERIFY(main->mnuUploadSites[0]->isVisible());
        QCOMPARE(main->mnuUploadSites[0]->text(), QStringLiteral("ftp.first.com"));
        QVERIFY(!main->mnuUploadSites[1]->isVisible());

        // Opened again it is empty; a second site goes on top; the typed password is not kept.
        d = openDialog();
        QVERIFY(d->txtURL->text().isEmpty());
        QVERIFY(d->txtPassWord->text().isEmpty());
        fill(d, "R&D.site.com", "you", "typed", false);
        d->checkAddress();
        QCOMPARE(site(0).storedPassword, QString());
        QCOMPARE(site(1).url, QStringLiteral("ftp.first.com"));
        QCOMPARE(main->mnuUploadSites[0]->text(), QStringLiteral("R&&D.site.com"));
        QCOMPARE(main->mnuUploadSites[1]->text(), QStringLiteral("ftp.first.com"));
    }

    void duplicateIsRefusedAndTheDialogStays()
    {
        storeNewSite("ftp.a.com", "u", "", false, scrambleKey());
        storeNewSite("ftp.b.com", "u", "", false, scrambleKey());
        AppSettings::setValue(namesSection, markerKey, "1");
        AddSiteDialog *d = openDialog();
        fill(d, "ftp.a.com", "other", "", false);
        d->checkAddress();
        QCOMPARE(scriptedPrompter().calls.size(), 1);
        const auto &c = scriptedPrompter().calls.first();
        QCOMPARE(c.title, QStringLiteral("REDUNDANT LOCATION"));
        QCOMPARE(c.text, QStringLiteral("There is already an entry for ftp.a.com."));
        QCOMPARE(c.icon, MsgIcon::Exclamation);
        QVERIFY(d->isVisible());
        QCOMPARE(d->txtName->text(), QStringLiteral("other"));
        QCOMPARE(marker(), QStringLiteral("1"));
        QCOMPARE(AppSettings::values(sitesSection).size(), 2);
    }

    void menuSlotsAndTheCheckMark()
    {
        for (int p = 11; p >= 0; --p)
            storeNewSite(QStringLiteral("s%1.com").arg(p), "u", "", false, scrambleKey());
        AppSettings::setValue(namesSection, markerKey, "3");
        main->siteCommands()->loadSiteMenu();
        for (int i = 0; i < 13; ++i) {
            QCOMPARE(main->mnuUploadSites[i]->isVisible(), i < 11);
            QCOMPARE(main->mnuUploadSites[i]->isChecked(), i == 3);
        }
        QCOMPARE(main->mnuUploadSites[10]->text(), QStringLiteral("s10.com"));
        QCOMPARE(main->mnuUploadSites[11]->text(), QString());

        main->siteCommands()->markLastSite(7);
        QCOMPARE(marker(), QStringLiteral("7"));
        for (int i = 0; i < 13; ++i)
            QCOMPARE(main->mnuUploadSites[i]->isChecked(), i == 7);
    }
};

PELMORA_TEST_MAIN(TestSiteDialog)
#include "tst_site_dialog.moc"
