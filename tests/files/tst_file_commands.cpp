/*
 * Drives file commands (New, Open, Save, Save As, the download name dialog) through a real program
 * window and checks the bytes on disk, the page's path, caption and modified flag, and the exact
 * boxes shown. A scripted prompter stands in for the user: a test queues file and message answers,
 * runs a command, then reads the recorded calls. Qt Test runs init() and cleanup() around each
 * test and each data row, so window and temporary folder are new each time, while the prompter and
 * the settings are shared and have to be reset. Answers must be queued before the command that
 * uses them, and a file dialog with no answer queued counts as cancelled.
 */
#include "core/common/Services.h"
#include "core/common/Helpers.h"
#include "shell/PageEditor.h"
#include "shell/PageWindow.h"
#include "app/ProgramWindow.h"
#include "core/files/FileDialogRules.h"
#include "shell/PageFiles.h"
#include "shell/Workspace.h"
#include "core/files/EditorSettings.h"
#include "files/FileCommands.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

// Lets MsgAnswer travel through QVariant, which QTest::addColumn and QFETCH need. It has to stand
// at global scope and before the tables that use the type; QList<MsgAnswer>, used as a column
// further down, is then covered by Qt as well.
Q_DECLARE_METATYPE(MsgAnswer)

namespace {

using Msg = QPair<QString, QString>;

// The exact file a new, unedited page is saved as: CR LF after each line, the last one included,
// and four empty lines inside BODY. Tests compare it byte for byte, so a change to the page
// template must be made here too.
const QByteArray kSkeletonBytes =
    "<HTML>\r\n<HEAD>\r\n<TITLE> * UNTITLED PAGE * </TITLE>\r\n<META NAME=\"generator\" CONTENT=\"Pelmora\">\r\n"
    "</HEAD>\r\n<BODY>\r\n\r\n\r\n\r\n\r\n</BODY>\r\n</HTML>\r\n";

} // namespace

// Qt Test finds the tests by their private slots. A slot named like a test plus _data fills the
// table for that test, which then runs once for each row. The helpers above the slots are not
// tests, so they must stay outside that section.
class FileCommandsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramWindow> main;
    // Removes its folder from disk when destroyed. Members are destroyed in reverse order of
    // declaration, which would delete the folder before the window, so cleanup() resets both by
    // hand in the other order.
    std::unique_ptr<QTemporaryDir> dir;

    FileCommands &files() { return *main->fileCommands(); }
    ScriptedPrompter &sp() { return scriptedPrompter(); }
    // Only joins the name to the test's folder. Nothing is created, and the file need not exist.
    QString path(const char *name) const { return dir->filePath(QString::fromLatin1(name)); }

    // Opens a file the way a user does, by answering the Open dialog. It returns whichever page is
    // active afterwards, so when an open is refused while another page is showing, the result is
    // that other page and not null. Tests of refusals check the messages and the page count
    // instead.
    PageWindow *openThroughDialog(const QString &file)
    {
        sp().fileAnswers.append(file);
        files().showFileDialog(true);
        return main->workspace().activePage();
    }

    // Searches backwards because message boxes may have been recorded after the dialog. The
    // pointer leads into the prompter's own list: read it before the next command adds a call or
    // clear() empties the list. Null means no file dialog was shown.
    const ScriptedPrompter::Call *lastFileDialog() const
    {
        for (qsizetype i = scriptedPrompter().calls.size() - 1; i >= 0; --i)
            if (scriptedPrompter().calls.at(i).kind == ScriptedPrompter::Call::File)
                return &scriptedPrompter().calls.at(i);
        return nullptr;
    }

private slots:
    void init()
    {
        // The prompter outlives a test, so answers left unused or calls recorded by the previous
        // test would otherwise be counted in this one.
        sp().clear();
        // The window is built from these same settings. Without this, a default_Open set by one
        // test would change the captions and filters another test expects.
        testServices().settings.remove(QStringLiteral("Files"), QString());
        testServices().settings.remove(QStringLiteral("Save As"), QString());
        dir = std::make_unique<QTemporaryDir>();
        main = std::make_unique<ProgramWindow>(testServices());
        // Set before any page exists, since a new page takes its path from this folder. The folder
        // is created as well because some tests write files straight into it.
        main->workspace().setTempPath(testRootFolder() + QStringLiteral("/temp/"));
        QDir().mkpath(main->workspace().tempPath());
        main->show();
    }
    void cleanup()
    {
        // The window goes first, so that no page is still open on a file when the folder is
        // deleted.
        main.reset();
        dir.reset();
    }

    void savingNewPageAsksForNameAndWritesSkeleton()
    {
        // This one setting drives several checks below: the caption ends in .htm, the dialog
        // starts on the HTML filter and the default suffix is htm. It must be set before
        // newDocument().
        testServices().settings.setValue(QStringLiteral("Files"), QStringLiteral("default_Open"), QStringLiteral(".htm"));
        PageWindow *page = files().newDocument();
        QCOMPARE(page->windowTitle(), QStringLiteral("Untitled1.htm"));
        QCOMPARE(page->filePath(), main->workspace().tempPath() + QStringLiteral("Untitled1.htm"));
        QCOMPARE(main->lineLabel()->text(), QStringLiteral("Current Line No: 1"));
        QVERIFY(!page->modified());

        const QString target = path("index.htm");
        // The blanks around the path are deliberate: the file must end up at the trimmed name,
        // which the checks on target below confirm.
        sp().fileAnswers.append(QStringLiteral("  ") + target + QStringLiteral(" "));
        files().saveCurrentDocument();
        const auto *dialog = lastFileDialog();
        QVERIFY(dialog);
        QVERIFY(dialog->file.forSave);
        QCOMPARE(dialog->title, QStringLiteral("Save File As..."));
        QCOMPARE(dialog->file.fileName, QStringLiteral("Untitled1.htm"));
        // Filters are counted from one: .htm gives 1, the first entry in the list below, and .asp
        // gives 3 in openDialogAndItsRefusals().
        QCOMPARE(dialog->file.firstFilter, 1);
        QCOMPARE(dialog->file.defaultSuffix, QStringLiteral("htm"));
        // Not "/", where a user cannot write: no save yet and no Documents folder, so home.
        QCOMPARE(dialog->file.folder, QDir::homePath() + QLatin1Char('/'));
        QVERIFY(dialog->file.confirmOverwrite);
        const QList<FileFilter> filters = {
            {QStringLiteral("HTML Files"), QStringLiteral("*.htm;*.html;*.shtml")},
            {QStringLiteral("Text Files"), QStringLiteral("*.txt")},
            {QStringLiteral("ASP Files"), QStringLiteral("*.asp")},
            {QStringLiteral("All Files"), QStringLiteral("*.*")},
        };
        QCOMPARE(dialog->file.filters, filters);

        QCOMPARE(readFileBytes(target), kSkeletonBytes);
        QCOMPARE(page->filePath(), target);
        QCOMPARE(page->windowTitle(), QStringLiteral("index.htm"));
        QCOMPARE(main->statusLabel()->text(), QStringLiteral("Saved :  ") + target);
        QVERIFY(!page->modified());
        QVERIFY(sp().messages().isEmpty());

        // Saved once, Save writes in place without a dialog and the file does not grow.
        page->editor()->setSelStart(0);
        page->editor()->setSelText(QStringLiteral("x"));
        // Selects the x just typed so that the next line deletes it. The text is back to what was
        // saved, yet the page still counts as modified, so the Save that follows really has
        // something to write.
        page->editor()->select(0, 1);
        page->editor()->setSelText(QString());
        QVERIFY(page->modified());
        files().saveCurrentDocument();
        // Still the one call from the first save: the second save showed neither a dialog nor a
        // message.
        QCOMPARE(sp().calls.size(), 1);
        QCOMPARE(readFileBytes(target), kSkeletonBytes);
    }

    // For a user who cannot write "/", a new page's Save As starts where that user can write.
    void newPageSaveAsStartsWhereAnUnprivilegedUserCanWrite()
    {
        if (::geteuid() != 0)
            QSKIP("needs root to run the check as another user");
        QTemporaryDir root(QStringLiteral("/tmp/pelmora-nobody-XXXXXX"));
        QVERIFY(root.isValid());
        // QTemporaryDir creates its folder for the owner alone. Without this, nobody could not
        // reach the helper or the home folder inside it.
        QVERIFY(::chmod(QFile::encodeName(root.path()).constData(), 0755) == 0);
        const QString helper = root.filePath(QStringLiteral("helper"));
        // Copied because the build folder may lie somewhere the other user cannot enter.
        QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/save_folder_helper"), helper));
        QVERIFY(::chmod(QFile::encodeName(helper).constData(), 0755) == 0);
        const QString home = root.filePath(QStringLiteral("home"));
        QVERIFY(QDir().mkpath(home));
        // The home folder was just made by root. It has to belong to nobody, or it would not be a
        // place that user can write.
        QCOMPARE(QProcess::execute(QStringLiteral("chown"), {QStringLiteral("nobody:nogroup"), home}), 0);
        QProcess check;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // These variables take precedence over HOME for the folders they name, so values inherited
        // from root would lead the helper back to folders that are not its own.
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("HOME"), home);
        check.setProcessEnvironment(env);
        // setpriv changes user and group and then runs the helper. Root's supplementary groups are
        // dropped too, because they would otherwise still grant access that nobody does not have.
        check.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                                                QStringLiteral("--clear-groups"), helper});
        QVERIFY(check.waitForFinished(30000));
        const QString folder = QString::fromLocal8Bit(check.readAllStandardOutput()).trimmed();
        // On failure the message shows both what the helper printed and its error output, the only
        // trace of what went wrong in the other process.
        QVERIFY2(check.exitCode() == 0, qPrintable(folder + QLatin1Char(' ') + check.readAllStandardError()));
        // The new home holds no Documents folder, so the answer is the home folder itself, with a
        // slash at the end.
        QCOMPARE(folder, home + QLatin1Char('/'));
    }

    // A new page, or one whose folder is gone, starts Save As where the last save went.
    void saveAsStartsInTheLastFolderSavedTo()
    {
        const QString docs = QDir::homePath() + QStringLiteral("/Documents");
        QVERIFY(QDir().mkpath(docs));
        files().newDocument();
        // No answer is queued, so the dialog is cancelled. It is opened only to record the folder
        // it starts in; the same trick is used in the steps below.
        files().showFileDialog(false);
        QCOMPARE(lastFileDialog()->file.folder, docs + QLatin1Char('/'));

        QVERIFY(QDir().mkpath(path("site")));
        sp().fileAnswers.append(path("site/first.htm"));
        files().saveCurrentDocument();
        QVERIFY(QFile::exists(path("site/first.htm")));
        files().newDocument();
        files().showFileDialog(false);
        // This page has never been saved, so the folder comes from the save of first.htm by
        // another page.
        QCOMPARE(lastFileDialog()->file.folder, path("site") + QLatin1Char('/'));

        // The page's own folder first, while it is there.
        QVERIFY(QDir().mkpath(path("other")));
        sp().fileAnswers.append(path("other/second.htm"));
        files().saveCurrentDocument();
        QVERIFY(QFile::exists(path("other/second.htm")));
        PageWindow *page = main->workspace().activePage();
        // rmdir removes only an empty folder, hence the file first. The page itself lives in
        // "other", so losing "site" must not change where its dialog starts.
        QVERIFY(QFile::remove(path("site/first.htm")) && QDir().rmdir(path("site")));
        files().showFileDialog(false, page);
        QCOMPARE(lastFileDialog()->file.folder, path("other") + QLatin1Char('/'));
        QVERIFY(QFile::remove(path("other/second.htm")) && QDir().rmdir(path("other")));
        // "other" was both the page's own folder and the last one saved to. With it gone neither
        // can be used, and the dialog falls back to Documents, which exists in this test.
        files().showFileDialog(false, page);
        QCOMPARE(lastFileDialog()->file.folder, docs + QLatin1Char('/'));
        QDir(docs).removeRecursively();
    }

    // One file, two pages: a link and its target, or two spellings of one path, are one file.
    void saveAsOntoAFileOpenInAnotherPageAsks_data()
    {
        QTest::addColumn<QString>("spelling");
        QTest::addColumn<MsgAnswer>("answer");
        QTest::newRow("same path, No") << "page.htm" << MsgAnswer::No;
        QTest::newRow("symbolic link, No") << "link.htm" << MsgAnswer::No;
        // The path is resolved by stepping into sub and out again, so the test has to create sub
        // for this spelling to reach page.htm.
        QTest::newRow("dot and double slash, No") << "sub/..//page.htm" << MsgAnswer::No;
        QTest::newRow("same path, Yes") << "page.htm" << MsgAnswer::Yes;
    }
    void saveAsOntoAFileOpenInAnotherPageAsks()
    {
        QFETCH(QString, spelling);
        QFETCH(MsgAnswer, answer);
        const QString file = path("page.htm");
        QVERIFY(writeFileBytes(file, "first page\r\n"));
        QVERIFY(QDir().mkpath(path("sub")));
        QVERIFY(QFile::link(file, path("link.htm")));
        QVERIFY(openThroughDialog(file));
        PageWindow *second = files().newDocument();
        const QString before = second->filePath();
        // Forgets the Open dialog above, so that the message list holds only what Save As asks.
        sp().clear();
        sp().fileAnswers.append(dir->filePath(spelling));
        sp().messageAnswers = {answer};
        files().showFileDialog(false, second);
        // The question names the file as the user spelled it: for the link row it says link.htm,
        // although the page that is open holds page.htm.
        QCOMPARE(sp().messages(), (QList<Msg>{{QStringLiteral("Save File As..."),
                                               QStringLiteral("%1 is open in another page.\nDo you want to replace it?")
                                                   .arg(fileNameOf(spelling))}}));
        QCOMPARE(sp().calls.last().buttons, MsgButtons::YesNo);
        if (answer == MsgAnswer::No) {
            QCOMPARE(readFileBytes(file), QByteArray("first page\r\n"));
            // After No the second page keeps its untitled path. Had it taken the new one, two
            // pages would hold the same file.
            QCOMPARE(second->filePath(), before);
        } else {
            // The second page was never edited, so what replaces the first page's text is the
            // plain skeleton.
            QCOMPARE(readFileBytes(file), kSkeletonBytes);
        }
        // Open through another spelling finds the page that holds the file.
        sp().clear();
        files().openPath(path("link.htm"));
        QCOMPARE(sp().messageTexts(), QStringList{QStringLiteral("That file is already open.")});
    }

    // Text that arrives through the accessibility interface (a screen reader, an input tool)
    // keeps its CR LF and lone CR in the engine: each is still saved as one break of the file's kind.
    void breaksInsertedFromOutsideAreSavedOnce_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("saved");
        QTest::newRow("crlf file") << QByteArray("end\r\n") << QByteArray("one\r\ntwo\r\nthree\r\nend\r\n");
        QTest::newRow("lf file") << QByteArray("end\n") << QByteArray("one\ntwo\nthree\nend\n");
    }
    // Each row opens a file with one kind of break, inserts text with foreign breaks in front of
    // "end" and looks at the saved bytes.
    void breaksInsertedFromOutsideAreSavedOnce()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, saved);
        const QString target = path("outside.htm");
        QVERIFY(writeFileBytes(target, file));
        PageWindow *page = openThroughDialog(target);
        QVERIFY(page);
        // Reaches the editor the way an outside tool does, past the page's own setSelText(). That
        // is the point of the test: text arriving here has not been through the page's own insert
        // calls.
        QAccessibleInterface *acc = QAccessible::queryAccessibleInterface(page->editor()->widget());
        QVERIFY(acc);
        QAccessibleEditableTextInterface *edit = acc->editableTextInterface();
        if (!edit)
            QSKIP("the text control offers no editable text interface here");
        // Three breaks of two kinds: CR LF, a lone CR, CR LF. In the LF file the result is one,
        // two, three, end on four lines; if a CR LF were taken as two breaks, an empty line would
        // appear after "one" and after "three".
        edit->insertText(0, QStringLiteral("one\r\ntwo\rthree\r\n"));
        QVERIFY(page->modified());
        files().saveCurrentDocument();
        QCOMPARE(readFileBytes(target), saved);
    }

    void untitledNumbersNeverComeBack()
    {
        PageWindow *first = files().newDocument();
        // No suffix here, because init() removed default_Open. The second page below gets one from
        // the setting.
        QCOMPARE(first->windowTitle(), QStringLiteral("Untitled1"));
        first->close();
        // Waits in the event loop until the page has left the list, since closing may finish only
        // after control returns there. The next page is then created with no page open, which
        // shows that the number comes from a running count and not from the pages present.
        QTRY_VERIFY(main->workspace().pages().isEmpty());
        testServices().settings.setValue(QStringLiteral("Files"), QStringLiteral("default_Open"), QStringLiteral(".txt"));
        QCOMPARE(files().newDocument()->windowTitle(), QStringLiteral("Untitled2.txt"));
        QCOMPARE(main->workspace().untitledCount(), 2);
    }

    void neverSavedPageAsksEvenWhenItsTempFileAppears()
    {
        PageWindow *page = files().newDocument();
        // A new page already has a path in the temp folder. A file turning up there must not make
        // the page count as saved, or Save would write over it without asking for a name.
        QVERIFY(writeFileBytes(page->filePath(), "preview copy"));
        files().saveCurrentDocument();
        QVERIFY(lastFileDialog());
        // The dialog had no answer and was cancelled, so the file in the temp folder must be
        // untouched.
        QCOMPARE(readFileBytes(page->filePath()), QByteArray("preview copy"));

        // A file opened from the temp folder saves where it is.
        const QString viewSource = main->workspace().tempPath() + QStringLiteral("source.htm");
        QVERIFY(writeFileBytes(viewSource, "a\n"));
        sp().clear();
        PageWindow *opened = openThroughDialog(viewSource);
        QCOMPARE(opened->filePath(), viewSource);
        opened->editor()->setSelStart(0);
        opened->editor()->setSelText(QStringLiteral("b"));
        files().saveCurrentDocument();
        QCOMPARE(sp().calls.size(), 1); // the Open dialog only
        QCOMPARE(readFileBytes(viewSource), QByteArray("ba\n"));
    }

    // The page remembers how its file was written; edits keep that encoding and break.
    void openedPageKeepsItsFormat_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("edited");
        // A lone E9 is not valid UTF-8, so the file is read as Windows-1252, where E9 is an
        // accented e and 80 the euro sign. Both must come back as single bytes.
        QTest::newRow("cp1252 crlf") << QByteArray("caf\xE9\r\n\x80\r\n") << QByteArray("!caf\xE9\r\n\x80\r\n");
        // The byte order mark is not part of the text: a "!" typed at position 0 lands after the
        // three mark bytes, and the mark is written again in front.
        QTest::newRow("utf8 bom lf") << QByteArray("\xEF\xBB\xBF\xC3\xA9\n") << QByteArray("\xEF\xBB\xBF!\xC3\xA9\n");
        QTest::newRow("no final break") << QByteArray("a\r\nb") << QByteArray("!a\r\nb");
        // An empty file gains exactly the one character typed; no final break is added.
        QTest::newRow("empty") << QByteArray() << QByteArray("!");
        // The lengths are given because a QByteArray made from a plain literal ends at the first
        // NUL, which would cut this row down to "a".
        QTest::newRow("nul character") << QByteArray("a\0b\r\n", 5) << QByteArray("!a\0b\r\n", 6);
        // Without an edit the three different breaks are written back as they were. Once the page
        // is edited, each of them becomes LF, so the second expected value differs from the first
        // in more than the "!".
        QTest::newRow("mixed breaks") << QByteArray("a\nb\r\nc\r") << QByteArray("!a\nb\nc\n");
    }
    void openedPageKeepsItsFormat()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, edited);
        const QString file = path("page.htm");
        QVERIFY(writeFileBytes(file, bytes));
        PageWindow *page = openThroughDialog(file);
        QVERIFY(page);
        QVERIFY(!page->modified());
        QCOMPARE(page->windowTitle(), QStringLiteral("page.htm"));
        // Save with nothing changed comes first: the file must stay the same byte for byte. Only
        // then does the edit below test the rewritten form.
        files().saveCurrentDocument();
        QCOMPARE(readFileBytes(file), bytes);
        page->editor()->setSelStart(0);
        page->editor()->setSelText(QStringLiteral("!"));
        QVERIFY(page->modified());
        files().saveCurrentDocument();
        QCOMPARE(readFileBytes(file), edited);
        QVERIFY(!page->modified());
        QCOMPARE(sp().messages(), QList<Msg>());
    }

    // A page is read into the editor piece by piece; one that turns out to be Windows-1252 or
    // to mix its breaks only after the first pieces (16 MiB each) is read again as a whole, the
    // pieces already taken gone, and saved unchanged as it was.
    void largePageTurningOutOtherwiseLate_data()
    {
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<QByteArray>("shown");
        // "shown" is how the tail looks in the editor as UTF-8 with LF breaks: the single byte E9
        // becomes C3 A9 and CR LF becomes LF.
        QTest::newRow("windows-1252") << QByteArray("caf\xE9\r\n") << QByteArray("caf\xC3\xA9\n");
        // All lines before the tail end in CR LF, so this one LF at the very end is what makes the
        // breaks mixed.
        QTest::newRow("mixed breaks") << QByteArray("caf\xC3\xA9\n") << QByteArray("caf\xC3\xA9\n");
    }
    void largePageTurningOutOtherwiseLate()
    {
        QFETCH(QByteArray, tail);
        QFETCH(QByteArray, shown);
        const QByteArray line("<p class=\"body\">lorem ipsum dolor sit amet</p>\r\n");
        QByteArray bytes;
        bytes.reserve(18 << 20);
        // Builds just over 17 MiB, so the tail comes after the first 16 MiB piece has already gone
        // into the editor.
        while (bytes.size() < (17 << 20))
            bytes += line;
        bytes += tail;
        const QString file = path("large.htm");
        QVERIFY(writeFileBytes(file, bytes));
        PageWindow *page = openThroughDialog(file);
        QVERIFY(page);
        const QByteArray text = page->editor()->utf8Text();
        // Counts the breaks of the body alone, since the tail is measured separately through
        // "shown". Each CR LF loses one byte in the editor, so the text is body minus lines plus
        // shown. A first piece left in place before the second reading would make it about 16 MiB
        // too long.
        const qsizetype lines = bytes.count("\r\n") - tail.count("\r\n");
        QCOMPARE(text.size(), bytes.size() - tail.size() - lines + shown.size());
        QVERIFY(text.startsWith("<p class=\"body\">lorem ipsum dolor sit amet</p>\n<p"));
        QVERIFY(text.endsWith("</p>\n" + shown));
        files().saveCurrentDocument();
        QVERIFY(readFileBytes(file) == bytes);
        QCOMPARE(sp().messages(), QList<Msg>());
    }

    // A stray byte made the file Windows-1252; a character it lacks must not turn the
    // UTF-8 already in it into double-encoded text behind the user's back.
    void cp1252PageGainingForeignCharacterKeepsItsEncoding_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("old");
        QTest::addColumn<QList<MsgAnswer>>("answers");
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<bool>("modified");
        // C3 A9 is an accented e in UTF-8, but the stray 81 is not valid there, so the whole file
        // is read as Windows-1252 and C3 A9 counts as two characters.
        const QByteArray old("caf\xC3\xA9 \x81\r\n");
        // The character typed is U+1F600. In ordinary HTML text it can be written as the reference
        // &#x1F600;, which is plain ASCII, so the old bytes stay as they are and no question is
        // needed.
        QTest::newRow("html page: references") << "page.htm" << old << QList<MsgAnswer>{}
                                               << QByteArray("caf\xC3\xA9 \x81&#x1F600;\r\n") << false;
        QTest::newRow("text page, No: nothing written") << "notes.txt" << old << QList<MsgAnswer>{MsgAnswer::No} << old
                                                        << true;
        // Here the old text really is converted: C3 becomes C3 83, A9 becomes C2 A9 and 81 becomes
        // C2 81. That is the double encoding the test is about, and it may happen only after a
        // Yes.
        QTest::newRow("text page, Yes: UTF-8") << "notes.txt" << old << QList<MsgAnswer>{MsgAnswer::Yes}
                                               << QByteArray("caf\xC3\x83\xC2\xA9 \xC2\x81\xF0\x9F\x98\x80\r\n") << false;
        // A reference would change a script's string or a comment's text: the page asks.
        const QByteArray script("<script>s='\x81 \r\n");
        QTest::newRow("html script, No: nothing written") << "page.htm" << script << QList<MsgAnswer>{MsgAnswer::No}
                                                          << script << true;
        QTest::newRow("html script, Yes: UTF-8") << "page.htm" << script << QList<MsgAnswer>{MsgAnswer::Yes}
                                                 << QByteArray("<script>s='\xC2\x81 \xF0\x9F\x98\x80\r\n") << false;
        const QByteArray comment("<!-- \x81 \r\n");
        QTest::newRow("html comment, No: nothing written") << "page.htm" << comment << QList<MsgAnswer>{MsgAnswer::No}
                                                           << comment << true;
    }
    void cp1252PageGainingForeignCharacterKeepsItsEncoding()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, old);
        QFETCH(QList<MsgAnswer>, answers);
        QFETCH(QByteArray, written);
        QFETCH(bool, modified);
        const QString file = dir->filePath(name);
        QVERIFY(writeFileBytes(file, old));
        PageWindow *page = openThroughDialog(file);
        QVERIFY(page);
        // The final break counts as one character in the editor, so this puts the caret just
        // before it. The first text has eight characters, break included, and the insertion goes
        // in at 7.
        page->editor()->setSelStart(page->editor()->textLength() - 1);
        page->editor()->setSelText(QString::fromUtf8("\xF0\x9F\x98\x80"));
        sp().messageAnswers = answers;
        files().saveCurrentDocument();
        QCOMPARE(readFileBytes(file), written);
        // After No the file keeps its old bytes and the page stays modified, so the user's edit is
        // still there to be saved another way.
        QCOMPARE(page->modified(), modified);
        // An empty answer list marks the rows where no question may appear at all.
        if (answers.isEmpty()) {
            QCOMPARE(sp().messages(), QList<Msg>());
        } else {
            QCOMPARE(sp().messages(),
                     (QList<Msg>{{QStringLiteral("Pelmora"),
                                  name + QStringLiteral(" holds characters that Windows-1252 cannot store.\n"
                                                        "Do you want to save it as UTF-8?")}}));
            QCOMPARE(sp().calls.last().buttons, MsgButtons::YesNo);
        }
    }

    // Save asks before it replaces what another program wrote since the page read the file.
    void saveAsksBeforeOverwritingAnotherProgramsChange_data()
    {
        QTest::addColumn<QByteArray>("theirs");
        QTest::addColumn<bool>("replaceFile");
        QTest::addColumn<MsgAnswer>("answer");
        QTest::newRow("rewritten, No") << QByteArray("theirs\r\n") << false << MsgAnswer::No;
        // The same bytes as the page read, so neither size nor content gives the change away; only
        // the file's time does.
        QTest::newRow("same size, No") << QByteArray("mine\r\n") << false << MsgAnswer::No;
        // The content is the same here too, but the rename puts a different file under the old
        // name.
        QTest::newRow("replaced by rename, No") << QByteArray("mine\r\n") << true << MsgAnswer::No;
        QTest::newRow("rewritten, Yes") << QByteArray("theirs\r\n") << false << MsgAnswer::Yes;
    }
    void saveAsksBeforeOverwritingAnotherProgramsChange()
    {
        QFETCH(QByteArray, theirs);
        QFETCH(bool, replaceFile);
        QFETCH(MsgAnswer, answer);
        const QString file = path("page.htm");
        QVERIFY(writeFileBytes(file, "mine\r\n"));
        PageWindow *page = openThroughDialog(file);
        QVERIFY(page);
        // Another program's save, a moment later (the clock's step may be coarse).
        QTest::qWait(20);
        if (replaceFile) {
            QVERIFY(writeFileBytes(file + QStringLiteral(".new"), theirs));
            // rename() replaces the target in one step, as programs do that save through a
            // temporary file.
            QVERIFY(::rename(QFile::encodeName(file + QStringLiteral(".new")).constData(),
                             QFile::encodeName(file).constData()) == 0);
        } else {
            QFile f(file);
            // ReadWrite does not cut the file, so this rewrites it in place and the name keeps
            // leading to the same file. resize() then sets the length to that of the new text.
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.write(theirs);
            f.resize(theirs.size());
            f.close();
            // A same-size rewrite within the clock's step still shows in the time.
            const QDateTime later = QDateTime::currentDateTime().addSecs(5);
            // Opened again after the write is finished, because writing updates the time and would
            // undo a value set earlier.
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(later, QFileDevice::FileModificationTime));
            f.close();
        }
        page->editor()->setSelStart(0);
        page->editor()->setSelText(QStringLiteral("!"));
        sp().messageAnswers = {answer};
        files().saveCurrentDocument();
        QCOMPARE(sp().messages(), (QList<Msg>{{QStringLiteral("Pelmora"),
                                               QStringLiteral("page.htm has been changed by another program.\n"
                                                              "Do you want to overwrite it?")}}));
        QCOMPARE(sp().calls.last().buttons, MsgButtons::YesNo);
        if (answer == MsgAnswer::No) {
            QCOMPARE(readFileBytes(file), theirs);
            // The refused save keeps the edit pending, and their version stays on disk.
            QVERIFY(page->modified());
        } else {
            QCOMPARE(readFileBytes(file), QByteArray("!mine\r\n"));
            QVERIFY(!page->modified());
            // Saved: the next Save has nothing to ask.
            page->editor()->setSelText(QStringLiteral("?"));
            sp().clear();
            files().saveCurrentDocument();
            QCOMPARE(sp().messages(), QList<Msg>());
        }
    }

    void openDialogAndItsRefusals()
    {
        // The Open dialog takes its first filter from this setting, 3 being ASP Files, and not
        // from the type of the file chosen.
        testServices().settings.setValue(QStringLiteral("Files"), QStringLiteral("default_Open"), QStringLiteral(".asp"));
        const QString file = path("Site.htm");
        QVERIFY(writeFileBytes(file, "x"));
        QVERIFY(openThroughDialog(file));
        const auto *dialog = lastFileDialog();
        QCOMPARE(dialog->title, QStringLiteral("Open File..."));
        QVERIFY(!dialog->file.forSave);
        QCOMPARE(dialog->file.firstFilter, 3);
        QCOMPARE(dialog->file.fileName, QString());

        sp().clear();
        // Three refusals in a row: the file already open, a name that does not exist, and a
        // folder. The folder gets the same message as the missing file.
        openThroughDialog(file);
        openThroughDialog(path("missing.htm"));
        openThroughDialog(dir->path());
        const QList<Msg> expected = {
            {QStringLiteral("Pelmora"), QStringLiteral("That file is already open.")},
            {QStringLiteral("Pelmora"), QStringLiteral("That file has been moved or deleted.")},
            {QStringLiteral("Pelmora"), QStringLiteral("That file has been moved or deleted.")},
        };
        QCOMPARE(sp().messages(), expected);
        for (const auto &c : sp().calls)
            if (c.kind == ScriptedPrompter::Call::Message)
                QCOMPARE(int(c.icon), int(MsgIcon::Exclamation));
        // The Open dialog starts in the active page's folder.
        QCOMPARE(lastFileDialog()->file.folder, dir->path() + QLatin1Char('/'));
        QCOMPARE(main->workspace().pages().size(), 1);

        // A link to the open file is that file; another letter case is another file.
        QFile::link(file, path("site-link.htm"));
        sp().clear();
        openThroughDialog(path("site-link.htm"));
        QCOMPARE(sp().messageTexts(), QStringList{QStringLiteral("That file is already open.")});
        QCOMPARE(main->workspace().pages().size(), 1);
        // Site.htm and site.htm are two files on a case-sensitive file system, which this check
        // depends on. The page count of 2 proves that a second page was opened, as the helper
        // alone would also return the first one.
        QVERIFY(writeFileBytes(path("site.htm"), "y"));
        sp().clear();
        QVERIFY(openThroughDialog(path("site.htm")));
        QCOMPARE(main->workspace().pages().size(), 2);
        QVERIFY(sp().messages().isEmpty());
    }

    void unreadableFileLeavesNoPage()
    {
        const int before = int(main->workspace().pages().size());
        // Readable to the test of existence, but reading it fails.
        const QString broken = QStringLiteral("/proc/self/mem");
        openThroughDialog(broken);
        QCOMPARE(sp().messages(),
                 QList<Msg>{qMakePair(QStringLiteral("Pelmora Note:"), QStringLiteral("Error While Processing the File."))});
        // The page made for the file may go away only once the event loop runs, so the count is
        // polled.
        QTRY_COMPARE(int(main->workspace().pages().size()), before);
        // The path must be released with the page; otherwise a later attempt would be told that
        // the file is already open.
        QVERIFY(!main->workspace().isFileOpen(broken));
    }

    void saveAsFailuresAndCancel()
    {
        const QString file = path("keep.htm");
        QVERIFY(writeFileBytes(file, "old\r\n"));
        PageWindow *page = openThroughDialog(file);
        // The edit makes the page modified, so the checks below can tell whether a failed or
        // cancelled save wrongly cleared the flag.
        page->editor()->setSelText(QStringLiteral("new "));
        sp().clear();

        // Cancelled: nothing changes.
        files().showFileDialog(false);
        QCOMPARE(page->filePath(), file);
        QCOMPARE(page->windowTitle(), QStringLiteral("keep.htm"));
        QVERIFY(page->modified());

        // A blank name is refused; the page has lost its path and Save asks for a name.
        sp().fileAnswers.append(QStringLiteral("   "));
        files().showFileDialog(false);
        QCOMPARE(sp().messages(), QList<Msg>{qMakePair(QStringLiteral("Pelmora"),
                                                       QStringLiteral("You must enter a filename for a valid file to save."))});
        QCOMPARE(page->filePath(), QString());
        QVERIFY(page->neverSaved());
        QCOMPARE(readFileBytes(file), QByteArray("old\r\n"));

        // A folder that does not exist: both messages, the path taken, the caption and the old file kept.
        sp().clear();
        const QString nowhere = path("gone/keep.htm");
        sp().fileAnswers.append(nowhere);
        files().showFileDialog(false);
        // Two boxes for one failure: PageFiles::write() shows the first itself, as
        // aFailedWriteShowsItsReasonAsDetail() checks on its own, and the save command adds the
        // second.
        const QList<Msg> expected = {
            {QStringLiteral("Pelmora"), QStringLiteral("Error Processing the File.")},
            {QStringLiteral("Pelmora"), QStringLiteral("Could not write to the specified file at this time.")},
        };
        QCOMPARE(sp().messages(), expected);
        QCOMPARE(int(sp().calls.last().icon), int(MsgIcon::Exclamation));
        QCOMPARE(page->filePath(), nowhere);
        // The caption still shows the old name from before the blank-name step, as it changes only
        // with a save that succeeds.
        QCOMPARE(page->windowTitle(), QStringLiteral("keep.htm"));
        QVERIFY(page->modified());
        QCOMPARE(readFileBytes(file), QByteArray("old\r\n"));
    }

    void saveOntoFullDiskKeepsOldFile()
    {
        if (::geteuid() != 0)
            QSKIP("mounting a small tmpfs needs root");
        const QString mnt = path("small");
        QDir().mkpath(mnt);
        // A file system of 64 KiB, on which the 100 KiB text set below cannot fit. This gives a
        // real disk-full error without filling the machine's own disk.
        if (QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                                        QStringLiteral("size=64k"), QStringLiteral("tmpfs"), mnt}) != 0)
            QSKIP("this machine does not allow mounting a tmpfs");
        const QString file = mnt + QStringLiteral("/page.htm");
        QVERIFY(writeFileBytes(file, "old\r\n"));
        PageWindow *page = openThroughDialog(file);
        page->editor()->setText(QString(100 * 1024, QLatin1Char('n')));
        sp().clear();
        files().saveCurrentDocument();
        // Results are collected first, then the disk is unmounted, and only then are they checked.
        // A failing QCOMPARE returns at once, and the mount would stay behind inside the folder
        // that cleanup() has to delete.
        const QByteArray after = readFileBytes(file);
        const QStringList left = QDir(mnt).entryList(QDir::Files | QDir::Hidden);
        QProcess::execute(QStringLiteral("umount"), {mnt});
        const QList<Msg> expected = {
            {QStringLiteral("Pelmora"), QStringLiteral("Error Processing the File.")},
            {QStringLiteral("Pelmora"), QStringLiteral("Could not write to the specified file at this time.")},
        };
        QCOMPARE(sp().messages(), expected);
        QCOMPARE(after, QByteArray("old\r\n"));
        // Hidden files are listed too, so a partly written temporary file left beside the page
        // would show up here.
        QCOMPARE(left, QStringList{QStringLiteral("page.htm")});
        QVERIFY(page->modified());
    }

    // The box keeps its own words; why the write failed goes into its detail text.
    void aFailedWriteShowsItsReasonAsDetail()
    {
        files().newDocument();
        // Calls the writer directly, so only its own box is recorded, without the second message
        // the save command adds.
        QVERIFY(!PageFiles::write(main->workspace().prompter(), main->workspace().activePage(), path("no-such-folder/page.htm"), true));
        QCOMPARE(sp().calls.size(), 1);
        QCOMPARE(sp().calls.at(0).title, QStringLiteral("Pelmora"));
        QCOMPARE(sp().calls.at(0).text, QStringLiteral("Error Processing the File."));
        QVERIFY(!sp().calls.at(0).detail.isEmpty());
    }

    void copiesLeaveModifiedFlagAlone()
    {
        PageWindow *page = files().newDocument();
        page->editor()->setSelText(QStringLiteral("x"));
        // The last argument is false for a copy: the file is written, but the page stays modified
        // and never saved. The save in the test above passes true.
        QVERIFY(PageFiles::write(main->workspace().prompter(), main->workspace().activePage(), path("copy.htm"), false));
        QVERIFY(page->modified());
        QVERIFY(page->neverSaved());
        // The caret of a new page stands at the start, so the x comes before the skeleton.
        QVERIFY(readFileBytes(path("copy.htm")).startsWith("x<HTML>\r\n"));
    }

    void downloadTargetDialog()
    {
        sp().fileAnswers.append(path("local.htm"));
        // The suggested name comes from outside and may hold a path. Only its last part, passwd,
        // reaches the dialog, as the fileName check shows; the folder is left to the user.
        QCOMPARE(FileDialogRules::chooseDownloadTarget(scriptedPrompter(), QStringLiteral("../../etc/passwd")), path("local.htm"));
        const auto *dialog = lastFileDialog();
        QCOMPARE(dialog->title, QStringLiteral("Save File As..."));
        QCOMPARE(dialog->file.fileName, QStringLiteral("passwd"));
        // Counted from one as in the other dialogs, so this is All Files, the second of the two
        // filters.
        QCOMPARE(dialog->file.firstFilter, 2);
        QCOMPARE(dialog->file.defaultSuffix, QString());
        QCOMPARE(dialog->file.folder, QStringLiteral("/"));
        QCOMPARE(dialog->file.filters.size(), 2);
        QCOMPARE(dialog->file.filters.at(1), FileFilter(QStringLiteral("All Files"), QStringLiteral("*.*")));
        // The single answer was used up above, so this dialog is cancelled and the result is an
        // empty name.
        QCOMPARE(FileDialogRules::chooseDownloadTarget(scriptedPrompter(), QStringLiteral("a.htm")), QString());
    }

    // The dialog only asked about "name " (no such file); the name used after trimming is
    // another, existing file, which is replaced only after the same question.
    void trimmedNameOfExistingFileAsksFirst_data()
    {
        QTest::addColumn<bool>("download");
        QTest::addColumn<bool>("yes");
        QTest::newRow("save as, no") << false << false;
        QTest::newRow("save as, yes") << false << true;
        QTest::newRow("download, no") << true << false;
        QTest::newRow("download, yes") << true << true;
    }
    void trimmedNameOfExistingFileAsksFirst()
    {
        QFETCH(bool, download);
        QFETCH(bool, yes);
        const QString target = path("index.htm");
        QVERIFY(writeFileBytes(target, "keep\r\n"));
        PageWindow *page = files().newDocument();
        sp().clear();
        // The name picked is "index.htm " with a blank at the end, which is not on disk. Trimmed,
        // it is the file written above.
        sp().fileAnswers.append(target + QStringLiteral(" "));
        sp().messageAnswers.append(yes ? MsgAnswer::Yes : MsgAnswer::No);
        // The download case only returns a name: the target after Yes, an empty string after No.
        if (download)
            QCOMPARE(FileDialogRules::chooseDownloadTarget(scriptedPrompter(), QStringLiteral("index.htm ")), yes ? target : QString());
        else
            files().showFileDialog(false);
        // Exactly two calls: the file dialog, then the question about the trimmed name.
        QCOMPARE(sp().calls.size(), 2);
        const auto &ask = sp().calls.at(1);
        QCOMPARE(ask.title, QStringLiteral("Save File As..."));
        QCOMPARE(ask.text, QStringLiteral("index.htm already exists.\nDo you want to replace it?"));
        QCOMPARE(ask.buttons, MsgButtons::YesNo);
        // Choosing a download target writes nothing, so the checks on the file and the page apply
        // to Save As alone.
        if (download)
            return;
        QCOMPARE(readFileBytes(target), yes ? kSkeletonBytes : QByteArray("keep\r\n"));
        // After No the page is still the untitled one, its path made of the temp folder and its
        // caption.
        QCOMPARE(page->filePath(), yes ? target : main->workspace().tempPath() + page->windowTitle());
    }

    void closeWithoutPagesDoesNothing()
    {
        // With no active page there is nothing to close, and the command must return without
        // asking anything.
        files().closeActive();
        QVERIFY(sp().calls.isEmpty());
    }
};

// The class has Q_OBJECT and is defined in a .cpp file, so the generated .moc file has to be
// included after it; without that the slots would be unknown to Qt Test and the program would not
// link.
PELMORA_TEST_MAIN(FileCommandsTest)
#include "tst_file_commands.moc"
