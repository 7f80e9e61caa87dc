/*
 * Drives publishing, browser upload and upload on save through the real program window and checks
 * what reached the server, what is on disk and what the user was told. A test that uploads starts
 * the server, stores a site that ties the temporary local folder to www on the server, and then
 * opens a page and triggers the action. Questions to the user go to a scripted prompter: answers
 * are queued before the action, and the recorded calls are read after it. The stored site sits at
 * index 0, and its details are keyed by that index in the settings, which is why init clears them.
 */
#include "core/common/Services.h"
#include "AnyServerFixture.h"
#include "SiteTestSupport.h"
#include "app/ProgramWindow.h"
#include "core/files/AppSettings.h"
#include "core/ftp/SiteList.h"
#include "files/FileCommands.h"
#include "ftp/AddSiteDialog.h"
#include "ftp/RemoteBrowserWindow.h"
#include "ftp/SiteChooserDialog.h"
#include "ftp/SiteCommands.h"
#include "ftp/UploadCommands.h"
#include "shell/PageEditor.h"
#include "shell/PageWindow.h"
#include "shell/Workspace.h"
#include "support/Controls.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Gives a reference to the list in the shared test services, so a check made after a dialog or a
// settings change reads the current state and not a copy.
SiteList &siteList()
{
    return testServices().sites;
}
} // namespace


// Qt Test runs init before and cleanup after each test and each data row, so no member carries
// state from one row to the next. A slot whose name ends in _data supplies the rows for the slot
// without that ending.
class TestPublish : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramWindow> main;
    // Held by value but not started here: a test starts it itself, so that a data row can choose
    // the protocol.
    AnyServer server;
    // The site's local folder. The directory and its files are deleted when this pointer is reset.
    std::unique_ptr<QTemporaryDir> local;

    // The label is looked up by object name and used without a null check, so the name must stay
    // in step with the main window.
    QString status() { return main->findChild<QLabel *>(QStringLiteral("lblResults"))->text(); }
    QString localPath(const QString &rel) { return local->filePath(rel); }
    // True only when the whole of the data was written. The file is opened without text
    // translation, so "\r\n" in the data reaches the disk unchanged on any platform, and it is
    // closed on return, before a page opens it.
    bool writeLocal(const QString &rel, const QByteArray &data)
    {
        // QFile creates a file but not its folders, so a path like news/2026/dec.htm needs them
        // made first.
        QDir().mkpath(QFileInfo(localPath(rel)).path());
        QFile f(localPath(rel));
        return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
    }
    PageWindow *openLocal(const QString &rel) { return main->fileCommands()->openPath(localPath(rel)); }
    // Maps the local folder onto www: the local file news/2026/dec.htm belongs at
    // www/news/2026/dec.htm on the server. The folder is read from the member, so init must have
    // run.
    SiteList::SiteDetails mirrored(bool uploadOnSave)
    {
        SiteList::SiteDetails d;
        d.startFolder = QStringLiteral("www");
        d.localFolder = local->path();
        d.uploadOnSave = uploadOnSave;
        return d;
    }

private slots:
    void init()
    {
        main = freshSiteTestWindow(QPoint(60, 40));
        QVERIFY(main);
        // Without this, a folder or an upload-on-save choice stored at index 0 by an earlier test
        // could apply to the site that the next test stores there.
        for (const QString &s : SiteList::detailSections)
            testAppSettings().remove(s);
        local = std::make_unique<QTemporaryDir>();
    }
    void cleanup()
    {
        // The window goes first, while the server and folder its pages may refer to still exist.
        // Qt Test calls this after a failed test too, so it must cope with a server that was not
        // started.
        main.reset();
        server.reset();
        local.reset();
    }

    void publishIntoMissingFolders_data()
    {
        addEveryProtocol();
    }
    // Publish Page puts the saved file at the same place under the start folder, making
    // the folders the server does not have yet.
    void publishIntoMissingFolders()
    {
        QFETCH(RemoteProtocol, protocol);
        QVERIFY(server.start(protocol));
        // Creates www itself, so the folders still missing are news and news/2026. The file also
        // serves at the end to show that its neighbours are left alone.
        QVERIFY(server.write(QStringLiteral("www/index.htm"), "home"));
        server.storeSite(mirrored(false));
        QVERIFY(writeLocal(QStringLiteral("news/2026/dec.htm"), "<p>saved</p>\r\n"));
        PageWindow *page = openLocal(QStringLiteral("news/2026/dec.htm"));
        QVERIFY(page);
        QAction *publish = main->action(QStringLiteral("mnuUploadPublish"));
        // The action text may hold an "&" for its keyboard letter; it is taken out so that the
        // check is on the words alone.
        QCOMPARE(publish->text().remove(QLatin1Char('&')), QStringLiteral("Publish Page"));
        QCOMPARE(publish->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+U")));
        QVERIFY(publish->isEnabled());
        // A certificate not seen before is asked about on the way, as at every login.
        const bool tls = protocol == RemoteProtocol::FtpTls;
        // One answer is queued for TLS and none for the other protocols. The count below then
        // shows that no further question was asked in either case.
        if (tls)
            scriptedPrompter().messageAnswers = {MsgAnswer::Yes};
        publish->trigger();
        const QStringList asked = scriptedPrompter().messageTexts();
        QCOMPARE(asked.size(), tls ? 1 : 0);
        if (tls)
            QVERIFY(asked.first().startsWith(QStringLiteral("The certificate of 127.0.0.1 is not trusted.")));
        // Publishing sends the bytes as they are on disk, so the "\r\n" must survive the trip.
        QCOMPARE(server.read(QStringLiteral("www/news/2026/dec.htm")), QByteArray("<p>saved</p>\r\n"));
        QCOMPARE(status(), QStringLiteral("Uploaded :  ") + server.site() + QLatin1Char(':') + server.remote(QStringLiteral("www/news/2026/dec.htm")));
        QCOMPARE(server.read(QStringLiteral("www/index.htm")), QByteArray("home"));
    }

    // Publish Page and Upload Current Document on a page with unsaved changes: Yes saves
    // and sends the page, No sends the file as saved and says so, Cancel sends nothing.
    void unsavedChangesAskBeforeUploading_data()
    {
        QTest::addColumn<bool>("publish");
        QTest::addColumn<MsgAnswer>("answer");
        // Two commands with three answers give six rows, named for instance "Publish Page, No".
        for (const bool publish : {true, false}) {
            const char *command = publish ? "Publish Page" : "Upload Current Document";
            QTest::addRow("%s, Yes", command) << publish << MsgAnswer::Yes;
            QTest::addRow("%s, No", command) << publish << MsgAnswer::No;
            QTest::addRow("%s, Cancel", command) << publish << MsgAnswer::Cancel;
        }
    }
    void unsavedChangesAskBeforeUploading()
    {
        QFETCH(bool, publish);
        QFETCH(MsgAnswer, answer);
        QVERIFY(server.start(RemoteProtocol::Ftp));
        // Puts www on the server before the browser opens, since the browser is expected to start
        // in that folder.
        QVERIFY(server.write(QStringLiteral("www/keep.htm"), "x"));
        server.storeSite(mirrored(false));
        QVERIFY(writeLocal(QStringLiteral("dec.htm"), "<p>saved</p>\r\n"));
        PageWindow *page = openLocal(QStringLiteral("dec.htm"));
        QVERIFY(page);
        // From here the page and the file differ, which is what makes the commands ask. The text
        // ends in "\n", while a save is expected to write "\r\n".
        page->editor()->setText(QStringLiteral("<p>edited</p>\n"));
        RemoteBrowserWindow *b = nullptr;
        // Upload Current Document is a button of the remote browser, so that row needs a connected
        // browser first. The page is then activated again to be the current document when the
        // button is clicked.
        if (!publish) {
            b = main->siteCommands()->openBrowser(0);
            QVERIFY(b && !b->notConnected());
            QCOMPARE(b->currentDir(), QStringLiteral("/www"));
            main->workspace().activatePage(page);
        }
        // Drops whatever opening the browser recorded, so that the first message below is the
        // question about unsaved changes.
        scriptedPrompter().clear();
        scriptedPrompter().messageAnswers = {answer};
        if (publish)
            main->action(QStringLiteral("mnuUploadPublish"))->trigger();
        else
            control<QPushButton>(b, "cmdUp")->click();
        const QStringList asked = scriptedPrompter().messageTexts();
        QVERIFY(!asked.isEmpty());
        QCOMPARE(asked.first(), QStringLiteral("dec.htm has changes that are not saved.\r\nSave them before uploading?\r\n"
                                               "(No uploads the file as it was last saved.)"));
        QCOMPARE(scriptedPrompter().calls.first().buttons, MsgButtons::YesNoCancel);
        // The browser's upload ends with a message of its own, after Yes and No alike. Publishing
        // reports in the status line instead, and Cancel leaves the question as the only message.
        QCOMPARE(asked.mid(1), publish || answer == MsgAnswer::Cancel ? QStringList() : QStringList{"Upload Complete"});
        const QString caption = server.site() + QStringLiteral(":/www/dec.htm");
        // Upload Current Document sends text: the server keeps its own line ends.
        const QByteArray eol = publish ? "\r\n" : "\n";
        switch (answer) {
        case MsgAnswer::Yes:
            // Yes saves first and sends second: the disk gets the edited text with "\r\n", and the
            // server gets that same text with the line end chosen above.
            QCOMPARE(readFileBytes(localPath(QStringLiteral("dec.htm"))), QByteArray("<p>edited</p>\r\n"));
            QCOMPARE(server.read(QStringLiteral("www/dec.htm")), "<p>edited</p>" + eol);
            QVERIFY(!page->modified());
            break;
        case MsgAnswer::No:
            QCOMPARE(readFileBytes(localPath(QStringLiteral("dec.htm"))), QByteArray("<p>saved</p>\r\n"));
            QCOMPARE(server.read(QStringLiteral("www/dec.htm")), "<p>saved</p>" + eol);
            // Sending the saved file must not pass for a save: the page still holds "edited" and
            // stays marked as changed. The status line names the remote place for Publish and the
            // local file for the browser's upload.
            QVERIFY(page->modified());
            QCOMPARE(status(), QStringLiteral("Uploaded as last saved, without the unsaved changes :  ")
                                   + (publish ? caption : localPath(QStringLiteral("dec.htm"))));
            break;
        default:
            QVERIFY(!QFile::exists(server.local(QStringLiteral("www/dec.htm"))));
            QVERIFY(page->modified());
            break;
        }
        if (b)
            b->closeBrowser();
        // After No and Cancel the page is still modified; the mark is taken off so that cleanup
        // does not destroy a window with unsaved text in it.
        page->setModified(false);
    }

    // Pages that have no place on a site say so, and nothing goes anywhere.
    void pagesWithoutAPlace()
    {
        QVERIFY(server.start(RemoteProtocol::Ftp));
        server.storeSite(mirrored(false));
        // A second temporary folder, so the page has a path on disk but lies outside the site's
        // local folder.
        QTemporaryDir elsewhere;
        const QString outside = elsewhere.filePath(QStringLiteral("p.htm"));
        QFile f(outside);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
        QVERIFY(main->fileCommands()->openPath(outside));
        main->action(QStringLiteral("mnuUploadPublish"))->trigger();
        QCOMPARE(scriptedPrompter().messageTexts(),
                 QStringList{QStringLiteral("This page is not inside the local folder of any site.")});
        scriptedPrompter().clear();
        // A new document has no path at all, which is told apart from a path outside the sites and
        // gets its own message.
        main->fileCommands()->newDocument();
        main->action(QStringLiteral("mnuUploadPublish"))->trigger();
        QCOMPARE(scriptedPrompter().messageTexts(), QStringList{QStringLiteral("Save the page before publishing it.")});
        // This test puts nothing on the server, so a www folder could only come from one of the
        // two refused attempts.
        QVERIFY(!QFile::exists(server.local(QStringLiteral("www"))));
    }

    // Upload on Save: off by default; on, every save under the folder goes up after it
    // is done, and a save that failed sends nothing.
    void uploadOnSave()
    {
        QVERIFY(server.start(RemoteProtocol::Ftp));
        QVERIFY(server.write(QStringLiteral("www/index.htm"), "home"));
        server.storeSite(mirrored(false));
        QVERIFY(writeLocal(QStringLiteral("a.htm"), "one"));
        PageWindow *page = openLocal(QStringLiteral("a.htm"));
        QVERIFY(page);
        page->editor()->setText(QStringLiteral("two"));
        main->action(QStringLiteral("mnuFileSave"))->trigger();
        QCOMPARE(status(), QStringLiteral("Saved :  ") + localPath(QStringLiteral("a.htm")));
        QVERIFY(!QFile::exists(server.local(QStringLiteral("www/a.htm"))));

        // Written straight to the settings under the site's index. The next line shows that the
        // list picks up the change without the site being stored again.
        testAppSettings().setValue(SiteList::uploadOnSaveSection, QStringLiteral("0"), QStringLiteral("1"));
        QVERIFY(siteList().site(0).details.uploadOnSave);
        page->editor()->setText(QStringLiteral("three"));
        main->action(QStringLiteral("mnuFileSave"))->trigger();
        // A successful upload on save asks and reports nothing in a message; the status line alone
        // tells of it.
        QVERIFY(scriptedPrompter().calls.isEmpty());
        QVERIFY(!page->modified());
        QCOMPARE(server.read(QStringLiteral("www/a.htm")), QByteArray("three"));
        QCOMPARE(status(), QStringLiteral("Saved and uploaded :  ") + server.site() + QStringLiteral(":/www/a.htm"));

        // Save As into a folder that is not there fails: nothing goes up.
        scriptedPrompter().fileAnswers.append(localPath(QStringLiteral("gone/b.htm")));
        page->editor()->setText(QStringLiteral("four"));
        // Takes the queued file name gone/b.htm. Saving does not create the folder gone, so the
        // write fails, and the upload that follows a good save must not happen.
        main->fileCommands()->showFileDialog(false, page);
        QVERIFY(scriptedPrompter().messageTexts().contains(QStringLiteral("Could not write to the specified file at this time.")));
        QVERIFY(!QFile::exists(server.local(QStringLiteral("www/gone"))));
        QCOMPARE(server.read(QStringLiteral("www/a.htm")), QByteArray("three"));

        // The server gone: the save stands, the status line says why nothing went up.
        server.stop();
        scriptedPrompter().clear();
        // Both paths are set back to a.htm, so that the next save goes there whatever the failed
        // Save As left on the page.
        page->setFilePath(localPath(QStringLiteral("a.htm")));
        page->setSavedPath(localPath(QStringLiteral("a.htm")));
        page->editor()->setText(QStringLiteral("five"));
        main->action(QStringLiteral("mnuFileSave"))->trigger();
        QVERIFY(scriptedPrompter().calls.isEmpty());
        QVERIFY(!page->modified());
        // Only the start is compared, because the rest gives the reason for the failure. The save
        // itself counts as done: no message, an unmodified page and "five" on disk.
        QVERIFY2(status().startsWith(QStringLiteral("Saved, not uploaded :  ")), qPrintable(status()));
        QFile saved(localPath(QStringLiteral("a.htm")));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("five"));
    }

    // The site's local folder and check box are stored beside its other details.
    void dialogStoresTheLocalFolder()
    {
        main->action(QStringLiteral("mnuUploadSite"))->trigger();
        AddSiteDialog *d = main->siteCommands()->addSiteDialog();
        QVERIFY(QTest::qWaitForWindowActive(d));
        QVERIFY(!control<QCheckBox>(d, "chkUploadOnSave")->isChecked());
        control<QLineEdit>(d, "txtURL")->setText(QStringLiteral("ftp.example.com"));
        control<QLineEdit>(d, "txtName")->setText(QStringLiteral("me"));
        control<QLineEdit>(d, "localFolderField")->setText(local->path());
        control<QCheckBox>(d, "chkUploadOnSave")->setChecked(true);
        control<QPushButton>(d, "cmdSetVal")->click();
        QCOMPARE(siteList().site(0).details.localFolder, local->path());
        QVERIFY(siteList().site(0).details.uploadOnSave);
        // The match works on the path alone: x/y.htm was not created, yet its place relative to
        // the local folder is found.
        QCOMPARE(siteList().siteForLocalFile(localPath(QStringLiteral("x/y.htm")))->relativePath, QStringLiteral("x/y.htm"));
        // A shared beginning is not enough. With the local folder /tmp/abc, the file
        // /tmp/abc-other/y.htm starts with the same characters but lies in another folder.
        QVERIFY(!siteList().siteForLocalFile(local->path() + QStringLiteral("-other/y.htm")));

        // A listed site's choices change in its chooser, and stay.
        main->siteCommands()->loadSiteMenu();
        main->siteCommands()->siteActions().at(0)->trigger();
        SiteChooserDialog *chooser = main->uploadCommands()->chooser();
        QVERIFY(chooser);
        QCOMPARE(control<QLineEdit>(chooser, "localFolderField")->text(), local->path());
        QVERIFY(control<QCheckBox>(chooser, "chkUploadOnSave")->isChecked());
        control<QCheckBox>(chooser, "chkUploadOnSave")->setChecked(false);
        control<QLineEdit>(chooser, "localFolderField")->setText(QStringLiteral("/srv/pages"));
        // Setting the text from code does not raise editingFinished, so it is emitted here as if
        // the user had left the field.
        emit control<QLineEdit>(chooser, "localFolderField")->editingFinished();
        // The chooser stores both choices as they are made, so closing it with Cancel does not
        // take them back.
        control<QPushButton>(chooser, "cmdCancel")->click();
        QCOMPARE(siteList().site(0).details.localFolder, QStringLiteral("/srv/pages"));
        QVERIFY(!siteList().site(0).details.uploadOnSave);
        QCOMPARE(siteList().site(0).url, QStringLiteral("ftp.example.com"));
    }
};

PELMORA_TEST_MAIN(TestPublish)
#include "tst_publish.moc"

