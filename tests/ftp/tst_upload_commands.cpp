/*
 * Drives upload, site deletion and remote file commands through real windows, against an FTP
 * server running in the test process. Sites are written straight into the settings, commands are
 * fired by triggering menu actions or clicking buttons, and results are read back from the
 * server's folder, the settings and the widgets. Message boxes, input boxes and file dialogs are
 * answered by a shared scripted prompter, so an answer has to be queued before the click that
 * needs it. The main window is rebuilt for each test, while the settings and the main server are
 * shared and are reset instead.
 */
#include "FtpServerFixture.h"
#include "core/common/Services.h"
#include "core/files/EditorSettings.h"
#include "shell/PageEditor.h"
#include "shell/PageWindow.h"
#include "app/ProgramWindow.h"
#include "shell/Workspace.h"
#include "core/files/AppSettings.h"
#include "files/FileCommands.h"
#include "core/ftp/Scrambler.h"
#include "ftp/SiteCommands.h"
#include "ftp/UploadCommands.h"
#include "ftp/SiteChooserDialog.h"
#include "ftp/RemoteBrowserWindow.h"
#include "support/Controls.h"
#include "support/ScriptedPrompter.h"
#include "support/TestMain.h"

#include <QAction>
#include <QMenu>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QRadioButton>
#include <QUrl>
#include <QtTest>

namespace {

using Msg = QPair<QString, QString>;

// A site is spread over three sections that share its position as key, so they are emptied
// together. The last-used marker is key "99" of "FTP Names" and goes with them, which is why a
// test must set the marker after this call.
void clearSites()
{
    for (const char *section : {"FTP Sites", "FTP Names", "FTP Passes"})
        testAppSettings().remove(QString::fromLatin1(section));
}

// Stores a site at position p as the site list keeps it.
void putSite(int p, const QString &url, const QString &user, const QString &password)
{
    const QString key = QString::number(p);
    testAppSettings().setValue("FTP Sites", key, url);
    testAppSettings().setValue("FTP Names", key, user);
    // An empty password is stored as an empty string and is not scrambled. The delete test relies
    // on that form for a site that may be removed without a question.
    testAppSettings().setValue("FTP Passes", key, password.isEmpty() ? QString() : scramblePassword(password, scrambleKey(testServices().settings)));
}

// QVERIFY and QCOMPARE return from the function they stand in, so a failure here is recorded but
// the calling test runs on. The file is closed and flushed when f goes out of scope, before the
// caller uses it.
void writeLocal(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(data), data.size());
}

// The "<missing>" text keeps a file that cannot be opened distinct from an empty one, so a
// comparison with expected content fails visibly.
QByteArray readLocal(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void selectEntry(RemoteBrowserWindow *browser, const QString &text)
{
    // Folders are listed with a trailing slash, so an exact match needs "empty.d/" and not
    // "empty.d". The check below must come before first(), which may not be called on an empty
    // list.
    const QList<QListWidgetItem *> found = control<RemoteFileList>(browser, "lstRemoteFiles")->findItems(text, Qt::MatchExactly);
    QVERIFY2(!found.isEmpty(), qPrintable(text));
    control<RemoteFileList>(browser, "lstRemoteFiles")->setCurrentItem(found.first());
}

// What a drag from the desktop delivers: enter, move, then the drop, all on the viewport.
// Returns what the source is told: the action of an accepted drop, IgnoreAction otherwise.
Qt::DropAction dropOn(QListWidget *list, const QMimeData *data, Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction)
{
    // An item view receives its drag events on the viewport, not on the list widget itself.
    // sendEvent() delivers at once, so whatever the drop handler does has happened when this
    // function reads the result.
    QWidget *target = list->viewport();
    const QPoint at(5, 5);
    // With Shift held, Qt proposes Move whenever Move is among the offered actions. A result of
    // Copy therefore shows that the receiver chose it and did not just keep the proposal.
    QDragEnterEvent enter(at, offered, data, Qt::LeftButton, Qt::ShiftModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, offered, data, Qt::LeftButton, Qt::ShiftModifier);
    QCoreApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(at), offered, data, Qt::LeftButton, Qt::ShiftModifier);
    QCoreApplication::sendEvent(target, &drop);
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

} // namespace

// Qt Test runs the private slots as tests, with init() before and cleanup() after each one, and
// again for each row of a matching _data() function. The helpers above the slots section are plain
// private functions, so they are not run as tests.
class UploadCommandsTest : public QObject
{
    Q_OBJECT

    FtpServerFixture m_server;
    std::unique_ptr<ProgramWindow> m_main;
    QString m_local;

    // Asked afresh through m_main on each call, so it needs a live main window and gives null when
    // no browser is open.
    RemoteBrowserWindow *browser() const { return m_main->siteCommands()->browser(); }

    // Sites 0-3 on the loopback server, all logging in; the URLs differ by a trailing dot.
    void storeFourSites(const QString &marker = QString())
    {
        // Order matters: clearing would wipe a marker set earlier, and the menu is loaded last so
        // that it shows what was stored. Position 0 keeps the bare host and port while 1 to 3 add
        // "#" and their number, which lets a test tell from the URL list which site was removed.
        // Position 2 has no password.
        clearSites();
        for (int i = 0; i < 4; ++i)
            putSite(i, QStringLiteral("127.0.0.1:%1").arg(m_server.port()) + (i ? "#" + QString::number(i) : QString()),
                    m_server.user(), i == 2 ? QString() : m_server.password());
        if (!marker.isEmpty())
            testAppSettings().setValue("FTP Names", "99", marker);
        m_main->siteCommands()->loadSiteMenu();
    }

    // Returns null both when no browser opened and when it opened without a connection, so callers
    // need only one check. Site 0 is chosen because clearing the settings also removed the
    // last-used marker.
    RemoteBrowserWindow *openSiteZero()
    {
        clearSites();
        putSite(0, m_server.hostPort(), m_server.user(), m_server.password());
        m_main->uploadCommands()->uploadFile();
        RemoteBrowserWindow *b = browser();
        if (b && b->notConnected())
            return nullptr;
        return b;
    }

private slots:
    void initTestCase()
    {
        // The server starts once and keeps its port for the whole run; init() only empties and
        // refills its folder.
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        m_local = testRootFolder() + QStringLiteral("/local");
    }

    void init()
    {
        // Answers and recorded calls left by an earlier test would otherwise be taken for this
        // one's, for example the answer queued in a row where no question is asked.
        scriptedPrompter().clear();
        QDir(m_local).removeRecursively();
        QDir().mkpath(m_local + "/tmp");
        QDir(m_server.root()).removeRecursively();
        QDir().mkpath(m_server.root());
        // These 14 bytes (3 + 6 + 4 and the newline) are the size that the popup test expects to
        // be reported.
        m_server.writeFile("page.htm", "<p>remote</p>\n");
        m_server.makeDir("empty.d");
        m_main = std::make_unique<ProgramWindow>(testServices());
        m_main->workspace().setTempPath(m_local + "/tmp/");
        // The sites are cleared after the window is built, so a test that uses the menu slots has
        // to store its sites and then call loadSiteMenu() itself.
        clearSites();
    }

    void cleanup()
    {
        // browser() goes through m_main, so the browser has to be closed before the main window is
        // destroyed. This also runs after a failed test.
        if (RemoteBrowserWindow *b = browser())
            b->closeBrowser();
        m_main.reset();
    }

    void uploadFileOpensTheLastUsedSite_data()
    {
        // The last row pins down that a marker pointing at an empty position does not fall back to
        // position 0: with sites at 0 and 1 and marker 7, nothing opens and the user is told so.
        QTest::addColumn<QString>("marker");
        QTest::addColumn<int>("opened"); // -1: none
        QTest::newRow("no marker: position 0") << "" << 0;
        QTest::newRow("marker 1") << "1" << 1;
        QTest::newRow("marker naming no site") << "7" << -1;
    }
    void uploadFileOpensTheLastUsedSite()
    {
        QFETCH(QString, marker);
        QFETCH(int, opened);
        // Both positions hold the same host and login, so either would connect; only site() and
        // the stored marker tell which was used.
        putSite(0, m_server.hostPort(), m_server.user(), m_server.password());
        putSite(1, m_server.hostPort(), m_server.user(), m_server.password());
        if (!marker.isEmpty())
            testAppSettings().setValue("FTP Names", "99", marker);
        m_main->uploadCommands()->uploadFile();

        if (opened < 0) {
            QVERIFY(!browser());
            QCOMPARE(scriptedPrompter().messages(),
                     (QList<Msg>{{"NO SITES LISTED", "Must enter NEW FTP info before you can upload files."}}));
            return;
        }
        QVERIFY(browser());
        QCOMPARE(browser()->site(), opened);
        // The marker is written even if there was none before: the first row starts without one
        // and ends with "0".
        QCOMPARE(testAppSettings().value("FTP Names", "99"), QString::number(opened));
    }

    void chooserShowsTheSlotsSite()
    {
        storeFourSites();
        // Opened once, the menu gives its slots access keys; the title has no marker of them.
        QMenu *upload = m_main->menu(QStringLiteral("mnuUpload"));
        // Emitting the signal runs what is connected to it without showing a menu that would wait
        // for input.
        emit upload->aboutToShow();
        // Checks the premise: if the slot's text had no '&', the title comparison below would
        // prove nothing about removing it.
        QVERIFY(m_main->siteCommands()->siteActions()[1]->text().contains(QLatin1Char('&')));
        m_main->siteCommands()->siteActions()[1]->trigger();
        SiteChooserDialog *chooser = m_main->uploadCommands()->chooser();
        QVERIFY(chooser && chooser->isVisible() && chooser->isModal());
        QCOMPARE(chooser->windowTitle(), QStringLiteral("127.0.0.1:%1#1").arg(m_server.port()));
        QCOMPARE(chooser->siteText(), QStringLiteral("Connect to this site or\r\nDelete entry from FTP list."));
        // The text itself keeps CR LF, while the label shows the same words with a bare LF.
        QCOMPARE(control<QLabel>(chooser, "lblSite")->text(), QStringLiteral("Connect to this site or\nDelete entry from FTP list."));
        QCOMPARE(chooser->position(), 1);
        QCOMPARE(control<QPushButton>(chooser, "cmdUpload")->text(), QStringLiteral("Connect"));
        QCOMPARE(control<QPushButton>(chooser, "cmdDelete")->text(), QStringLiteral("Delete"));
        QCOMPARE(control<QPushButton>(chooser, "cmdCancel")->text(), QStringLiteral("Cancel"));

        control<QPushButton>(chooser, "cmdCancel")->click();
        // Waits with event processing, since the chooser need not be gone at the moment click()
        // returns.
        QTRY_VERIFY(!m_main->uploadCommands()->chooser());
        QVERIFY(scriptedPrompter().calls.isEmpty());
    }

    void chooserConnectOpensThatSite()
    {
        clearSites();
        // Names under .invalid are reserved and never resolve, so a connection to slot 0 by
        // mistake could not log in and the checks below would fail.
        putSite(0, "other.invalid", "x", "y");
        putSite(1, m_server.hostPort(), m_server.user(), m_server.password());
        m_main->siteCommands()->loadSiteMenu();
        m_main->siteCommands()->siteActions()[1]->trigger();
        control<QPushButton>(m_main->uploadCommands()->chooser(), "cmdUpload")->click();
        QTRY_VERIFY(!m_main->uploadCommands()->chooser());
        QVERIFY(browser());
        QCOMPARE(browser()->site(), 1);
        QVERIFY(!browser()->notConnected());
        QVERIFY(scriptedPrompter().calls.isEmpty());
    }

    void chooserDeleteChecksThePassword_data()
    {
        // Position 2 is the site stored without a password, position 1 has one. The right answer
        // is spelled out here, so it must stay equal to the fixture server's password. The wrong
        // one differs only in a capital letter, so the comparison must respect case. Typing
        // nothing counts as cancelling: the chooser closes without a message and the site stays.
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("answer"); // "<cancel>" cancels the box
        QTest::addColumn<bool>("removed");
        QTest::addColumn<bool>("stillOpen");
        QTest::newRow("stored without password: no question") << 2 << "" << true << false;
        QTest::newRow("right password") << 1 << "secret" << true << false;
        QTest::newRow("wrong password") << 1 << "Secret" << false << true;
        QTest::newRow("box cancelled") << 1 << "<cancel>" << false << false;
        QTest::newRow("nothing typed") << 1 << "" << false << false;
    }
    void chooserDeleteChecksThePassword()
    {
        QFETCH(int, position);
        QFETCH(QString, answer);
        QFETCH(bool, removed);
        QFETCH(bool, stillOpen);
        storeFourSites("3");
        // The URLs are taken before the deletion, as the expected list is built from them.
        const QStringList before = [] {
            QStringList urls;
            for (const auto &pair : testAppSettings().values("FTP Sites"))
                urls << pair.second;
            return urls;
        }();
        // An empty optional stands for a cancelled box, as opposed to an empty string, which is an
        // accepted box with nothing typed.
        scriptedPrompter().inputAnswers << (answer == "<cancel>" ? std::nullopt : std::optional<QString>(answer));
        m_main->siteCommands()->siteActions()[position]->trigger();
        control<QPushButton>(m_main->uploadCommands()->chooser(), "cmdDelete")->click();

        const bool asked = position != 2;
        // value(0) is used and not first(), because the row without a question may leave the call
        // list empty.
        QCOMPARE(scriptedPrompter().calls.value(0).kind == ScriptedPrompter::Call::Input, asked);
        if (asked) {
            const InputRequest r = scriptedPrompter().calls.first().input;
            QCOMPARE(r.title, QStringLiteral("Pelmora"));
            QCOMPARE(r.prompt, QStringLiteral("Enter Site Password To Delete Connect to this site or\r\n"
                                              "Delete entry from FTP list."));
            QVERIFY(r.defaultText.isEmpty());
            QVERIFY(r.password);
        }
        // Only a wrong password keeps the chooser open for another try; the other outcomes close
        // it without a message.
        if (stillOpen) {
            QCOMPARE(scriptedPrompter().messages(), (QList<Msg>{{"INCORRECT PASSWORD", "Check password and try again."}}));
            QCOMPARE(scriptedPrompter().calls.last().icon, MsgIcon::Exclamation);
            QVERIFY(m_main->uploadCommands()->chooser()->isVisible());
        } else {
            QVERIFY(scriptedPrompter().messages().isEmpty());
            QTRY_VERIFY(!m_main->uploadCommands()->chooser());
        }

        // The sites after the removed one must move up without leaving a gap. Removing position 1
        // from the URLs ending in port, #1, #2, #3 leaves port, #2, #3 at positions 0 to 2.
        QStringList expected = before;
        if (removed)
            expected.removeAt(position);
        QStringList stored, shown;
        for (const auto &pair : testAppSettings().values("FTP Sites"))
            stored << pair.second;
        QCOMPARE(stored, expected);
        // Slot texts can be compared with bare URLs because this test never opens the upload menu,
        // which would add access keys to them.
        for (QAction *slot : m_main->siteCommands()->siteActions())
            if (slot->isVisible())
                shown << slot->text();
        QCOMPARE(shown, expected);
        // The marker keeps naming the same site: 3 becomes 2 after a removal above it.
        const int marker = removed ? 2 : 3;
        QCOMPARE(testAppSettings().value("FTP Names", "99"), QString::number(marker));
        // Going through all the slots also catches a check mark left on the old position 3 after
        // the marker moved to 2.
        for (int i = 0; i < 13; ++i)
            QCOMPARE(m_main->siteCommands()->siteActions()[i]->isChecked(), i == marker);
    }

    void deletingTheOnlySiteHidesEverySlot()
    {
        clearSites();
        // Stored without a password, so the deletion asks nothing and no answer has to be queued.
        putSite(0, "only.example", "u", "");
        testAppSettings().setValue("FTP Names", "99", "0");
        m_main->siteCommands()->loadSiteMenu();
        m_main->siteCommands()->siteActions()[0]->trigger();
        control<QPushButton>(m_main->uploadCommands()->chooser(), "cmdDelete")->click();
        // "FTP Names" must be empty too, which means the marker "99" is removed with the last site
        // and does not stay behind naming position 0.
        for (const char *section : {"FTP Sites", "FTP Names", "FTP Passes"})
            QVERIFY(testAppSettings().values(QString::fromLatin1(section)).isEmpty());
        for (QAction *slot : m_main->siteCommands()->siteActions())
            QVERIFY(!slot->isVisible() && !slot->isChecked());
    }

    void browserPopupsRunTheFileCommands()
    {
        RemoteBrowserWindow *b = openSiteZero();
        QVERIFY(b);
        // The popup commands act on the current entry of the list, so it is selected before the
        // action is triggered.
        selectEntry(b, "page.htm");
        control<QAction>(b, "mnuRClist_0")->trigger();
        QCOMPARE(scriptedPrompter().messages(), (QList<Msg>{{"SIZE of page.htm is:", "Approximately 14 Bytes"}}));

        // Binary as chosen in the group: the bytes come down unchanged.
        scriptedPrompter().clear();
        control<QRadioButton>(b, "upType_2")->setChecked(true);
        scriptedPrompter().fileAnswers << m_local + "/down.htm";
        control<QAction>(b, "mnuRClist_2")->trigger();
        // The prompter was cleared just before the download, so the first recorded call is the
        // save dialog and the only message is the one about completion.
        const FileDialogRequest dialog = scriptedPrompter().calls.first().file;
        QCOMPARE(dialog.title, QStringLiteral("Save File As..."));
        QCOMPARE(dialog.fileName, QStringLiteral("page.htm"));
        QCOMPARE(dialog.firstFilter, 2);
        QVERIFY(dialog.forSave && dialog.confirmOverwrite);
        QCOMPARE(scriptedPrompter().messages(), (QList<Msg>{{"TASK COMPLETE", "Download of page.htm is complete."}}));
        QFile down(m_local + "/down.htm");
        QVERIFY(down.open(QIODevice::ReadOnly));
        QCOMPARE(down.readAll(), QByteArray("<p>remote</p>\n"));
        QCOMPARE(control<QLineEdit>(b, "txtCurDir")->text(), QStringLiteral("/"));

        scriptedPrompter().clear();
        selectEntry(b, "empty.d/");
        // The answer to the delete confirmation is queued first. Afterwards both the server's
        // folder and the list are checked, since the list has to follow the change without a
        // manual refresh.
        scriptedPrompter().messageAnswers << MsgAnswer::Yes;
        control<QAction>(b, "mnuDirDelete")->trigger();
        QVERIFY(!QFileInfo::exists(m_server.pathOf("empty.d")));
        QVERIFY(control<RemoteFileList>(b, "lstRemoteFiles")->findItems("empty.d/", Qt::MatchExactly).isEmpty());

        scriptedPrompter().clear();
        scriptedPrompter().inputAnswers << QStringLiteral("fresh");
        control<QPushButton>(b, "cmdMakeDir")->click();
        QVERIFY(QFileInfo(m_server.pathOf("fresh")).isDir());
        QVERIFY(!control<RemoteFileList>(b, "lstRemoteFiles")->findItems("fresh/", Qt::MatchExactly).isEmpty());
    }

    void currentPageUploadSendsTheSavedFile()
    {
        RemoteBrowserWindow *b = openSiteZero();
        QVERIFY(b);
        // The main window is new and no page has been created yet, so the upload has nothing to
        // send.
        control<QPushButton>(b, "cmdUp")->click();
        QCOMPARE(scriptedPrompter().messageTexts(), QStringList{"No file is currently open."});

        scriptedPrompter().clear();
        PageWindow *page = m_main->fileCommands()->newDocument();
        // A new page already has a path but was never saved. With a file present at that path, a
        // check for the file's existence alone would wrongly send the stale content; the upload
        // must still be refused.
        writeLocal(page->filePath(), "a stale file where the new page would go\n");
        control<QPushButton>(b, "cmdUp")->click();
        QCOMPARE(scriptedPrompter().messages(),
                 (QList<Msg>{{"PRECAUTION", "The Current page SHOULD BE SAVED before uploading."}}));
        QVERIFY(!QFile::exists(m_server.pathOf(QFileInfo(page->filePath()).fileName())));

        // A page saved in the temp folder, or in a folder below it (say /tmp/site/), is a
        // saved page like any other.
        QVERIFY(QDir().mkpath(m_main->workspace().tempPath() + "site"));
        for (const QString &path : {m_main->workspace().tempPath() + "inside.htm", m_main->workspace().tempPath() + "site/below.htm"}) {
            scriptedPrompter().clear();
            page->editor()->setText("<p>saved here</p>");
            scriptedPrompter().fileAnswers << path;
            // Goes through the real Save As command, so the page gets its saved state the same way
            // as in use, and the queued path answers the dialog.
            m_main->fileCommands()->showFileDialog(false, page); // Save As
            QCOMPARE(page->filePath(), path);
            scriptedPrompter().clear();
            control<QPushButton>(b, "cmdUp")->click();
            QCOMPARE(scriptedPrompter().messages(), (QList<Msg>{{"Pelmora", "Upload Complete"}}));
            // The page travels as text, so the server copy has bare LF line ends. Converting the
            // local file the same way makes the check independent of which line end the save
            // wrote.
            QCOMPARE(m_server.readFile(QFileInfo(path).fileName()), readLocal(path).replace("\r\n", "\n"));
        }

        scriptedPrompter().clear();
        const QString saved = m_local + "/page.htm";
        writeLocal(saved, "<p>saved</p>\r\n");
        page->setFilePath(saved);
        page->setSavedPath(saved); // as if read from that file
        // Set after the saved path, so that the editor differs from the file on disk and the
        // upload has an unsaved change to ask about.
        page->editor()->setText("<p>edited, not saved</p>");
        control<QRadioButton>(b, "upType_2")->setChecked(true); // not consulted: the page goes as text
        // The unsaved edit is asked about; No sends the file as saved.
        scriptedPrompter().messageAnswers = {MsgAnswer::No};
        control<QPushButton>(b, "cmdUp")->click();
        // The saved text arrives and not the edited one, and its CR LF has become LF although
        // binary is chosen in the group.
        QCOMPARE(m_server.readFile("page.htm"), QByteArray("<p>saved</p>\n"));
        // Exactly two messages: the question about the unsaved edit, then the completion.
        QCOMPARE(scriptedPrompter().messages().size(), 2);
        QVERIFY(scriptedPrompter().messages().first().second.endsWith(" has changes that are not saved.\r\n"
                                                                      "Save them before uploading?\r\n"
                                                                      "(No uploads the file as it was last saved.)"));
        QCOMPARE(scriptedPrompter().messages().last(), (Msg{"Pelmora", "Upload Complete"}));
    }

    void cancelledUploadLeavesTheServerAsItWas()
    {
        // The server stops answering after 64 KiB, while the page sent below is 1 MiB, sixteen
        // times as much, so the upload cannot finish before the stall.
        FtpServerFixture::Options options;
        options.stallAfter = 64 * 1024;
        FtpServerFixture stalling(options);
        QVERIFY2(stalling.start(), qPrintable(stalling.errorString()));
        stalling.writeFile("page.htm", "the old page\n");
        clearSites();
        putSite(0, stalling.hostPort(), stalling.user(), stalling.password());
        m_main->uploadCommands()->uploadFile();
        // A guarded pointer, because the timer callback below looks at it while events are being
        // processed and must see null if the window has gone.
        QPointer<RemoteBrowserWindow> b = browser();
        QVERIFY(b && !b->notConnected());
        // This server never answers once it stalls: only Cancel ends the call before the
        // default time limits do, and a Cancel that did not take would be pressed again.

        const QString saved = m_local + "/page.htm";
        writeLocal(saved, QByteArray(1 << 20, 'x'));
        PageWindow *page = m_main->fileCommands()->newDocument();
        page->setFilePath(saved);
        page->setSavedPath(saved); // as if read from that file
        QString label;
        int presses = 0;
        // click() returns only when the upload has ended, so Cancel has to be pressed from a timer
        // that fires while the upload processes events. It must be started before the click. Each
        // tick that still finds a progress dialog counts as a press.
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            if (b && b->progress().dialog()) {
                label = b->progress().dialog()->labelText();
                ++presses;
                b->progress().dialog()->cancel();
            }
        });
        poll.start(50);
        control<QPushButton>(b, "cmdUp")->click();
        poll.stop();

        QVERIFY2(label.startsWith("Uploading....."), qPrintable(label));
        QCOMPARE(presses, 1);
        QCOMPARE(scriptedPrompter().messages(), (QList<Msg>{{"UPLOAD FAILURE", "Unable to upload the current file."}}));
        // The old page must survive, so the partial data may not have replaced it.
        QCOMPARE(stalling.readFile("page.htm"), QByteArray("the old page\n"));
        // The server may tidy up a little after the client gives up, hence the wait. Hidden files
        // are listed as well, so a partial upload left under a dotted name would be noticed.
        QTRY_COMPARE(QDir(stalling.root()).entryList(QDir::Files | QDir::Hidden), QStringList{"page.htm"});
        // Closed here and not left to cleanup(), because the stalling server is local to this test
        // and is destroyed when it returns.
        b->closeBrowser();
    }

    void droppedFilesAreStoredAndListed()
    {
        RemoteBrowserWindow *b = openSiteZero();
        QVERIFY(b);
        const QString html = m_local + "/drop.html", gif = m_local + "/drop.gif";
        // The length is given because the data contains a zero byte, which would end a plain C
        // string early. The CR LF inside makes a transfer as text visible, since it would change
        // those bytes.
        const QByteArray gifBytes("GIF89a\r\n\x00\x3b", 10);
        writeLocal(html, "<i>x</i>\r\n");
        writeLocal(gif, gifBytes);
        QMimeData files;
        files.setUrls({QUrl::fromLocalFile(html), QUrl::fromLocalFile(gif)});
        // Offered Move as well (a Shift-drag): the source is told Copy and keeps its files.
        QCOMPARE(dropOn(control<RemoteFileList>(b, "lstRemoteFiles"), &files), Qt::CopyAction);

        // The transfer type is chosen per file within one drop: the page loses its CR while the
        // image arrives byte for byte. A single message covers both files.
        QCOMPARE(m_server.readFile("drop.html"), QByteArray("<i>x</i>\n"));
        QCOMPARE(m_server.readFile("drop.gif"), gifBytes);
        QCOMPARE(scriptedPrompter().messages(), (QList<Msg>{{"Pelmora", "Uploading Completed."}}));
        QVERIFY(!control<RemoteFileList>(b, "lstRemoteFiles")->findItems("drop.gif", Qt::MatchExactly).isEmpty());

        scriptedPrompter().clear();
        QMimeData text;
        text.setText("not a file");
        // Data without file URLs is refused, so the source is told Ignore, and the user still gets
        // a message.
        QCOMPARE(dropOn(control<RemoteFileList>(b, "lstRemoteFiles"), &text), Qt::IgnoreAction);
        QCOMPARE(scriptedPrompter().messages(), (QList<Msg>{{"Pelmora Note:", "Unknown Object"}}));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output is included below, after
// the full class definition.
PELMORA_TEST_MAIN(UploadCommandsTest)
#include "tst_upload_commands.moc"
