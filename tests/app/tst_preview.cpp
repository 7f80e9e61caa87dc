/*
 * Runs the Preview and Reset commands against real pages and files and checks what is left on
 * disk, in the page and on the clipboard. Except for the table of copy names, a test builds a
 * program window, opens or creates a page, usually edits it, runs the command and compares.
 * Preview's outcome shows both as a file whose name starts with $$ and as the arguments received
 * by the recording program, which runs as a separate process and so has to be polled. Messages
 * land in one scripted prompter shared by the tests, so it is cleared shortly before a command
 * whose messages are counted.
 */
#include "BrowserFixture.h"
#include "editing/PreviewCommands.h"
#include "shell/PageEditor.h"
#include "shell/PageWindow.h"
#include "app/ProgramWindow.h"
#include "shell/Workspace.h"
#include "core/common/Services.h"
#include "core/files/EditorSettings.h"
#include "files/FileCommands.h"
#include "support/ScriptedPrompter.h"
#include "support/TestMain.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QtTest>

// Preview through the real desktop lookup (a recording program stands in for the
// browser) and Reset, on real files and the real reader and writer.
class PreviewTest : public QObject
{
    Q_OBJECT

    QString m_site;
    // Both folder strings end in a slash, because file names are joined to them by plain
    // concatenation. This one becomes the temp path of every window that newMain() builds.
    QString m_temp;

    // A file that cannot be opened reads as empty bytes, so comparing with non-empty content also
    // proves that the file is there.
    static QByteArray readAll(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The caller owns the window. A test can therefore end the program early with reset(), as the
    // one about a waiting copy does; otherwise it is destroyed when the test returns.
    std::unique_ptr<ProgramWindow> newMain()
    {
        auto main = std::make_unique<ProgramWindow>(testServices());
        main->workspace().setTempPath(m_temp);
        main->show();
        return main;
    }

    // A saved page, opened through the program's own Open path.
    PageWindow *openSaved(ProgramWindow &main, const QString &name, const QByteArray &bytes)
    {
        // Answers null when the file cannot be written, and callers check that with QVERIFY. The
        // check cannot sit in here, as QVERIFY returns without a value and this function has to
        // return one.
        const QString path = m_site + name;
        if (!BrowserFixture::writeFile(path, bytes))
            return nullptr;
        return main.fileCommands()->openPath(path);
    }

    static QString initFailedText()
    {
        return QStringLiteral("Browser initialization failed.\nIf problem persists, please contact Pelmora Support.");
    }

    // The dollar signs have no special meaning in a QDir name filter, so this matches names that
    // really start with $$. An empty list means that no copy was left in the folder.
    QStringList dollarFiles(const QString &folder) const
    {
        return QDir(folder).entryList({QStringLiteral("$$*")}, QDir::Files);
    }

private slots:
    // Runs once before the tests. A failing check here makes Qt Test skip all of them, so nothing
    // runs against the real desktop settings if isolate() fails.
    void initTestCase()
    {
        QVERIFY(BrowserFixture::isolate());
        // Blanks in the folder: the browser must still get the path as one argument.
        m_site = testRootFolder() + QStringLiteral("/my site/");
        m_temp = testRootFolder() + QStringLiteral("/temp/");
        QVERIFY(QDir().mkpath(m_site));
        QVERIFY(QDir().mkpath(m_temp));
    }

    // Runs before each test and each data row. The browser registration is renewed because one
    // test switches it off, and the site folder is emptied because a $$ file left in it would make
    // the next Preview refuse. The temp folder is not emptied, so tests that use it see to it
    // themselves.
    void init()
    {
        scriptedPrompter().clear();
        QVERIFY(BrowserFixture::registerAsDefault(true));
        QDir(m_site).removeRecursively();
        QDir().mkpath(m_site);
    }

    // The tag is the page's path and the caption has to be its ending. A changed page gets $$ put
    // before the caption, an unchanged one does not, and .htm is added in both cases when the name
    // has no extension that counts.
    void previewFileName_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("changed page: copy beside it") << "/site/index.htm" << "index.htm" << true << "/site/$$index.htm";
        QTest::newRow("unchanged page: its own file") << "/site/index.htm" << "index.htm" << false << "/site/index.htm";
        QTest::newRow("no extension") << "/site/README" << "README" << true << "/site/$$README.htm";
        QTest::newRow("no extension, unchanged") << "/site/README" << "README" << false << "/site/README.htm";
        // A five-letter extension does not count, so .htm is added behind it: a.shtml becomes
        // $$a.shtml.htm.
        QTest::newRow("five-letter extension") << "/site/a.shtml" << "a.shtml" << true << "/site/$$a.shtml.htm";
        QTest::newRow("untitled page") << "/tmp/Untitled1.htm" << "Untitled1.htm" << true << "/tmp/$$Untitled1.htm";
        // Only the ending may be replaced. Replacing each occurrence of the caption would also
        // rename the folder and point into one that does not exist.
        QTest::newRow("caption also in a folder name")
            << "/w/index.htm/index.htm" << "index.htm" << true << "/w/index.htm/$$index.htm";
        // An empty result means that no name can be formed. The "no path" row of refusals() shows
        // how preview() answers a page in that state.
        QTest::newRow("path without its caption") << "" << "Untitled" << true << "";
        QTest::newRow("caption not at the end") << "/site/other.htm" << "index.htm" << true << "";
    }
    void previewFileName()
    {
        QFETCH(QString, tag);
        QFETCH(QString, caption);
        QFETCH(bool, changed);
        QFETCH(QString, expected);
        QCOMPARE(PreviewCommands::previewFileName(tag, caption, changed), expected);
    }

    void changedPageIsShownThroughACopyRemovedAfterwards()
    {
        auto main = newMain();
        PageWindow *page = openSaved(*main, QStringLiteral("index.htm"), "<HTML>\r\nsaved\r\n</HTML>\r\n");
        QVERIFY(page);
        // The editor holds bare line feeds, so position 7 is six characters of <HTML> plus one
        // line feed: the start of "saved".
        page->editor()->setSelStart(7);
        page->editor()->setSelText(QStringLiteral("edited "));
        // Taken after the edit and compared after Preview, which may not move the caret while it
        // writes the copy.
        const int caret = page->editor()->selStart();
        scriptedPrompter().clear();

        // Goes through the toolbar rather than calling preview() directly, so the link from this
        // button to the command is tested too.
        main->runToolButton(12);

        const QString copy = m_site + QStringLiteral("$$index.htm");
        QVERIFY(QFile::exists(copy));
        // The editor's text has no carriage returns, so they are taken out of the copy's bytes
        // before the two are compared.
        QCOMPARE(QString::fromUtf8(readAll(copy)).remove(QLatin1Char('\r')), page->editor()->text());
        // Preview is not a save: the page's own file keeps the old bytes and the page stays
        // modified.
        QCOMPARE(readAll(m_site + QStringLiteral("index.htm")), QByteArray("<HTML>\r\nsaved\r\n</HTML>\r\n"));
        QVERIFY(page->modified());
        QCOMPARE(page->editor()->selStart(), caret);
        // The list must hold exactly one entry. The path contains the blank of "my site", so a
        // command line split at blanks would give two.
        QTRY_COMPARE(BrowserFixture::recordedArguments(), QStringList{copy});
        QVERIFY(scriptedPrompter().calls.isEmpty());
        // Removed by a timer: the window stayed usable in between.
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(copy), 20000);
        QVERIFY(main->previewCommands()->pendingCopies().isEmpty());

        // A Reset right afterwards reloads the saved file.
        page->revertToSaved();
        QCOMPARE(page->editor()->text(), QStringLiteral("<HTML>\nsaved\n</HTML>\n"));
        QVERIFY(!page->modified());
    }

    void unchangedPageIsShownFromItsOwnFile()
    {
        auto main = newMain();
        PageWindow *page = openSaved(*main, QStringLiteral("about.htm"), "<P>same</P>\r\n");
        QVERIFY(page);
        main->previewCommands()->preview();
        // Can be checked without waiting: a copy would have to be written before the browser is
        // started on it.
        QVERIFY(dollarFiles(m_site).isEmpty());
        QTRY_COMPARE(BrowserFixture::recordedArguments(), QStringList{m_site + QStringLiteral("about.htm")});
        // Only copies are removed after a preview. A page shown from its own file must not lose
        // that file.
        QVERIFY(QFile::exists(m_site + QStringLiteral("about.htm")));
        QVERIFY(!page->modified());
        QVERIFY(scriptedPrompter().calls.isEmpty());
    }

    // Another program changed the file of an unchanged page: Preview shows that, and the
    // file keeps every byte and its time (it is not written).
    void previewOfAnUnchangedPageLeavesItsFileAlone()
    {
        auto main = newMain();
        const QString file = m_site + QStringLiteral("news.htm");
        PageWindow *page = openSaved(*main, QStringLiteral("news.htm"), "<P>mine</P>\r\n");
        QVERIFY(page);
        // The new bytes differ from the page's text in both wording and line ending, so any write
        // from the editor would show in the final comparison.
        QVERIFY(BrowserFixture::writeFile(file, "<P>theirs</P>\n"));
        // An hour back, so that even a rewrite with identical bytes would be noticed by its fresh
        // time. It has to be set after the content is written, since writing renews the time.
        const QDateTime stamp = QDateTime::currentDateTime().addSecs(-3600);
        {
            // The inner scope closes the file before Preview runs, so this handle cannot touch it
            // afterwards.
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(stamp, QFileDevice::FileModificationTime));
        }
        main->previewCommands()->preview();
        QTRY_COMPARE(BrowserFixture::recordedArguments(), QStringList{file});
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("<P>theirs</P>\n"));
        QCOMPARE(QFileInfo(file).lastModified(), stamp);
    }

    void newPageIsShownThroughACopyInTheTempFolder()
    {
        auto main = newMain();
        PageWindow *page = main->fileCommands()->newDocument();
        // The caption has no extension, which is why the copy below is named $$Untitled1.htm, with
        // .htm added.
        QCOMPARE(page->windowTitle(), QStringLiteral("Untitled1"));
        main->previewCommands()->preview();
        const QString copy = m_temp + QStringLiteral("$$Untitled1.htm");
        QTRY_COMPARE(BrowserFixture::recordedArguments(), QStringList{copy});
        // Nothing appears at the page's own path, so Save still asks for a name.
        QVERIFY(!QFile::exists(page->filePath()));
        // For a name without extension the unchanged form is the path plus .htm, as the README row
        // of the name table shows. That place has to stay empty as well.
        QVERIFY(!QFile::exists(page->filePath() + QStringLiteral(".htm")));
        // Waiting matters beyond this test: the next one previews under the same copy name in the
        // same folder, and Preview refuses a name that is already taken.
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(copy), 20000);
    }

    void aFileAtANewPagesPathIsNotItsOwn()
    {
        auto main = newMain();
        // With this setting the new page is called Untitled1.htm, so its path is a complete file
        // name that something else can occupy. The settings are shared by all tests, hence the
        // removal as soon as the page exists.
        testServices().settings.setValue(QStringLiteral("Files"), QStringLiteral("default_Open"), QStringLiteral(".htm"));
        PageWindow *page = main->fileCommands()->newDocument();
        testServices().settings.remove(QStringLiteral("Files"), QStringLiteral("default_Open"));
        QCOMPARE(page->windowTitle(), QStringLiteral("Untitled1.htm"));
        // Left in the shared temp folder by something else: not this page's file.
        QVERIFY(BrowserFixture::writeFile(page->filePath(), "stray"));
        // The page is unedited and a file exists at its path, yet a copy must be shown. Being
        // unchanged is not enough to use the path; the page must have been saved there or opened
        // from there.
        main->previewCommands()->preview();
        const QString copy = m_temp + QStringLiteral("$$Untitled1.htm");
        QTRY_COMPARE(BrowserFixture::recordedArguments(), QStringList{copy});
        QCOMPARE(readAll(page->filePath()), QByteArray("stray"));

        page->editor()->setText(QStringLiteral("my edits"));
        scriptedPrompter().clear();
        // Reset follows the same rule. Loading the stray file would replace the user's text with
        // content that never belonged to this page.
        page->revertToSaved();
        QCOMPARE(scriptedPrompter().calls.size(), 1);
        QCOMPARE(scriptedPrompter().calls.at(0).text,
                 QStringLiteral("File was not previously saved, or was moved.\n\n      Reset is therefore aborted."));
        QCOMPARE(page->editor()->text(), QStringLiteral("my edits"));
        QVERIFY(page->modified());
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(copy), 20000);
        // init() empties only the site folder, so the planted file has to be removed here.
        QFile::remove(page->filePath());
    }

    void noAssociationGivesBothMessagesAndRemovesTheCopy()
    {
        // init() registers the browser again before the next test, so nothing needs to be restored
        // at the end.
        QVERIFY(BrowserFixture::registerAsDefault(false));
        auto main = newMain();
        PageWindow *page = openSaved(*main, QStringLiteral("index.htm"), "<P>x</P>\r\n");
        QVERIFY(page);
        // The edit is what makes Preview write a copy, without which there would be nothing to
        // clean up after the failure.
        page->editor()->setSelText(QStringLiteral("y"));
        scriptedPrompter().clear();

        main->previewCommands()->preview();

        // The lookup reports first that it found no browser, then the command reports that the
        // page was not opened. The order is part of the check.
        QCOMPARE(scriptedPrompter().calls.size(), 2);
        const auto &notFound = scriptedPrompter().calls.at(0);
        QCOMPARE(notFound.title, QStringLiteral("Browser Not Found"));
        QCOMPARE(notFound.text, QStringLiteral("Could not find associated Browser"));
        QCOMPARE(notFound.icon, MsgIcon::Exclamation);
        const auto &failed = scriptedPrompter().calls.at(1);
        QCOMPARE(failed.title, QStringLiteral("URL Failed"));
        QCOMPARE(failed.text, QStringLiteral("Web Page Could Not Be Opened."));
        QCOMPARE(failed.icon, MsgIcon::Exclamation);
        QCOMPARE(failed.buttons, MsgButtons::Ok);
        QCOMPARE(failed.detail, QStringLiteral("The desktop has no browser for this file."));
        // No waiting here: when no browser was started the copy goes at once, not by the timer.
        QVERIFY(dollarFiles(m_site).isEmpty());
        QVERIFY(page->modified());
    }

    // Preview may only write over a copy it made itself. A name taken by something else, or no
    // name at all, ends in one message with nothing written.
    void refusals_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::newRow("a file of the copy's name exists") << "existing";
        QTest::newRow("a dangling link of the copy's name exists") << "link";
        QTest::newRow("page path lacks its caption") << "no path";
    }
    void refusals()
    {
        QFETCH(QString, situation);
        auto main = newMain();
        PageWindow *page = openSaved(*main, QStringLiteral("index.htm"), "<P>x</P>\r\n");
        QVERIFY(page);
        page->editor()->setSelText(QStringLiteral("y"));
        const QString theirs = m_site + QStringLiteral("$$index.htm");
        // Where a link of the copy's name points: nothing may be created there.
        const QString pointedAt = testRootFolder() + QStringLiteral("/elsewhere/target.htm");
        // The folder has to exist, or a write through the link would fail by itself and the test
        // would pass for the wrong reason. The target must not exist, which leaves the link
        // dangling; an ordinary existence test follows links and would report the name as free.
        QDir().mkpath(testRootFolder() + QStringLiteral("/elsewhere"));
        QFile::remove(pointedAt);
        if (situation == QLatin1String("existing"))
            QVERIFY(BrowserFixture::writeFile(theirs, "someone else's file"));
        else if (situation == QLatin1String("link"))
            QVERIFY(QFile::link(pointedAt, theirs));
        else
            page->setFilePath(QString());
        scriptedPrompter().clear();

        main->previewCommands()->preview();

        QCOMPARE(scriptedPrompter().calls.size(), 1);
        QCOMPARE(scriptedPrompter().calls.at(0).title, QStringLiteral("Pelmora"));
        QCOMPARE(scriptedPrompter().calls.at(0).text, initFailedText());
        QCOMPARE(scriptedPrompter().calls.at(0).buttons, MsgButtons::Ok);
        QCOMPARE(scriptedPrompter().calls.at(0).icon, MsgIcon::None);
        // Names in this list are deleted later, at the latest when the program ends, so a file
        // that belongs to someone else must never get into it.
        QVERIFY(main->previewCommands()->pendingCopies().isEmpty());
        if (situation == QLatin1String("existing")) {
            QCOMPARE(readAll(theirs), QByteArray("someone else's file"));
        } else if (situation == QLatin1String("link")) {
            // The link must still be there and still point to the same place, and nothing may have
            // been created through it.
            QCOMPARE(QFileInfo(theirs).symLinkTarget(), pointedAt);
            QVERIFY(!QFileInfo::exists(pointedAt));
        } else {
            QVERIFY(dollarFiles(m_site).isEmpty());
        }
        QVERIFY(page->modified());
    }

    void previewAgainWhileTheCopyWaitsRewritesIt()
    {
        auto main = newMain();
        PageWindow *page = openSaved(*main, QStringLiteral("index.htm"), "<P>x</P>\r\n");
        QVERIFY(page);
        // One hour in milliseconds, so the timer cannot remove the copy between the two previews.
        main->previewCommands()->setRemoveDelay(60 * 60 * 1000);
        page->editor()->setSelText(QStringLiteral("1"));
        main->previewCommands()->preview();
        page->editor()->setSelText(QStringLiteral("2"));
        main->previewCommands()->preview();
        const QString copy = m_site + QStringLiteral("$$index.htm");
        QVERIFY(scriptedPrompter().calls.isEmpty());
        // After the first preview the copy begins with 1 and the old text. Beginning with 12 shows
        // that the second preview wrote it again and did not refuse its own file.
        QVERIFY(readAll(copy).startsWith("12"));
        // Listed once although it was written twice.
        QCOMPARE(main->previewCommands()->pendingCopies(), QStringList{copy});
        // A copy still waiting when the program ends goes with it.
        main.reset();
        QVERIFY(!QFile::exists(copy));
    }

    // The two states in which Reset has nothing to do: no saved file to return to, or no edits to
    // give up. The first row is edited as well, which shows that a missing file is reported
    // whether or not there are edits.
    void resetRefusals_data()
    {
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("edited");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("icon");
        QTest::newRow("never saved, even after edits")
            << false << true
            << "File was not previously saved, or was moved.\n\n      Reset is therefore aborted."
            << int(MsgIcon::Exclamation);
        QTest::newRow("saved and not edited") << true << false
                                              << "Page has not been edited since last save...\n\nNo need to Reset"
                                              << int(MsgIcon::None);
    }
    void resetRefusals()
    {
        QFETCH(bool, saved);
        QFETCH(bool, edited);
        QFETCH(QString, text);
        QFETCH(int, icon);
        auto main = newMain();
        PageWindow *page = saved ? openSaved(*main, QStringLiteral("index.htm"), "<P>x</P>\r\n")
                               : main->fileCommands()->newDocument();
        QVERIFY(page);
        if (edited)
            page->editor()->setSelText(QStringLiteral("typed"));
        const QString before = page->editor()->text();
        // A Reset that goes ahead puts the discarded text on the clipboard. This marker shows that
        // a refused one leaves the clipboard alone.
        QApplication::clipboard()->setText(QStringLiteral("clipboard before"));
        scriptedPrompter().clear();

        main->runToolButton(11);

        QCOMPARE(scriptedPrompter().calls.size(), 1);
        const auto &c = scriptedPrompter().calls.at(0);
        QCOMPARE(c.title, QStringLiteral("Pelmora"));
        QCOMPARE(c.text, text);
        QCOMPARE(c.buttons, MsgButtons::Ok);
        QCOMPARE(int(c.icon), icon);
        QCOMPARE(page->editor()->text(), before);
        // A refusal may neither set nor clear the modified flag, so it must still equal the row's
        // starting state.
        QCOMPARE(page->modified(), edited);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("clipboard before"));
    }

    void resetReloadsTheFileAndKeepsTheEditsOnTheClipboard()
    {
        auto main = newMain();
        PageWindow *page = openSaved(*main, QStringLiteral("index.htm"), "line one\r\nline two\r\nline three\r\n");
        QVERIFY(page);
        page->editor()->setSelStart(page->editor()->textLength());
        page->editor()->setSelText(QStringLiteral("added\nmore"));
        const QString discarded = page->editor()->text();
        main->lineLabel()->setText(QStringLiteral("Current Line No: 5"));
        main->action(QStringLiteral("mnuEditUndo"))->setEnabled(true);
        scriptedPrompter().clear();

        page->revertToSaved();

        QVERIFY(scriptedPrompter().calls.isEmpty());
        QCOMPARE(page->editor()->text(), QStringLiteral("line one\nline two\nline three\n"));
        QVERIFY(!page->modified());
        QCOMPARE(main->lineLabel()->text(), QStringLiteral("Current Line No: 1"));
        QCOMPARE(QApplication::clipboard()->text(), discarded);
        // Pasting brings the discarded text back.
        page->editor()->select(0, page->editor()->textLength());
        page->paste();
        QCOMPARE(page->editor()->text(), discarded);
    }

    // The reload is one step Undo takes back: the edits are never beyond recall.
    void undoAfterResetBringsTheEditsBack()
    {
        auto main = newMain();
        PageWindow *page = openSaved(*main, QStringLiteral("index.htm"), "line one\r\nline two\r\n");
        QVERIFY(page);
        page->editor()->setSelStart(0);
        page->editor()->setSelText(QStringLiteral("first edit "));
        // Two separate edits, so that undoing the reload can be told apart from undoing an edit.
        page->editor()->setSelText(QStringLiteral("second edit "));
        const QString edited = page->editor()->text();
        page->revertToSaved();
        QCOMPARE(page->editor()->text(), QStringLiteral("line one\nline two\n"));
        QVERIFY(!page->modified());
        QVERIFY(page->editor()->canUndo());
        page->undo();
        QCOMPARE(page->editor()->text(), edited);
        // The restored text differs from the file again, so the flag has to come back with it;
        // otherwise the edits could be lost without a question.
        QVERIFY(page->modified());
        // Further back than the reload: the edits before it, one by one.
        page->undo();
        // This step takes back only "second edit ". The history from before the reload is
        // therefore still there, not replaced by it.
        QCOMPARE(page->editor()->text(), QStringLiteral("first edit line one\nline two\n"));
    }

    void resetThatCannotReadTheFileKeepsTheEdits()
    {
        auto main = newMain();
        // Reading the file used below starts at address 0 of this process, which is not mapped, so
        // the read fails although opening succeeds.
        PageWindow *page = main->fileCommands()->newDocument();
        // It exists and opens, but reading it fails: a real read error.
        page->setFilePath(QStringLiteral("/proc/self/mem"));
        // Without a saved path equal to the file path, Reset would stop at its "not previously
        // saved" message and never try to read.
        page->setSavedPath(page->filePath()); // as if opened from there
        page->setWindowTitle(QStringLiteral("mem"));
        page->editor()->setText(QStringLiteral("my edits"));
        QVERIFY(page->modified());
        scriptedPrompter().clear();

        page->revertToSaved();

        QCOMPARE(scriptedPrompter().calls.size(), 1);
        const auto &c = scriptedPrompter().calls.at(0);
        QCOMPARE(c.title, QStringLiteral("Pelmora"));
        QCOMPARE(c.text, QStringLiteral("Error reading in file.\n\n...may have never been save, or been moved since last save."));
        QCOMPARE(c.icon, MsgIcon::Exclamation);
        QCOMPARE(page->editor()->text(), QStringLiteral("my edits"));
        QVERIFY(page->modified());
        // The edits reach the clipboard even though the reload failed, so they exist both there
        // and in the editor.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("my edits"));
    }
};

// The class with Q_OBJECT is defined in this .cpp file, so its moc output has to be included
// below, after the class definition.
PELMORA_TEST_MAIN(PreviewTest)
#include "tst_preview.moc"
