/*
 * Drives a whole ProgramWindow with its live preview pane and checks what the pane shows by
 * running scripts in the shown document and reading its message list. Every test starts from a
 * fresh site folder and window made in init(). A typical one puts a page on disk with openPage(),
 * opens the pane with openPane(), changes something by typing or clicking, and reads the outcome
 * with js() or messageTexts(). Drawing and script answers arrive asynchronously, so the helpers
 * run the event loop until the signal or callback has come. The pane must have been opened before
 * view(), js() or messageTexts() is used.
 */
#include "BrowserFixture.h"
#include "app/ProgramWindow.h"
#include "editing/LivePreviewCommands.h"
#include "editing/LivePreviewPane.h"
#include "files/FileCommands.h"
#include "shell/PageEditor.h"
#include "shell/PageWindow.h"
#include "shell/Workspace.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTreeWidget>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

// The live preview on the real web engine: the module is loaded from the build tree as the
// program loads it, and what the pane shows is read back from the engine's own document.
class LivePreviewTest : public QObject
{
    Q_OBJECT

    QString m_site;
    // Built in init() and destroyed in cleanup(), so the accessors below may be used just while a
    // test function runs.
    std::unique_ptr<ProgramWindow> m_main;

    LivePreviewCommands &preview() const { return *m_main->livePreview(); }
    // Needs a pane: pane() is still null before the first opening, as the menu test checks.
    QWebEngineView *view() const { return qobject_cast<QWebEngineView *>(preview().pane()->view()); }

    // The file is written first and then opened, so an existing file of that name is replaced.
    // Tests that open style.css therefore pass its current bytes back in. The result is null when
    // the file cannot be written.
    PageWindow *openPage(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_site + name;
        if (!writeFileBytes(path, bytes))
            return nullptr;
        return m_main->fileCommands()->openPath(path);
    }

    // Opens the pane and waits until it has drawn.
    bool openPane()
    {
        // The spy is connected before setOpen(), so a redraw signalled during that call is counted
        // too.
        QSignalSpy drawn(&preview(), &LivePreviewCommands::redrawn);
        if (!preview().setOpen(true))
            return false;
        // Success takes both a redrawn signal within 30 seconds and a true first argument. If
        // several signals came, the last one decides.
        return QTest::qWaitFor([&] { return !drawn.isEmpty(); }, 30000) && drawn.last().first().toBool();
    }

    // What a script in the shown document answers.
    QVariant js(const QString &script)
    {
        QVariant out;
        bool done = false;
        // runJavaScript() returns at once and hands its result to the callback later, so the event
        // loop has to run until done is set. If no answer comes, out stays an invalid QVariant,
        // which reads as an empty string, 0 or false in the comparisons.
        view()->page()->runJavaScript(script, [&](const QVariant &v) {
            out = v;
            done = true;
        });
        QTest::qWaitFor([&] { return done; }, 10000);
        return out;
    }

    // Types text at pos the way a key press changes the page, and waits for the redraw.
    bool typeAndWait(PageWindow *page, int pos, const QString &text)
    {
        // Connected before the edit for the same reason as in openPane(): no early redraw may be
        // missed.
        QSignalSpy drawn(&preview(), &LivePreviewCommands::redrawn);
        // Setting the start leaves nothing selected, so the new text is inserted rather than
        // replacing any. At the start of "saved", typing "new " would give "new saved".
        page->editor()->setSelStart(pos);
        page->editor()->setSelText(text);
        return QTest::qWaitFor([&] { return !drawn.isEmpty(); }, 30000) && drawn.last().first().toBool();
    }

    QStringList messageTexts() const
    {
        QStringList out;
        QTreeWidget *list = preview().pane()->messages();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out << list->topLevelItem(i)->text(0) + QLatin1Char('@') + list->topLevelItem(i)->text(1);
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(BrowserFixture::isolate());
        // The trailing slash is needed, because file names are appended directly and the data rows
        // put this string in place of %1.
        m_site = testRootFolder() + QStringLiteral("/site/pages/");
    }

    void init()
    {
        // Drops prompts recorded by an earlier test, so that a later check for no calls speaks for
        // the current test alone.
        scriptedPrompter().clear();
        QVERIFY(BrowserFixture::registerAsDefault(true));
        // Files left by an earlier test or data row would upset the file count in the unsaved text
        // test, and QFile::link() fails if its link already exists.
        QDir(m_site).removeRecursively();
        QVERIFY(QDir().mkpath(m_site));
        // Red is the starting colour that the style sheet tests compare against.
        QVERIFY(writeFileBytes(m_site + QStringLiteral("style.css"), "p { color: rgb(255, 0, 0); }\n"));
        m_main = std::make_unique<ProgramWindow>(testServices());
        m_main->workspace().setTempPath(testRootFolder() + QStringLiteral("/"));
        m_main->resize(1200, 800);
        m_main->show();
        m_main->activateWindow();
        // Key sequences and the focus check depend on the window being the active one.
        QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
    }

    // Without this, init() would build the next window while the old one still exists, because
    // make_unique runs before the assignment releases the previous object.
    void cleanup() { m_main.reset(); }

    // Opens the pane by key and closes it by the menu entry, so both ways are exercised, and the
    // entry's check mark has to follow each time.
    void menuEntryAndKeyOpenAndCloseThePane()
    {
        QAction *entry = m_main->action(QStringLiteral("mnuWindowLivePreview"));
        QVERIFY(entry);
        QVERIFY(entry->isEnabled());
        // text() returns a copy, so removing the mnemonic marks here leaves the action itself as
        // it was.
        QCOMPARE(entry->text().remove(QLatin1Char('&')), QStringLiteral("Live Preview"));
        QVERIFY(m_main->menu(QStringLiteral("mnuWindow"))->actions().contains(entry));
        // The pane is not made with the window; it is still missing until the preview is first
        // opened.
        QVERIFY(!preview().pane());

        PageWindow *page = openPage(QStringLiteral("index.htm"), "<p>x</p>\n");
        QVERIFY(page);
        // The key is sent to the editor widget, so the shortcut has to work while the keyboard is
        // in a page.
        QTest::keySequence(page->editor()->widget(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
        QTRY_VERIFY(preview().isOpen());
        QVERIFY(entry->isChecked());
        entry->trigger();
        QVERIFY(!preview().isOpen());
        QVERIFY(!entry->isChecked());
    }

    void unsavedTextIsShownWithThePagesStyleSheet()
    {
        PageWindow *page = openPage(QStringLiteral("index.htm"),
                                    "<html><head><link rel=\"stylesheet\" href=\"style.css\"></head>\n"
                                    "<body><p id=\"t\">saved</p></body></html>\n");
        QVERIFY(page);
        QVERIFY(openPane());
        // The state before typing: the text from the file, and red from a style sheet found
        // through its relative address.
        QCOMPARE(js(QStringLiteral("document.getElementById('t').textContent")).toString(), QStringLiteral("saved"));
        QCOMPARE(js(QStringLiteral("getComputedStyle(document.getElementById('t')).color")).toString(),
                 QStringLiteral("rgb(255, 0, 0)"));

        const int at = page->editor()->text().indexOf(QStringLiteral("saved"));
        // The two leading characters take more than one byte in UTF-8, so a wrong encoding on the
        // way to the engine would show in the comparison below.
        QVERIFY(typeAndWait(page, at, QStringLiteral("é€ typed ")));
        QCOMPARE(js(QStringLiteral("document.getElementById('t').textContent")).toString(),
                 QStringLiteral("é€ typed saved"));
        // Nothing was written for it: the page is still changed and its file as it was.
        QVERIFY(page->modified());
        QVERIFY(readFileBytes(m_site + QStringLiteral("index.htm")).contains("\"t\">saved"));
        // The two files are index.htm and style.css; a helper copy left beside the page would make
        // three.
        QCOMPARE(QDir(m_site).entryList(QDir::Files).size(), 2);
        // The keyboard stays with the page.
        QCOMPARE(QApplication::focusWidget(), page->editor()->widget());
    }

    void styleSheetPageRedrawsTheLastHtmlPageWithItsEdits()
    {
        PageWindow *html = openPage(QStringLiteral("index.htm"),
                                    "<link rel=\"stylesheet\" href=\"style.css\"><p id=\"t\">x</p>\n");
        QVERIFY(html);
        QVERIFY(openPane());
        PageWindow *css = openPage(QStringLiteral("style.css"), readFileBytes(m_site + QStringLiteral("style.css")));
        QVERIFY(css);
        // The style sheet is now the active page, yet the pane keeps showing the HTML page that
        // links it.
        QCOMPARE(m_main->workspace().activePage(), css);
        QCOMPARE(preview().shownPage(), html);

        // The later rule wins, so only the unsaved text can turn it blue.
        QVERIFY(typeAndWait(css, css->editor()->textLength(), QStringLiteral("p { color: rgb(0, 0, 255); }\n")));
        QCOMPARE(preview().shownPage(), html);
        QCOMPARE(js(QStringLiteral("getComputedStyle(document.getElementById('t')).color")).toString(),
                 QStringLiteral("rgb(0, 0, 255)"));
    }

    void closingTheShownPageEmptiesThePane()
    {
        PageWindow *html = openPage(QStringLiteral("index.htm"), "<p id=\"t\">shown</p>\n");
        QVERIFY(html);
        QVERIFY(openPane());
        PageWindow *css = openPage(QStringLiteral("style.css"), readFileBytes(m_site + QStringLiteral("style.css")));
        QVERIFY(css);
        // The page about to be closed is the shown one but not the active one, so the pane has to
        // notice the closing of a page in the background.
        QCOMPARE(preview().shownPage(), html);

        html->close();
        // Loading the blank page finishes later than close() returns, hence the repeated check.
        QTRY_COMPARE(view()->url(), QUrl(QStringLiteral("about:blank")));
        QVERIFY(!preview().shownPage());
        QCOMPARE(js(QStringLiteral("document.getElementById('t') === null")).toBool(), true);
    }

    void scrollPositionIsKeptAcrossARedraw()
    {
        // The tall block leaves far more than 1500 pixels to scroll in a window 800 pixels high,
        // so the engine does not cut the position short.
        PageWindow *page = openPage(QStringLiteral("long.htm"),
                                    "<body style=\"margin:0\"><p id=\"t\">top</p><div style=\"height:6000px\"></div></body>\n");
        QVERIFY(page);
        QVERIFY(openPane());
        js(QStringLiteral("window.scrollTo(0, 1500)"));
        QTRY_COMPARE(js(QStringLiteral("window.scrollY")).toInt(), 1500);
        // The engine reports its scroll position to the window's side a moment later.
        QTRY_COMPARE(int(view()->page()->scrollPosition().y()), 1500);

        QVERIFY(typeAndWait(page, page->editor()->text().indexOf(QStringLiteral("top")), QStringLiteral("new ")));
        QCOMPARE(js(QStringLiteral("document.getElementById('t').textContent")).toString(), QStringLiteral("new top"));
        // Checked repeatedly, since the position may be put back a little after the redraw is
        // signalled.
        QTRY_COMPARE(js(QStringLiteral("window.scrollY")).toInt(), 1500);
    }

    void consoleMessagesAreListedAndLeadToTheirLine()
    {
        PageWindow *page = openPage(QStringLiteral("index.htm"), "<html><body>\n"
                                                                 "<p>a</p>\n"
                                                                 "<script>\n"
                                                                 "console.log('hello');\n"
                                                                 "notDefinedAnywhere();\n"
                                                                 "</script>\n"
                                                                 "</body></html>\n");
        QVERIFY(page);
        QVERIFY(openPane());
        QTRY_COMPARE(messageTexts().size(), 2);
        QCOMPARE(messageTexts().at(0), QStringLiteral("hello@4"));
        QVERIFY2(messageTexts().at(1).contains(QLatin1String("notDefinedAnywhere")), qPrintable(messageTexts().at(1)));
        QVERIFY(messageTexts().at(1).endsWith(QLatin1String("@5")));

        page->editor()->setSelStart(0);
        QTreeWidget *list = preview().pane()->messages();
        QTreeWidgetItem *error = list->topLevelItem(1);
        // Item views take mouse events on their viewport, and visualItemRect() is given in
        // viewport coordinates.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(error).center());
        QCOMPARE(m_main->workspace().activePage(), page);
        const QString text = page->editor()->text();
        QCOMPARE(text.left(page->editor()->selStart()).count(QLatin1Char('\n')), 4);
    }

    void followedLinkOpensInTheDesktopsBrowser_data()
    {
        QTest::addColumn<QByteArray>("href");
        QTest::addColumn<QString>("opened");
        // Where the expected address holds %1, the test puts in the site folder.
        QTest::newRow("the site's own page") << QByteArray("other.htm") << QStringLiteral("%1other.htm");
        QTest::newRow("a web address") << QByteArray("https://example.invalid/a?b=c")
                                       << QStringLiteral("https://example.invalid/a?b=c");
        // The value closes the href quote itself and opens one for target; the quote that follows
        // in the page text closes that: href="other.htm" target="_blank".
        QTest::newRow("into a new window") << QByteArray("other.htm\" target=\"_blank") << QStringLiteral("%1other.htm");
    }
    void followedLinkOpensInTheDesktopsBrowser()
    {
        QFETCH(QByteArray, href);
        QFETCH(QString, opened);
        // Both kinds are mapped to the test browser, because the rows cover a local HTML file as
        // well as an https address.
        QVERIFY(BrowserFixture::writeFile(BrowserFixture::mimeappsPath(),
                                          "[Default Applications]\ntext/html=pelmora-test-browser.desktop\n"
                                          "x-scheme-handler/https=pelmora-test-browser.desktop\n"));
        QVERIFY(writeFileBytes(m_site + QStringLiteral("other.htm"), "<p>other</p>\n"));
        // Without a margin the link covers 300 by 100 pixels from the top left corner, so the
        // click at 40, 40 lands on it.
        PageWindow *page = openPage(QStringLiteral("index.htm"),
                                    "<body style=\"margin:0\"><a id=\"l\" href=\"" + href
                                        + "\" style=\"display:block;width:300px;height:100px\">link</a></body>\n");
        QVERIFY(page);
        QVERIFY(openPane());
        const QUrl shown = view()->url();

        // A real click, where the link is drawn.
        QWidget *target = view()->focusProxy();
        // QWebEngineView passes input to an inner widget, its focus proxy; a click sent to the
        // view itself would not reach the page.
        QVERIFY(target);
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(40, 40));
        QTRY_VERIFY_WITH_TIMEOUT(!BrowserFixture::recordedArguments().isEmpty(), 15000);
        // arg() is applied just to the rows with a place marker; the web address goes through
        // unchanged.
        QCOMPARE(BrowserFixture::recordedArguments(),
                 QStringList{opened.startsWith(QLatin1String("%1")) ? opened.arg(m_site) : opened});
        // The pane stayed on the page.
        QCOMPARE(view()->url(), shown);
        QCOMPARE(js(QStringLiteral("document.getElementById('l').textContent")).toString(), QStringLiteral("link"));
        QVERIFY(scriptedPrompter().calls.isEmpty());
    }

    void pageReadsOnlyUnderItsOwnFolder_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("readable");
        QTest::newRow("beside the page") << "inside.txt" << true;
        QTest::newRow("in a subfolder") << "sub/deeper.txt" << true;
        QTest::newRow("the folder above") << "../outside.txt" << false;
        QTest::newRow("through a link out") << "link-out/outside.txt" << false;
        QTest::newRow("absolute path") << "%1../outside.txt" << false;
        QTest::newRow("file address") << "file://%1../outside.txt" << false;
    }
    void pageReadsOnlyUnderItsOwnFolder()
    {
        QFETCH(QString, address);
        QFETCH(bool, readable);
        // cleanPath() folds the "..", giving the site folder above pages without touching the
        // disk.
        const QString above = QDir::cleanPath(m_site + QStringLiteral(".."));
        QVERIFY(writeFileBytes(above + QStringLiteral("/outside.txt"), "SECRET"));
        QVERIFY(writeFileBytes(m_site + QStringLiteral("inside.txt"), "OPEN"));
        QVERIFY(QDir().mkpath(m_site + QStringLiteral("sub")));
        QVERIFY(writeFileBytes(m_site + QStringLiteral("sub/deeper.txt"), "OPEN"));
        // The address link-out/outside.txt looks as if it lay under the page's folder, while the
        // file it reaches lies above it. Comparing path texts would not tell the two apart.
        QVERIFY(QFile::link(above, m_site + QStringLiteral("link-out")));
        QVERIFY(openPage(QStringLiteral("index.htm"), "<p>reader</p>\n"));
        QVERIFY(openPane());

        const QString url = address.contains(QLatin1String("%1")) ? address.arg(m_site) : address;
        // The request is synchronous, so the script's value is the finished answer: status and
        // text joined by a colon, or "refused" when the engine throws.
        const QString read = js(QStringLiteral("(function(){try{var x=new XMLHttpRequest();x.open('GET','%1',false);"
                                               "x.send();return x.status+':'+x.responseText;}catch(e){return 'refused';}})()")
                                    .arg(url))
                                 .toString();
        // A readable file must give exactly "200:OPEN". For the others either a thrown error or an
        // empty answer will do, as long as the file's text does not come through.
        if (readable)
            QCOMPARE(read, QStringLiteral("200:OPEN"));
        else
            QVERIFY2(!read.contains(QLatin1String("SECRET")), qPrintable(read));
    }

    void pageWithoutAFileReadsNothing()
    {
        // This folder is also the temp path set in init(), so the file lies where an unsaved page
        // might be given its base address.
        QVERIFY(writeFileBytes(testRootFolder() + QStringLiteral("/near.txt"), "NEAR"));
        PageWindow *page = m_main->fileCommands()->newDocument();
        QVERIFY(page);
        QVERIFY(openPane());
        const QString read = js(QStringLiteral("(function(){try{var x=new XMLHttpRequest();x.open('GET','near.txt',false);"
                                               "x.send();return x.status+':'+x.responseText;}catch(e){return 'refused';}})()"))
                                 .toString();
        QVERIFY2(!read.contains(QLatin1String("NEAR")), qPrintable(read));
    }
};

// The test class is declared in this source file, so the moc output is included below to supply
// its meta-object code.
PELMORA_TEST_MAIN(LivePreviewTest)
#include "tst_live_preview.moc"
