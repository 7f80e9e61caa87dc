/*
 * Checks how the desktop's program for an HTML file is found, how its Exec line turns into an
 * argument list and how it is started. The table test hands made-up Exec lines straight to
 * execArguments; the others write desktop entries and an association list into the test's own XDG
 * folders and ask a DesktopBrowserLauncher what it finds there. One test really starts the
 * recorder script and reads back the arguments it got. The folders are shared, so each lookup test
 * first puts the association list into the state it needs.
 */
#include "BrowserFixture.h"
#include "core/common/BrowserLauncher.h"
#include "support/CoreTestMain.h"

#include <QtTest>

class BrowserLauncherTest : public QObject
{
    Q_OBJECT

private slots:
    // When this fails, Qt Test runs none of the test functions, so no lookup can reach the
    // system's own associations.
    void initTestCase() { QVERIFY(BrowserFixture::isolate()); }

    void execLineGivesArguments_data()
    {
        QTest::addColumn<QString>("exec");
        QTest::addColumn<QStringList>("expected");
        // The blank shows that a path is not split into words, and the $$ that nothing undoes or
        // expands it. In the URL form the blank becomes %20 while $$ stays.
        const QString f = QStringLiteral("/my site/$$index.htm");
        const QString url = QStringLiteral("file:///my%20site/$$index.htm");
        QTest::newRow("file code") << "browser %f" << QStringList{"browser", f};
        QTest::newRow("url code") << "browser --new-window %U" << QStringList{"browser", "--new-window", url};
        QTest::newRow("no code: file goes last") << "browser -x" << QStringList{"browser", "-x", f};
        QTest::newRow("quoted program with blanks")
            << "\"/opt/web browser/run\" %u" << QStringList{"/opt/web browser/run", url};
        // Without the C++ escapes the quoted word reads "a \"b\" \$c \\d"; it must come out as the
        // single argument a "b" $c \d.
        QTest::newRow("escapes inside quotes") << "sh \"a \\\"b\\\" \\$c \\\\d\" %f" << QStringList{"sh", "a \"b\" $c \\d", f};
        QTest::newRow("percent sign and file inside a word")
            << "browser --zoom=100%% --file=%f" << QStringList{"browser", "--zoom=100%", "--file=" + f};
        // %i gives two arguments, --icon and the icon's name, and %c gives the program's name; %d
        // vanishes without leaving an empty argument behind.
        QTest::newRow("icon, name and dropped codes")
            << "browser %i %c %d %f" << QStringList{"browser", "--icon", "web", "Web", f};
        // \s becomes a blank before the line is split into words, so here the quotes hold the name
        // together, while in the next row the same text falls into two arguments.
        QTest::newRow("value escape for a blank, quoted") << "\"my\\sbrowser\" %f" << QStringList{"my browser", f};
        QTest::newRow("value escape for a blank, bare") << "my\\sbrowser %f" << QStringList{"my", "browser", f};
        QTest::newRow("unclosed quote") << "\"browser %f" << QStringList{};
        QTest::newRow("empty") << "" << QStringList{};
    }
    void execLineGivesArguments()
    {
        QFETCH(QString, exec);
        QFETCH(QStringList, expected);
        QCOMPARE(DesktopBrowserLauncher::execArguments(exec, QStringLiteral("/my site/$$index.htm"), QString(),
                                                       QStringLiteral("Web"), QStringLiteral("web")),
                 expected);
    }

    void registeredHandlerIsFoundAndGetsTheFileAsOneArgument()
    {
        QVERIFY(BrowserFixture::registerAsDefault(true));
        const QString file = testRootFolder() + QStringLiteral("/a site/$$my page.htm");
        QVERIFY(BrowserFixture::writeFile(file, "<HTML></HTML>\r\n"));
        QCOMPARE(DesktopBrowserLauncher::mimeTypeOf(file), QStringLiteral("text/html"));

        DesktopBrowserLauncher launcher;
        const auto browser = launcher.findBrowser(file);
        QVERIFY(browser);
        QCOMPARE(browser->program, BrowserFixture::recorderPath());
        QCOMPARE(browser->arguments, QStringList{file});
        QVERIFY(launcher.start(*browser));
        // The recorder runs as a process of its own, so its record is waited for.
        QTRY_COMPARE(BrowserFixture::recordedArguments(), QStringList{file});
    }

    void noAssociationFindsNothing()
    {
        // The recorder's desktop entry may still be there from the test before; only the list
        // naming it as the default is gone.
        QVERIFY(BrowserFixture::registerAsDefault(false));
        DesktopBrowserLauncher launcher;
        QVERIFY(!launcher.findBrowser(testRootFolder() + QStringLiteral("/page.htm")));
    }

    void thisProgramAsTheHtmlHandlerGivesWayToTheWebBrowser_data()
    {
        QTest::addColumn<bool>("webBrowser");
        QTest::newRow("a web browser is set") << true;
        QTest::newRow("no web browser") << false;
    }
    void thisProgramAsTheHtmlHandlerGivesWayToTheWebBrowser()
    {
        QFETCH(bool, webBrowser);
        // The editor itself may be the desktop's program for HTML: it would open the copy as a page.
        QVERIFY(BrowserFixture::writeFile(
            qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications/pelmora-self.desktop"),
            "[Desktop Entry]\nType=Application\nName=Self\nExec="
                + QFile::encodeName(QCoreApplication::applicationFilePath()) + " %f\n"));
        QByteArray list = "[Default Applications]\ntext/html=pelmora-self.desktop\n";
        if (webBrowser)
            list += "x-scheme-handler/http=pelmora-test-browser.desktop\n";
        QVERIFY(BrowserFixture::writeFile(BrowserFixture::mimeappsPath(), list));
        const QString file = testRootFolder() + QStringLiteral("/$$page.htm");

        const auto browser = DesktopBrowserLauncher().findBrowser(file);

        // With this program as the only candidate the answer must be nothing, not the program
        // itself.
        if (!webBrowser) {
            QVERIFY(!browser);
            return;
        }
        QVERIFY(browser);
        QCOMPARE(browser->program, BrowserFixture::recorderPath());
        QCOMPARE(browser->arguments, QStringList{file});
    }

    void missingProgramCountsAsNoAssociation()
    {
        // The list written here is replaced below, so text/html ends up naming only the entry
        // whose program does not exist.
        QVERIFY(BrowserFixture::registerAsDefault(true));
        QVERIFY(BrowserFixture::writeFile(
            qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications/pelmora-gone.desktop"),
            "[Desktop Entry]\nType=Application\nName=Gone\nExec=/nonexistent/browser %f\n"));
        QVERIFY(BrowserFixture::writeFile(BrowserFixture::mimeappsPath(),
                                          "[Default Applications]\ntext/html=pelmora-gone.desktop\n"));
        DesktopBrowserLauncher launcher;
        QVERIFY(!launcher.findBrowser(testRootFolder() + QStringLiteral("/page.htm")));
        QVERIFY(!launcher.start({QStringLiteral("/nonexistent/browser"), {}}));
    }
};

PELMORA_CORE_TEST_MAIN(BrowserLauncherTest)
#include "tst_browser_launcher.moc"
