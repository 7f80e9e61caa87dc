// Find in Files and Replace in Files on the real window: the panel, results that open
// their page at the match, and a replace that changes open pages in their windows and
// the other files on disk.
#include "PageFixture.h"
#include "authoring/FindInFilesCommands.h"
#include "authoring/FindInFilesPanel.h"
#include "core/common/Services.h"
#include "core/ftp/SiteList.h"
#include "shell/PageOpening.h"
#include "support/Controls.h"
#include "support/TestFiles.h"

#include <QAction>
#include <QCheckBox>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

// Each test works on a fresh temporary folder of three small files that init() writes before the
// window opens. The tests fill in the panel's own fields and press its buttons. They then compare
// the result tree, the prompter's recorded messages, the editor texts and the bytes on disk.
class FindInFilesTest : public QObject, private PageFixture
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;

    // Both accessors go through main at each call, and the control helpers build on them, so no
    // pointer is carried from one test to the next.
    FindInFilesCommands &fif() const { return *main->findInFiles(); }
    FindInFilesPanel &form() const { return *fif().form(); }
    // The panel's controls, found by their names.
    QPushButton *cancelButton() const { return control<QPushButton>(form(), "cmdFilesCancel"); }
    QPushButton *findButton() const { return control<QPushButton>(form(), "cmdFilesFind"); }
    QLineEdit *findField() const { return control<QLineEdit>(form(), "txtFindFiles"); }
    QLineEdit *folderField() const { return control<QLineEdit>(form(), "txtFilesFolder"); }
    QPushButton *previewButton() const { return control<QPushButton>(form(), "cmdFilesPreview"); }
    QPushButton *replaceAllButton() const { return control<QPushButton>(form(), "cmdFilesReplaceAll"); }
    QLineEdit *replaceField() const { return control<QLineEdit>(form(), "txtReplaceFiles"); }
    QTreeWidget *results() const { return control<QTreeWidget>(form(), "lstFilesResults"); }
    QLabel *summary() const { return control<QLabel>(form(), "lblFilesSummary"); }
    QString path(const QString &name) const { return dir->filePath(name); }

    // Runs the panel's search (or preview) and waits for its end.
    bool search(const QString &text, bool preview = false)
    {
        findField()->setText(text);
        // The spy has to exist before the click, or a search that ended quickly could signal
        // unseen.
        QSignalSpy finished(&fif().search(), &FolderSearch::finished);
        (preview ? previewButton() : findButton())->click();
        // wait() reports only a signal that arrives while it waits. The count covers one that came
        // earlier.
        return finished.wait(30000) || finished.count() == 1;
    }
    // Flattens the result tree into one list: a file row gives its first column, and each line
    // below it gives "line|text|replacement". After a plain search the last part is empty, as in
    // "1|<p>a cat</p>|".
    QStringList rowTexts() const
    {
        QStringList out;
        for (int i = 0; i < results()->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *file = results()->topLevelItem(i);
            out << file->text(0);
            for (int k = 0; k < file->childCount(); ++k)
                out << file->child(k)->text(0) + QLatin1Char('|') + file->child(k)->text(1) + QLatin1Char('|')
                           + file->child(k)->text(2);
        }
        return out;
    }
    // The result can be null when the page does not open, so callers verify it where they go on to
    // use it.
    PageWindow *openFile(const QString &file)
    {
        return PageOpening::open(main->workspace(), file, {}).page;
    }

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QDir(dir->path()).mkpath(QStringLiteral("sub"));
        writeFileBytes(path(QStringLiteral("a.html")), "<p>a cat</p>\r\n\r\n<p>Cat</p>\r\n");
        writeFileBytes(path(QStringLiteral("sub/b.css")), ".cat { color: red }\n");
        // Holds a match but must stay out of the results: the searches below count two files
        // searched, not three.
        writeFileBytes(path(QStringLiteral("c.txt")), "cat\n");
        QVERIFY(open());
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
    }
    void cleanup()
    {
        // The window goes first, while the files behind its pages still exist. Resetting dir then
        // deletes the folder with its contents.
        close();
        testServices().sites.setMarker(-1);
        dir.reset();
    }

    void theKeyOpensThePanelOnTheFolderToSearch()
    {
        PageWindow *page = openFile(path(QStringLiteral("sub/b.css")));
        QVERIFY(page);
        // Skips the dot of ".cat" and selects "cat", which the panel must take over as the text to
        // find.
        page->editor()->select(1, 3);
        QTest::keySequence(page->editor()->widget(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
        QVERIFY(fif().panel()->isVisible());
        // With no matching site known yet, the folder offered is the one the page itself lies in.
        QCOMPARE(folderField()->text(), path(QStringLiteral("sub")));
        QCOMPARE(findField()->text(), QStringLiteral("cat"));
        QVERIFY(findField()->hasFocus());
        QVERIFY(!replaceField()->isVisible());

        // A site whose local folder holds the page: that folder.
        SiteList::SiteDetails details;
        details.localFolder = dir->path();
        // The site's folder is the parent of the page's folder, so the default must move up from
        // "sub" to the temporary folder itself.
        testServices().sites.storeNewSite(QStringLiteral("example.com"), QStringLiteral("me"), QString(), false, QString(), details);
        QCOMPARE(fif().defaultFolder(), dir->path());
        // Hidden first, so that the second key has to bring the panel up again with a newly chosen
        // folder.
        fif().panel()->hide();
        QTest::keySequence(page->editor()->widget(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_H));
        QCOMPARE(folderField()->text(), dir->path());
        QVERIFY(replaceField()->isVisible());

        // Escape puts the panel away and the keys go back to the page.
        QTest::keyClick(findField(), Qt::Key_Escape);
        QVERIFY(!fif().panel()->isVisible());
        QVERIFY(page->editor()->hasFocus());
    }

    void resultsOpenTheirPageAtTheMatch()
    {
        fif().showFind();
        folderField()->setText(dir->path());
        QVERIFY(search(QStringLiteral("cat")));
        QCOMPARE(rowTexts(), (QStringList{"a.html  (2)", "1|<p>a cat</p>|", "3|<p>Cat</p>|", "sub/b.css  (1)",
                                          "1|.cat { color: red }|"}));
        QCOMPARE(summary()->text(), QStringLiteral("3 matches in 2 files (2 files searched)"));

        // A double-click on a line.
        QTreeWidget *list = results();
        QTreeWidgetItem *second = list->topLevelItem(0)->child(1);
        // A row outside the visible part would have its rectangle outside the viewport, and the
        // clicks below would miss it.
        list->scrollToItem(second);
        const QPoint at = list->visualItemRect(second).center();
        // The view takes mouse events on its viewport, and visualItemRect() gives viewport
        // coordinates, so both clicks go there. A plain click comes first, as it does with a real
        // mouse.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        PageWindow *a = main->workspace().activePage();
        QCOMPARE(a->filePath(), path(QStringLiteral("a.html")));
        QCOMPARE(a->editor()->selText(), QStringLiteral("Cat"));
        QCOMPARE(a->editor()->caretLine(), 2);

        // Enter on a row of a file already open goes to that page.
        list->setFocus();
        list->setCurrentItem(list->topLevelItem(0)->child(0));
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(main->workspace().activePage(), a);
        // "<p>a " is 5 characters long, so the first match starts at 5.
        QCOMPARE(a->editor()->selStart(), 5);
        // The page from init() and a.html. A third page would mean that Enter had opened the file
        // again.
        QCOMPARE(main->workspace().pages().size(), 2);
        QVERIFY(a->editor()->hasFocus());
    }

    // Each row has a single fault, so the message can come from nothing else: the folder "."
    // exists, and "(cat" is invalid only because the regex box is ticked for it. A %1 in a message
    // stands for the folder, whose path is known only when the test runs.
    void queriesThatCannotRunAreTold_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("regex");
        QTest::addColumn<QString>("message");
        QTest::newRow("no text") << "" << "." << false << "Enter the text to find.";
        QTest::newRow("no folder") << "cat" << "missing" << false << "The folder \"%1\" cannot be searched.";
        QTest::newRow("bad expression") << "(cat" << "." << true << "The regular expression is not valid.";
    }
    void queriesThatCannotRunAreTold()
    {
        QFETCH(QString, text);
        QFETCH(QString, folder);
        QFETCH(bool, regex);
        QFETCH(QString, message);
        fif().showFind();
        // Turns "folder/." into "folder", so that the field and the expected message hold the same
        // path.
        const QString where = QDir::cleanPath(path(folder));
        folderField()->setText(where);
        control<QCheckBox>(form(), "chkFilesRegex")->setChecked(regex);
        findField()->setText(text);
        scriptedPrompter().clear();
        findButton()->click();
        // The whole list is compared, so a second message would fail as well. arg() is called only
        // where there is a %1, because Qt warns about an argument without a place to go.
        QCOMPARE(scriptedPrompter().messages(), (QList<QPair<QString, QString>>{{"Pelmora", message.contains(QLatin1String("%1")) ? message.arg(where) : message}}));
        // A refused query must leave the panel ready for another try, with nothing running behind
        // it.
        QVERIFY(!fif().search().isRunning());
        QVERIFY(findButton()->isEnabled());
    }

    void cancelStopsAtOnce()
    {
        // 3000 files of about 4 KB, each with a match, keep the search busy long enough for Cancel
        // to come while it is still running.
        for (int i = 0; i < 3000; ++i)
            writeFileBytes(path(QStringLiteral("sub/%1.html").arg(i)), QByteArray(4000, 'x') + "cat\n");
        fif().showFind();
        folderField()->setText(dir->path());
        findField()->setText(QStringLiteral("cat"));
        QSignalSpy finished(&fif().search(), &FolderSearch::finished);
        findButton()->click();
        QVERIFY(cancelButton()->isEnabled());
        // No event loop runs between the two clicks, and the checks below follow at once. The
        // panel therefore has to change its state within the click, not when the search reports
        // its end.
        cancelButton()->click();
        QVERIFY(summary()->text().startsWith(QStringLiteral("Cancelled.")));
        QVERIFY(findButton()->isEnabled());
        QVERIFY(!cancelButton()->isEnabled());
        // Taken right after the cancel. Results already on their way must not add rows to it.
        const int shown = results()->topLevelItemCount();
        // A cancelled search still signals its end. Waiting for that and then handling the queued
        // events gives late results their chance to show up before the rows are counted again.
        QVERIFY(finished.wait(30000) || finished.count() == 1);
        QCoreApplication::processEvents();
        QCOMPARE(results()->topLevelItemCount(), shown);
        QVERIFY(summary()->text().startsWith(QStringLiteral("Cancelled.")));
    }

    // The preview tells what each line becomes; the question gives the count; open pages
    // change in their windows (one Undo step), the other files on disk in their own bytes.
    void replaceInFilesPreviewsAsksAndChangesFilesAndPages()
    {
        // The byte E9 is é in Latin-1 but is not valid UTF-8 here. The preview must show the
        // letter, and the replace must write the same single byte back.
        writeFileBytes(path(QStringLiteral("latin.html")), "caf\xE9 cat\r\n");
        PageWindow *page = openFile(path(QStringLiteral("sub/b.css")));
        QVERIFY(page);
        // The page now has two matches while its file on disk has one, so the count of 2 below
        // proves that the window's text is searched.
        page->editor()->setText(QStringLiteral(".cat { color: red }\nb.cat {}\n"));
        const QString edited = page->editor()->text();

        fif().showReplace();
        folderField()->setText(dir->path());
        replaceField()->setText(QStringLiteral("dog"));
        // Replacing needs a preview first: the button stays off until one has been made.
        QVERIFY(!replaceAllButton()->isEnabled());
        QVERIFY(search(QStringLiteral("cat"), true));
        // The counts add up to 2 + 1 + 2 = 5, the number the question must give. "Cat" becomes
        // "dog", since the replacement is used as typed and does not follow the case of the match.
        QCOMPARE(rowTexts(), (QStringList{"a.html  (2)", "1|<p>a cat</p>|<p>a dog</p>", "3|<p>Cat</p>|<p>dog</p>",
                                          "latin.html  (1)", "1|caf\u00e9 cat|caf\u00e9 dog", "sub/b.css  (2)",
                                          "1|.cat { color: red }|.dog { color: red }", "2|b.cat {}|b.dog {}"}));
        QVERIFY(replaceAllButton()->isEnabled());

        // No changes nothing.
        scriptedPrompter().clear();
        // The prompter answers while the click is being handled, so the answer must be in place
        // beforehand.
        scriptedPrompter().messageAnswers = {MsgAnswer::No};
        replaceAllButton()->click();
        const QString question = QStringLiteral(
            "Replace 5 occurrences in 3 files?\n"
            "Open pages among them are changed in their windows, where Undo takes it back; they are not saved.");
        QCOMPARE(scriptedPrompter().messages(), (QList<QPair<QString, QString>>{{"Pelmora", question}}));
        QCOMPARE(scriptedPrompter().calls.at(0).buttons, MsgButtons::YesNo);
        QCOMPARE(readFileBytes(path(QStringLiteral("a.html"))), QByteArray("<p>a cat</p>\r\n\r\n<p>Cat</p>\r\n"));
        QCOMPARE(page->editor()->text(), edited);

        scriptedPrompter().clear();
        scriptedPrompter().messageAnswers = {MsgAnswer::Yes};
        replaceAllButton()->click();
        QCOMPARE(scriptedPrompter().messageTexts(), QStringList{question});
        // The CRLF ends and the empty line between them must come through unchanged.
        QCOMPARE(readFileBytes(path(QStringLiteral("a.html"))), QByteArray("<p>a dog</p>\r\n\r\n<p>dog</p>\r\n"));
        QCOMPARE(readFileBytes(path(QStringLiteral("latin.html"))), QByteArray("caf\xE9 dog\r\n"));
        QCOMPARE(readFileBytes(path(QStringLiteral("c.txt"))), QByteArray("cat\n"));
        // The open page: changed in its window, its file untouched.
        QCOMPARE(readFileBytes(path(QStringLiteral("sub/b.css"))), QByteArray(".cat { color: red }\n"));
        QCOMPARE(page->editor()->text(), QStringLiteral(".dog { color: red }\nb.dog {}\n"));
        QVERIFY(page->modified());
        QCOMPARE(summary()->text(), QStringLiteral("Replaced 5 occurrences in 3 files."));
        QCOMPARE(main->statusLabel()->text(), QStringLiteral("Replaced 5 occurrences in 3 files."));
        // The preview is used up by the replace, so another one is needed before the button works
        // again.
        QVERIFY(!replaceAllButton()->isEnabled());
        // Both lines of the page come back with this one Undo.
        page->editor()->undo();
        QCOMPARE(page->editor()->text(), edited);
    }

    // A file changed after the preview is left alone and named.
    void aFileChangedSinceThePreviewIsNotReplaced()
    {
        fif().showReplace();
        folderField()->setText(dir->path());
        replaceField()->setText(QStringLiteral("dog"));
        QVERIFY(search(QStringLiteral("cat"), true));
        // The new content still has a match, so the file is skipped because it changed and not for
        // want of something to replace.
        writeFileBytes(path(QStringLiteral("sub/b.css")), ".cat {}\n/* and more */\n");
        scriptedPrompter().clear();
        scriptedPrompter().messageAnswers = {MsgAnswer::Yes};
        replaceAllButton()->click();
        // Message 0 is the question and message 1 the report. value() gives an empty string if
        // there is no second message, so the comparison fails without running past the list.
        QCOMPARE(scriptedPrompter().messageTexts().value(1), QStringLiteral("1 file could not be changed."));
        QVERIFY(scriptedPrompter().calls.at(1).detail.contains(QStringLiteral("has changed since it was searched")));
        QCOMPARE(readFileBytes(path(QStringLiteral("sub/b.css"))), QByteArray(".cat {}\n/* and more */\n"));
        // One refused file does not stop the others: a.html is changed, and its 2 matches alone
        // make up the summary's count.
        QCOMPARE(readFileBytes(path(QStringLiteral("a.html"))), QByteArray("<p>a dog</p>\r\n\r\n<p>dog</p>\r\n"));
        QCOMPARE(summary()->text(), QStringLiteral("Replaced 2 occurrences in 1 file."));
    }
};

PELMORA_TEST_MAIN(FindInFilesTest)
#include "tst_find_in_files.moc"
