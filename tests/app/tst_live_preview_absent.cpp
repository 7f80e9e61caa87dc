/*
 * Starts the program with a preview module that is missing or cannot be loaded and checks how the
 * menu entry, the shortcut and the prompts behave. Each test hands start() a module path, which
 * passes it on through an environment variable before building the window. A missing file disables
 * the entry from the beginning, while a broken one is found out when the pane is first opened.
 * Both tests end in pagesStillWork(), which types and saves a page in the same window.
 */
#include "app/ProgramWindow.h"
#include "editing/LivePreviewCommands.h"
#include "files/FileCommands.h"
#include "shell/Mnemonics.h"
#include "shell/PageEditor.h"
#include "shell/PageWindow.h"
#include "shell/Workspace.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QAction>
#include <QDir>
#include <QtTest>

// The program without its live preview: the module file missing, or one that cannot be
// loaded (as when the web engine's libraries are gone). Everything else keeps working.
class LivePreviewAbsentTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramWindow> m_main;

    QAction *entry() const { return m_main->action(QStringLiteral("mnuWindowLivePreview")); }

    // The variable is set before the window is built, so the path is in place however early the
    // preview looks for it.
    void start(const QString &modulePath)
    {
        qputenv("PELMORA_PREVIEW_MODULE", QFile::encodeName(modulePath));
        m_main = std::make_unique<ProgramWindow>(testServices());
        m_main->workspace().setTempPath(testRootFolder() + QStringLiteral("/"));
        m_main->show();
        m_main->startup(QString());
        m_main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
        // Whatever start-up itself said (its welcome) is not the preview's.
        scriptedPrompter().clear();
    }

    // A page is typed in and saved, as on any day.
    void pagesStillWork()
    {
        PageWindow *page = m_main->workspace().activePage();
        QVERIFY(page);
        QTest::keyClicks(page->editor()->widget(), QStringLiteral("still here"));
        QVERIFY(page->editor()->text().contains(QLatin1String("still here")));
        const QString path = testRootFolder() + QStringLiteral("/saved.htm");
        // The answer must be queued before the dialog is asked for, since the scripted prompter
        // replies at once in place of a user.
        scriptedPrompter().fileAnswers = {path};
        m_main->fileCommands()->showFileDialog(false, page);
        QVERIFY(readFileBytes(path).contains("still here"));
    }

private slots:
    void cleanup() { m_main.reset(); }

    void missingLibraryIsNamedInTheMenu()
    {
        // The folder "nowhere" is not created, so the path cannot lead to a file.
        const QString missing = testRootFolder() + QStringLiteral("/nowhere/pelmora_preview.so");
        start(missing);
        QVERIFY(!entry()->isEnabled());
        QCOMPARE(Mnemonics::visibleText(entry()->text()),
                 QStringLiteral("Live Preview (unavailable: the preview library is not installed)"));
        QVERIFY(entry()->toolTip().contains(missing));

        // The shortcut must do nothing while the entry is disabled: no pane is made and no message
        // appears.
        QTest::keySequence(m_main->workspace().activePage()->editor()->widget(),
                           QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
        QVERIFY(!m_main->livePreview()->pane());
        QVERIFY2(scriptedPrompter().calls.isEmpty(), qPrintable(scriptedPrompter().messageTexts().join(QLatin1Char('|'))));
        pagesStillWork();
    }

    void libraryThatCannotLoadIsReportedWhenThePaneOpens()
    {
        const QString broken = testRootFolder() + QStringLiteral("/broken/pelmora_preview.so");
        QVERIFY(QDir().mkpath(testRootFolder() + QStringLiteral("/broken")));
        // The file exists, which is enough for the entry to start out enabled; its content is no
        // library, so loading fails on the first trigger.
        QVERIFY(writeFileBytes(broken, "not a library\n"));
        start(broken);
        QVERIFY(entry()->isEnabled());

        entry()->trigger();
        QCOMPARE(scriptedPrompter().calls.size(), 1);
        const ScriptedPrompter::Call &call = scriptedPrompter().calls.first();
        QCOMPARE(call.title, QStringLiteral("Live Preview"));
        QCOMPARE(call.text, QStringLiteral("The live preview could not be started."));
        QCOMPARE(call.icon, MsgIcon::Exclamation);
        QVERIFY2(call.detail.contains(broken), qPrintable(call.detail));
        // One failed attempt takes the entry out of use, and its caption now gives a different
        // reason from the one for a missing file.
        QVERIFY(!entry()->isEnabled());
        QVERIFY(!entry()->isChecked());
        QCOMPARE(Mnemonics::visibleText(entry()->text()),
                 QStringLiteral("Live Preview (unavailable: the web engine could not be started)"));
        QVERIFY(!m_main->livePreview()->isOpen());
        pagesStillWork();
    }
};

PELMORA_TEST_MAIN(LivePreviewAbsentTest)
#include "tst_live_preview_absent.moc"
