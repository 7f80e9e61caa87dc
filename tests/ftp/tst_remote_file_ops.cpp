#include "FtpServerFixture.h"
#include "core/ftp/FtpClient.h"
#include "core/common/Helpers.h"
#include "core/ftp/RemoteFileOps.h"
#include "support/ScriptedPrompter.h"
#include "support/CoreTestMain.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <sys/stat.h>

// Test data columns travel through QVariant, so both enums must be declared as metatypes before
// addColumn and QFETCH can use them.
Q_DECLARE_METATYPE(TransferMode)
Q_DECLARE_METATYPE(MsgAnswer)

namespace {

// The browser window's part, over a real connection: the commands see the same
// current directory, path box and list reads the window gives them.
class TestBrowser : public RemoteFolderView
{
public:
    FtpClient client;
    TransferMode mode = TransferMode::Auto;
    // Every text put in the path box, oldest first, so tests can check the progress text as well
    // as the directory shown at the end.
    QStringList pathTexts;
    // Counts list reads, including ones that fail. Tests use it to tell whether a command
    // refreshed the window.
    int listings = 0;
    QStringList listed;

    FtpClient *connection() override { return client.isConnected() ? &client : nullptr; }
    // The cast is needed because this method is const while the client's currentDirectory() is
    // not.
    QString currentDir() const override { return const_cast<FtpClient &>(client).currentDirectory(); }
    // The count goes up and the old names go away before the read, so a failed read leaves an
    // empty list and not a stale one. The path text is set either way, so each listing adds
    // exactly one entry to pathTexts.
    void listRemote() override
    {
        ++listings;
        listed.clear();
        if (const auto entries = client.find())
            for (const FtpFindData &e : *entries)
                listed << e.name + (e.attributes == 16 ? QStringLiteral("/") : QString());
        setPathText(currentDir());
    }
    void setPathText(const QString &text) override { pathTexts << text; }
    TransferMode transferMode() const override { return mode; }
    void setBusy(bool) override {}
    void letPaint() override {}
    // The documents' Save As dialog stands behind this; here the answer comes straight
    // from the scripted prompter.
    QString chooseDownloadTarget(const QString &name) override
    {
        FileDialogRequest request;
        request.forSave = true;
        request.fileName = name;
        // A cancelled dialog becomes an empty string, which is how the command learns that no
        // target was chosen.
        return scriptedPrompter().chooseFile(request).value_or(QString());
    }
};

// The "<missing>" marker keeps a file that can't be opened apart from one that is there but empty.
QByteArray readLocal(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Replaces the whole file. A failed check returns from this helper only: the test is marked as
// failed, but the caller runs on.
void writeLocal(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(data), data.size());
}

// One mebibyte of repeatable bytes, 16 times the 64 * 1024 break point used below, so a transfer
// of it can't finish first. Byte 1 is 7919 >> 3 = 989, cut to its low 8 bits, 221.
QByteArray bigData()
{
    QByteArray data(1 << 20, '\0');
    // The product passes 32 bits for the larger indexes. Unsigned arithmetic wraps there by
    // definition, where a signed int would overflow.
    for (int i = 0; i < data.size(); ++i)
        data[i] = char((unsigned(i) * 7919u) >> 3);
    return data;
}

// The files in a served folder whose name marks them as a temporary upload.
QStringList leftovers(const FtpServerFixture &server, const QString &dir = QString())
{
    // Hidden and system entries are asked for too, since QDir leaves them out by default and a
    // temporary name starting with a dot would go unseen.
    return QDir(server.pathOf(dir)).entryList({QStringLiteral("*.pelmora-upload")},
                                               QDir::Files | QDir::Hidden | QDir::System);
}

using Msg = QPair<QString, QString>;

} // namespace

class RemoteFileOpsTest : public QObject
{
    Q_OBJECT

    FtpServerFixture m_server;
    std::unique_ptr<TestBrowser> m_browser;
    // Declared after m_browser, so it is destroyed before the browser it was built on.
    std::unique_ptr<RemoteFileOps> m_ops;
    QString m_local;

    // Replaces browser and commands as a pair. The browser must come first because the commands
    // are built on it, and the new one starts with zero listings, no path texts and Auto mode.
    void connectTo(FtpServerFixture &server)
    {
        m_browser = std::make_unique<TestBrowser>();
        QVERIFY2(m_browser->client.connect(server.hostPort(), server.user(), server.password()),
                 qPrintable(m_browser->client.lastError()));
        m_ops = std::make_unique<RemoteFileOps>(*m_browser, scriptedPrompter());
    }

    // For servers local to one test. It serves the same starting files as init() and then points
    // m_browser and m_ops at this server. They stay there until the next init() connects them to
    // m_server again.
    void startServer(FtpServerFixture &server)
    {
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        server.writeFile("page.htm", "<p>one</p>\n<p>two</p>\n");
        server.makeDir("empty.d");
        server.writeFile("full/inside.txt", "x");
        connectTo(server);
    }

private slots:
    // Runs once: all tests share this server process state, and only its files are renewed between
    // them.
    void initTestCase()
    {
        m_local = testRootFolder() + QStringLiteral("/local");
        QDir().mkpath(m_local);
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    }

    // Runs before every test and every data row. The served root is deleted while the server is
    // running, so it has to be made again at once, before files are written and the client
    // connects.
    void init()
    {
        scriptedPrompter().clear();
        QDir(m_local).removeRecursively();
        QDir().mkpath(m_local);
        QDir(m_server.root()).removeRecursively();
        QDir().mkpath(m_server.root());
        m_server.writeFile("page.htm", "<p>one</p>\n<p>two</p>\n");
        m_server.makeDir("empty.d");
        m_server.writeFile("full/inside.txt", "x");
        connectTo(m_server);
    }

    // The size is expected as the low 32 bits read as a signed number. 3 GiB is 3221225472, and
    // less 4294967296 that gives -1073741824. 5 GiB + 7 is 5368709127, which leaves 1073741831.
    void checkFileSizeShowsListedLow32Bits_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("shown");
        QTest::newRow("small") << qint64(1234) << "1234";
        QTest::newRow("empty") << qint64(0) << "0";
        // The qint64 factor makes the multiplication 64 bits wide; 3 * (1 << 30) in plain int
        // would overflow.
        QTest::newRow("3 GiB negative") << qint64(3) * (1 << 30) << "-1073741824";
        QTest::newRow("5 GiB low bits") << qint64(5) * (1 << 30) + 7 << "1073741831";
    }
    void checkFileSizeShowsListedLow32Bits()
    {
        QFETCH(qint64, size);
        QFETCH(QString, shown);
        QFile f(m_server.pathOf("big.bin"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        if (!f.resize(size)) // sparse: nothing is written, nothing is transferred
            QSKIP("no sparse file here");
        f.close();
        m_ops->checkFileSize("big.bin");
        QCOMPARE(scriptedPrompter().messages(),
                 (QList<Msg>{{"SIZE of big.bin is:", "Approximately " + shown + " Bytes"}}));
        QCOMPARE(scriptedPrompter().calls.first().icon, MsgIcon::None);
    }

    // The number picks the command in the switch below, so the loop bound and the cases have to
    // grow together.
    void fileCommandsLookUpTheEntryFirst_data()
    {
        QTest::addColumn<int>("command");
        for (int i = 0; i < 4; ++i)
            QTest::newRow(QByteArray::number(i)) << i;
    }
    void fileCommandsLookUpTheEntryFirst()
    {
        QFETCH(int, command);
        switch (command) {
        case 0: m_ops->checkFileSize("gone.htm"); break;
        case 1: m_ops->download("gone.htm"); break;
        case 2: m_ops->renameFile("gone.htm"); break;
        case 3: m_ops->deleteFile("gone.htm"); break;
        }
        // A single call means that the lookup failed before any file dialog, name input or delete
        // question came up.
        QCOMPARE(scriptedPrompter().calls.size(), 1);
        QCOMPARE(scriptedPrompter().messages(),
                 (QList<Msg>{{"Pelmora", "Could not retrieve requested information."}}));
    }

    void wildcardCharactersInANameAreTakenLiterally()
    {
        // A listed name is one entry, even when it holds "*" or "?": it must not be
        // answered by another file that the name would match as a pattern.
        m_server.writeFile("ab.htm", "ten bytes!");
        // Only ab.htm is there and it fits the pattern a*.htm, so a size in the answer would mean
        // the name had been used as a wildcard.
        m_ops->checkFileSize("a*.htm");
        QCOMPARE(scriptedPrompter().messages(),
                 (QList<Msg>{{"Pelmora", "Could not retrieve requested information."}}));

        scriptedPrompter().clear();
        m_server.writeFile("a*.htm", "abc");
        // Now both files fit the pattern. The literal one holds 3 bytes and ab.htm holds 10, so
        // the number shown tells which was found.
        m_ops->checkFileSize("a*.htm");
        QCOMPARE(scriptedPrompter().messages(), (QList<Msg>{{"SIZE of a*.htm is:", "Approximately 3 Bytes"}}));
    }

    void downloadReplacesExistingLocalFile()
    {
        const QString target = m_local + "/page.htm";
        // The old text is 44 bytes and the download 22, so writing over it without cutting the
        // file would leave a visible tail.
        writeLocal(target, "old local text, longer than what comes down\n");
        m_browser->mode = TransferMode::Binary;
        scriptedPrompter().fileAnswers << target;
        m_ops->download("page.htm");

        QCOMPARE(readLocal(target), QByteArray("<p>one</p>\n<p>two</p>\n"));
        QCOMPARE(scriptedPrompter().calls.first().file.fileName, QStringLiteral("page.htm"));
        QCOMPARE(scriptedPrompter().messages(), (QList<Msg>{{"TASK COMPLETE", "Download of page.htm is complete."}}));
        QCOMPARE(scriptedPrompter().calls.last().icon, MsgIcon::Information);
        QCOMPARE(m_browser->pathTexts, (QStringList{"Downloading.....", "/"}));
        // The target must be the one file in the folder, hidden ones included, so no partial or
        // temporary file may stay behind.
        QCOMPARE(QDir(m_local).entryList(QDir::Files | QDir::Hidden), QStringList{"page.htm"});
    }

    void cancelledDownloadDialogFetchesNothing()
    {
        m_ops->download("page.htm"); // no prepared answer: the dialog is cancelled
        // The one call is the file dialog itself. messages() leaves dialogs out, which is why it
        // is empty here while calls is not.
        QCOMPARE(scriptedPrompter().calls.size(), 1);
        QVERIFY(scriptedPrompter().messages().isEmpty());
        QVERIFY(QDir(m_local).entryList(QDir::Files | QDir::Hidden).isEmpty());
        // No path text at all shows that the command stopped before it announced the download.
        QVERIFY(m_browser->pathTexts.isEmpty());
    }

    // The connection breaks partway through the file. The old local file has to survive whole, so
    // received data must not go into it before the transfer has succeeded.
    void downloadBrokenOffKeepsOldLocalFile()
    {
        FtpServerFixture::Options options;
        options.breakAfter = 64 * 1024;
        FtpServerFixture breaking(options);
        startServer(breaking);
        breaking.writeFile("big.bin", bigData());
        const QString target = m_local + "/keep.bin";
        writeLocal(target, "the old file");
        scriptedPrompter().fileAnswers << target;
        m_ops->download("big.bin");

        QCOMPARE(readLocal(target), QByteArray("the old file"));
        QCOMPARE(scriptedPrompter().messages(), (QList<Msg>{{"TASK FAILED", "Download of big.bin failed."}}));
        QCOMPARE(scriptedPrompter().calls.last().icon, MsgIcon::Exclamation);
        QCOMPARE(QDir(m_local).entryList(QDir::Files | QDir::Hidden), QStringList{"keep.bin"});
        QCOMPARE(m_browser->pathTexts.last(), QStringLiteral("/"));
    }

    // Auto goes by the extension, whatever its case: htm is text, GIF is bytes. Ascii and Binary
    // override it, so t.gif goes as text and t.htm as bytes.
    void transferTypeDecidesWhatArrives_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<TransferMode>("mode");
        QTest::addColumn<bool>("asText");
        QTest::newRow("auto htm as text") << "t.htm" << TransferMode::Auto << true;
        QTest::newRow("auto GIF as bytes") << "T.GIF" << TransferMode::Auto << false;
        QTest::newRow("ascii gif as text") << "t.gif" << TransferMode::Ascii << true;
        QTest::newRow("binary htm as bytes") << "t.htm" << TransferMode::Binary << false;
    }
    void transferTypeDecidesWhatArrives()
    {
        QFETCH(QString, name);
        QFETCH(TransferMode, mode);
        QFETCH(bool, asText);
        m_browser->mode = mode;
        // The lengths are given because the data holds a zero byte, where a plain literal would
        // end. Two CRLF pairs make 8 bytes against 6, and the last two bytes must pass unchanged
        // even in a text transfer.
        const QByteArray crlf("a\r\nb\r\n\x00\xff", 8), lf("a\nb\n\x00\xff", 6);

        // Up: a text transfer stores the server's own line ends.
        const QString local = m_local + "/" + name;
        writeLocal(local, crlf);
        m_ops->uploadDropped(QStringList{local});
        QCOMPARE(m_server.readFile(name), asText ? lf : crlf);
        QCOMPARE(scriptedPrompter().messages(), (QList<Msg>{{"Pelmora", "Upload of " + local + " Complete"}}));

        // Down: a text transfer arrives with this system's line ends.
        m_server.writeFile(name, crlf);
        // A name of its own, so that the check can't be met by the local file written for the
        // upload.
        const QString target = m_local + "/down-" + name;
        // Drops the upload's message from the log before the second command.
        scriptedPrompter().clear();
        scriptedPrompter().fileAnswers << target;
        m_ops->download(name);
        QCOMPARE(readLocal(target), asText ? lf : crlf);
    }

    void renameTakesNameRelativeToCurrentDirectory_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("arrivesAt"); // "" when nothing may change
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("plain name") << "renamed.htm" << "renamed.htm"
                                    << QStringList{"CONFIRMATION", "File has been Renamed"};
        QTest::newRow("name with a folder") << "full/moved.htm" << "full/moved.htm"
                                            << QStringList{"CONFIRMATION", "File has been Renamed"};
        QTest::newRow("empty answer") << "" << "" << QStringList{};
        QTest::newRow("cancelled") << "<cancel>" << "" << QStringList{};
        QTest::newRow("into a missing folder") << "nowhere/x.htm" << ""
                                               << QStringList{"NET GLITCH", "Unable to rename file..."};
    }
    void renameTakesNameRelativeToCurrentDirectory()
    {
        QFETCH(QString, answer);
        QFETCH(QString, arrivesAt);
        QFETCH(QStringList, messages);
        // "<cancel>" is a marker for this test only: it becomes nullopt, a closed dialog, and so
        // stays distinct from the empty string, an accepted but blank answer. Both must change
        // nothing and show nothing.
        scriptedPrompter().inputAnswers << (answer == "<cancel>" ? std::nullopt : std::optional<QString>(answer));
        m_ops->renameFile("page.htm");

        const ScriptedPrompter::Call ask = scriptedPrompter().calls.first();
        QCOMPARE(ask.kind, ScriptedPrompter::Call::Input);
        QCOMPARE(ask.input.title, QStringLiteral("FILENAME CHANGE"));
        QCOMPARE(ask.input.prompt, QStringLiteral("Enter new file name below"));
        QVERIFY(ask.input.defaultText.isEmpty());
        QStringList shown;
        // Flattens each box to title then text, to match the data column. A successful rename
        // gives "CONFIRMATION", "File has been Renamed".
        for (const Msg &m : scriptedPrompter().messages())
            shown << m.first << m.second;
        QCOMPARE(shown, messages);
        // The old name must be gone exactly when the row names a new place, so this one comparison
        // covers success and failure.
        QCOMPARE(QFile::exists(m_server.pathOf("page.htm")), arrivesAt.isEmpty());
        if (!arrivesAt.isEmpty()) {
            QCOMPARE(m_server.readFile(arrivesAt), QByteArray("<p>one</p>\n<p>two</p>\n"));
            QCOMPARE(m_browser->listings, 1);
        } else {
            // A refused or abandoned rename must not read the list again.
            QCOMPARE(m_browser->listings, 0);
        }
        if (messages.value(0) == "NET GLITCH")
            QCOMPARE(scriptedPrompter().calls.last().icon, MsgIcon::Exclamation);
    }

    // Rename onto a listed name replaces that file only after the question.
    void renameOntoAnExistingNameAsksFirst_data()
    {
        QTest::addColumn<QString>("answerName");
        QTest::addColumn<MsgAnswer>("answer");
        QTest::newRow("No keeps both") << "other.htm" << MsgAnswer::No;
        QTest::newRow("Yes replaces") << "other.htm" << MsgAnswer::Yes;
        // The name may lead into another folder, so the check for an existing file has to look
        // there and not just in the current directory.
        QTest::newRow("in a folder, No") << "full/inside.txt" << MsgAnswer::No;
    }
    void renameOntoAnExistingNameAsksFirst()
    {
        QFETCH(QString, answerName);
        QFETCH(MsgAnswer, answer);
        m_server.writeFile("other.htm", "other\n");
        const QByteArray before = m_server.readFile(answerName);
        scriptedPrompter().inputAnswers << std::optional<QString>(answerName);
        scriptedPrompter().messageAnswers << answer;
        m_ops->renameFile("page.htm");
        // The question is built from fileNameOf(answerName), not from the path as typed.
        const QList<Msg> asked{{"FILENAME CHANGE", fileNameOf(answerName) + " already exists.\nDo you want to replace it?"}};
        if (answer == MsgAnswer::No) {
            QCOMPARE(scriptedPrompter().messages(), asked);
            QCOMPARE(m_server.readFile(answerName), before);
            QCOMPARE(m_server.readFile("page.htm"), QByteArray("<p>one</p>\n<p>two</p>\n"));
            QCOMPARE(m_browser->listings, 0);
        } else {
            QCOMPARE(scriptedPrompter().messages(), (asked + QList<Msg>{{"CONFIRMATION", "File has been Renamed"}}));
            QCOMPARE(m_server.readFile(answerName), QByteArray("<p>one</p>\n<p>two</p>\n"));
            QVERIFY(!QFile::exists(m_server.pathOf("page.htm")));
        }
        // Call 0 is the input for the new name, and call 1 is the question about replacing.
        QCOMPARE(scriptedPrompter().calls.at(1).buttons, MsgButtons::YesNo);
    }

    void deleteFileAsksThenDeletesAndListsAgain()
    {
        scriptedPrompter().messageAnswers << MsgAnswer::No;
        m_ops->deleteFile("page.htm");
        QVERIFY(QFile::exists(m_server.pathOf("page.htm")));
        QCOMPARE(m_browser->listings, 0);

        scriptedPrompter().clear();
        scriptedPrompter().messageAnswers << MsgAnswer::Yes;
        m_ops->deleteFile("page.htm");
        QVERIFY(!QFile::exists(m_server.pathOf("page.htm")));
        QCOMPARE(scriptedPrompter().messages(),
                 (QList<Msg>{{"DELETION CONFIRMATION", "Are you sure you want to delete page.htm ?"},
                             {"DELETION CONFIRMATION", "The File [ page.htm ] was Deleted."}}));
        QCOMPARE(scriptedPrompter().calls.first().buttons, MsgButtons::YesNo);
        QCOMPARE(m_browser->listings, 1);
        QVERIFY(!m_browser->listed.contains("page.htm"));

        // Gone from the server while the question was open: the failure, then the list again.
        m_server.writeFile("page.htm", "back");
        scriptedPrompter().clear();
        scriptedPrompter().messageAnswers << MsgAnswer::Yes;
        // The hook runs when the delete question is put, after the lookup has found the file.
        // Removing it at that moment makes the server's delete fail despite a Yes.
        scriptedPrompter().onCall = [this](const ScriptedPrompter::Call &) { QFile::remove(m_server.pathOf("page.htm")); };
        m_ops->deleteFile("page.htm");
        // The hook must be taken off, or it would run again at later prompts.
        scriptedPrompter().onCall = nullptr;
        QCOMPARE(scriptedPrompter().messages(),
                 (QList<Msg>{{"DELETION CONFIRMATION", "Are you sure you want to delete page.htm ?"},
                             {"FAILED TO DELETE", "Could not delete file"}}));
        QCOMPARE(scriptedPrompter().calls.last().icon, MsgIcon::Exclamation);
        // One listing from the earlier delete and one from this failure: a failed file delete
        // refreshes too, unlike a failed folder delete.
        QCOMPARE(m_browser->listings, 2);
    }

    void deleteDirectoryEmptyAndNot_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("removed");
        // Folder entries carry a trailing slash, as in the browser's list. The slash stays in the
        // path shown, so "empty.d/" is asked about as "/empty.d/".
        QTest::newRow("empty") << "empty.d/" << true;
        QTest::newRow("not empty") << "full/" << false;
    }
    void deleteDirectoryEmptyAndNot()
    {
        QFETCH(QString, entry);
        QFETCH(bool, removed);
        m_browser->client.setCurrentDirectory("/");
        scriptedPrompter().messageAnswers << MsgAnswer::Yes;
        m_ops->deleteDirectory(entry);

        const QString path = "/" + entry;
        QCOMPARE(QFileInfo::exists(m_server.pathOf(entry)), !removed);
        const QList<Msg> asked{{"DELETION CONFIRMATION", "Are you sure you want to delete the folder\r\n\r\n" + path + " ?"}};
        if (removed) {
            const QList<Msg> done{{"DELETION CONFIRMATION",
                                   "The Directory:\r\n\r\n[ " + path + " ]\r\n\r\nwas successfully Deleted."}};
            QCOMPARE(scriptedPrompter().messages(), asked + done);
            QCOMPARE(m_browser->listings, 1);
        } else {
            const QList<Msg> failed{{"FAILED TO DELETE", "Could not delete file\r\n\r\nA directory must be not contain any "
                                                         "files in order to delete...\r\nAre you sure this folder is empty?"}};
            QCOMPARE(scriptedPrompter().messages(), asked + failed);
            QCOMPARE(scriptedPrompter().calls.last().icon, MsgIcon::Exclamation);
            QCOMPARE(m_browser->listings, 0);
        }
        // The same two texts are expected in both rows, from different sources. After a removal
        // the "/" comes from listRemote(), and after a failure nothing is listed, so the command
        // has to put the directory back itself.
        QCOMPARE(m_browser->pathTexts, (QStringList{"PROCESSING REQUEST...", "/"}));
    }

    void deleteDirectoryDeclinedKeepsIt()
    {
        m_ops->deleteDirectory("empty.d/"); // the default answer is No
        QVERIFY(QFileInfo::exists(m_server.pathOf("empty.d")));
        // The question is the only call: declining brings no further message.
        QCOMPARE(scriptedPrompter().calls.size(), 1);
    }

    void createDirectoryInCurrentOne()
    {
        QVERIFY(m_browser->client.setCurrentDirectory("full"));
        scriptedPrompter().inputAnswers << QStringLiteral("made");
        m_ops->createDirectory();
        QVERIFY(QFileInfo(m_server.pathOf("full/made")).isDir());
        QCOMPARE(scriptedPrompter().calls.first().input.title, QStringLiteral("NEW FOLDER"));
        QCOMPARE(scriptedPrompter().calls.first().input.prompt, QStringLiteral("Enter a name for the New Directory"));
        QCOMPARE(scriptedPrompter().messages(), (QList<Msg>{{"CONFIRMATION", "New Directory [ made ] successfully created."}}));
        QVERIFY(m_browser->listed.contains("made/"));

        scriptedPrompter().clear();
        scriptedPrompter().inputAnswers << QStringLiteral("made");
        // The folder exists by now, so the same name is refused by the server.
        m_ops->createDirectory();
        QCOMPARE(scriptedPrompter().messages(), (QList<Msg>{{"DIRECTORY NOT MADE", "Could not create the Directory."}}));
        QCOMPARE(scriptedPrompter().calls.last().icon, MsgIcon::Exclamation);
        // The server's own refusal travels along as the box's detail text.
        QVERIFY2(scriptedPrompter().calls.last().detail.contains(QLatin1String("550")),
                 qPrintable(scriptedPrompter().calls.last().detail));

        scriptedPrompter().clear();
        m_ops->createDirectory(); // cancelled
        // Just the name input: a cancelled dialog leads to neither a confirmation nor an error.
        QCOMPARE(scriptedPrompter().calls.size(), 1);
    }

    // Three ways of having nothing to send: no document open, an open one without a path, and one
    // whose path has no file on disk. The last two get the same message.
    void currentPageUploadNeedsASavedFile()
    {
        m_ops->uploadCurrentDocument(false, QString());
        m_ops->uploadCurrentDocument(true, QString());
        m_ops->uploadCurrentDocument(true, m_local + "/never-saved.htm");
        QCOMPARE(scriptedPrompter().messages(),
                 (QList<Msg>{{"NO FILE OPEN", "No file is currently open."},
                             {"PRECAUTION", "The Current page SHOULD BE SAVED before uploading."},
                             {"PRECAUTION", "The Current page SHOULD BE SAVED before uploading."}}));
        QCOMPARE(scriptedPrompter().calls.first().icon, MsgIcon::Information);
        QCOMPARE(scriptedPrompter().calls.last().icon, MsgIcon::None);
    }

    void currentPageGoesUpAsTextIntoCurrentDirectory()
    {
        QVERIFY(m_browser->client.setCurrentDirectory("full"));
        m_browser->mode = TransferMode::Binary; // not consulted for the current page
        const QString page = m_local + "/site.html";
        writeLocal(page, "<b>saved</b>\r\n");
        m_server.writeFile("full/site.html", "old remote page\n");
        m_ops->uploadCurrentDocument(true, page);

        // The CRLF became LF although the mode was Binary, so the page was sent as text. The old
        // remote page is replaced without a question.
        QCOMPARE(m_server.readFile("full/site.html"), QByteArray("<b>saved</b>\n"));
        QCOMPARE(scriptedPrompter().messages(), (QList<Msg>{{"Pelmora", "Upload Complete"}}));
        QCOMPARE(m_browser->pathTexts.first(), QStringLiteral("Uploading....."));
        QCOMPARE(m_browser->listings, 1);
        QVERIFY(leftovers(m_server, "full").isEmpty());
    }

    void uploadBrokenOffKeepsOldRemoteFile()
    {
        FtpServerFixture::Options options;
        options.breakAfter = 64 * 1024;
        FtpServerFixture breaking(options);
        startServer(breaking);
        const QString page = m_local + "/big.htm";
        writeLocal(page, bigData());
        m_ops->uploadCurrentDocument(true, page);
        m_ops->uploadDropped(QStringList{page});
        // One box for each attempt. Each must carry a detail text, whether the upload came from
        // the current page or from a drop.
        QCOMPARE(scriptedPrompter().calls.size(), 2);
        for (const auto &call : scriptedPrompter().calls)
            QVERIFY2(!call.detail.isEmpty(), qPrintable(call.text));

        QCOMPARE(breaking.readFile("big.htm"), QByteArray());
        // readFile() gives an empty result here, which an empty file would give too, so absence is
        // checked separately.
        QVERIFY(!QFile::exists(breaking.pathOf("big.htm")));
        breaking.writeFile("page.htm", "the old page\n");
        const QString page2 = m_local + "/page.htm";
        writeLocal(page2, bigData());
        scriptedPrompter().clear();
        m_ops->uploadCurrentDocument(true, page2);
        // The old page stays whole because the upload goes to a temporary name and takes over the
        // real one only when complete. No temporary file may remain either.
        QCOMPARE(breaking.readFile("page.htm"), QByteArray("the old page\n"));
        QCOMPARE(scriptedPrompter().messages(), (QList<Msg>{{"UPLOAD FAILURE", "Unable to upload the current file."}}));
        QCOMPARE(scriptedPrompter().calls.last().icon, MsgIcon::Exclamation);
        // Why the transfer failed (the server's 426 or the reset of the connection), not
        // the silence of the clean-up that followed it.
        QVERIFY(!scriptedPrompter().calls.last().detail.isEmpty());
        QVERIFY(leftovers(breaking).isEmpty());
        QCOMPARE(m_browser->pathTexts.last(), QStringLiteral("/"));
    }

    // startServer() already serves page.htm, so the closing rename meets an existing name and is
    // refused. The upload must still end with the new content in place and no temporary file left.
    void renameRefusedOntoExistingNameStillReplaces()
    {
        FtpServerFixture::Options options;
        options.refuseRenameOnto = true;
        FtpServerFixture server(options);
        startServer(server);
        const QString page = m_local + "/page.htm";
        writeLocal(page, "new page\r\n");
        m_ops->uploadCurrentDocument(true, page);
        QCOMPARE(server.readFile("page.htm"), QByteArray("new page\n"));
        QCOMPARE(scriptedPrompter().messages(), (QList<Msg>{{"Pelmora", "Upload Complete"}}));
        QVERIFY(leftovers(server).isEmpty());
    }

    // With every rename refused, the upload can't take its final name. The old page must stay, and
    // the finished copy is kept under its temporary name, which the message has to give so that
    // the user can find it.
    void renameRefusedNamesTheFileLeftOnServer()
    {
        FtpServerFixture::Options options;
        options.refuseRename = true;
        FtpServerFixture server(options);
        startServer(server);
        const QString page = m_local + "/page.htm";
        writeLocal(page, "new page\r\n");
        m_ops->uploadDropped(QStringList{page});

        QCOMPARE(server.readFile("page.htm"), QByteArray("<p>one</p>\n<p>two</p>\n"));
        const QStringList left = leftovers(server);
        // Exactly one leftover is required before left.first() is used below.
        QCOMPARE(left.size(), 1);
        QCOMPARE(server.readFile(left.first()), QByteArray("new page\n"));
        QCOMPARE(scriptedPrompter().messages(),
                 (QList<Msg>{{"UPLOAD FAILURE", "Upload of " + page + " failed.\r\nThe uploaded copy was left on the "
                                                "server as /" + left.first() + "."}}));
    }

    void droppedFilesGoOneByOne()
    {
        const QString html = m_local + "/drop.html", gif = m_local + "/drop.gif";
        // The length counts the zero bytes in. The CRLF inside would shrink to LF in a text
        // transfer, so an exact match shows that the GIF went as bytes in the same batch as a text
        // file.
        const QByteArray gifBytes("GIF89a\x01\x00\x01\x00\r\n\x00\x3b", 14);
        writeLocal(html, "<i>x</i>\r\n");
        writeLocal(gif, gifBytes);
        m_ops->uploadDropped(QStringList{html, gif});

        QCOMPARE(m_server.readFile("drop.html"), QByteArray("<i>x</i>\n"));
        QCOMPARE(m_server.readFile("drop.gif"), gifBytes);
        // A batch that succeeds ends in one common message, whereas a single dropped file is
        // reported by its path.
        QCOMPARE(scriptedPrompter().messages(), (QList<Msg>{{"Pelmora", "Uploading Completed."}}));
        QCOMPARE(m_browser->pathTexts.mid(0, 2), (QStringList{"Uploading.....", "PROCESSING REQUEST..."}));
        // The list is read once for the whole batch, not once for each file.
        QCOMPARE(m_browser->listings, 1);
        QVERIFY(m_browser->listed.contains("drop.gif"));
    }

    void droppedPipeFailsWithoutBlocking()
    {
        const QString fifo = m_local + "/pipe.htm", html = m_local + "/after.htm";
        // Opening a FIFO for reading normally waits for a writer. None ever comes here, so an
        // ordinary open would hang the test.
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        writeLocal(html, "after\n");
        m_ops->uploadDropped(QStringList{fifo, html});
        QCOMPARE(scriptedPrompter().messages(), (QList<Msg>{{"UPLOAD FAILURE", "Upload of " + fifo + " failed."}}));
        QCOMPARE(m_server.readFile("after.htm"), QByteArray("after\n"));
        QVERIFY(!m_browser->listed.contains("pipe.htm"));
    }

    void refusedDroppedFileIsReportedAndOthersStillGo()
    {
        const QString missing = m_local + "/missing.htm", html = m_local + "/fine.htm";
        writeLocal(html, "fine\n");
        // The failing file comes first, to show that the batch carries on after it. The failure is
        // then the only message, with no completion box.
        m_ops->uploadDropped(QStringList{missing, html});
        QCOMPARE(m_server.readFile("fine.htm"), QByteArray("fine\n"));
        QCOMPARE(scriptedPrompter().messages(), (QList<Msg>{{"UPLOAD FAILURE", "Upload of " + missing + " failed."}}));
        QCOMPARE(m_browser->listings, 1);

        scriptedPrompter().clear();
        // No value at all stands for a drop that held no file list, which differs from a list with
        // files that can't be read.
        m_ops->uploadDropped(std::nullopt);
        QCOMPARE(scriptedPrompter().messages(), (QList<Msg>{{"Pelmora Note:", "Unknown Object"}}));
        QCOMPARE(scriptedPrompter().calls.last().icon, MsgIcon::Information);
    }
};

// The moc include has to follow the class, because Q_OBJECT is used in a source file and the
// generated code needs the full class definition.
PELMORA_CORE_TEST_MAIN(RemoteFileOpsTest)
#include "tst_remote_file_ops.moc"
