/*
 * Checks the page area's switch between separate windows and tabs on a real ProgramWindow: the two
 * menu actions, the QMdiArea mode, the window commands and the stored choice must agree. Before
 * each test the stored display choice is removed and a new window built, so the tests begin in the
 * default view. A second build() within a test keeps the store, which shows that the choice
 * outlives the window. Closing a tab is followed through to the scripted prompt and the
 * workspace's page list.
 */
#include "app/ProgramWindow.h"
#include "core/files/DisplayOptions.h"
#include "core/files/EditorSettings.h"
#include "editing/EditCommands.h"
#include "files/FileCommands.h"
#include "shell/PageEditor.h"
#include "shell/PageWindow.h"
#include "shell/Workspace.h"
#include "support/ScriptedPrompter.h"
#include "support/TestMain.h"

#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <QTabBar>
#include <QtTest>

#include <memory>

namespace {
// A caption as shown: the access key's "&" left out, "&&" shown as "&".
QString shown(const QString &caption)
{
    // "&&" is parked as character 1 while the single ampersands go: "A && &B" becomes "A \1 B",
    // then "A & B". Removing "&" first would lose the escaped one too.
    QString t = caption;
    return t.replace(QLatin1String("&&"), QString(QChar(1))).remove(QLatin1Char('&')).replace(QChar(1), QLatin1Char('&'));
}
} // namespace

// The page area's two views, chosen in the Window menu and kept in the option store.
class PageTabsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramWindow> main;

    void build()
    {
        // On a rebuild the new window is constructed before the assignment destroys the old one,
        // so it must find the choice already stored.
        main = std::make_unique<ProgramWindow>(testServices());
        main->workspace().setTempPath(testRootFolder() + QStringLiteral("/temp/"));
        main->show();
    }
    // Looked up on each call, because build() replaces the window and its area with it.
    QMdiArea *area() const { return main->findChild<QMdiArea *>(QStringLiteral("mdiArea")); }

private slots:
    void init()
    {
        scriptedPrompter().clear();
        // Must come before build(): the window takes its view from the store when it is made.
        EditorSettings().remove(QStringLiteral("Display"), QString());
        build();
    }
    void cleanup() { main.reset(); }

    void windowsByDefaultTabsStored()
    {
        QMenu *view = main->menu(QStringLiteral("mnuWindowView"));
        QVERIFY(view);
        QCOMPARE(shown(view->title()), QStringLiteral("View"));
        QAction *windows = main->action(QStringLiteral("mnuWindowViewWindows"));
        QAction *tabs = main->action(QStringLiteral("mnuWindowViewTabs"));
        QCOMPARE(shown(windows->text()), QStringLiteral("Windows"));
        QCOMPARE(shown(tabs->text()), QStringLiteral("Tabs"));
        QVERIFY(windows->isChecked() && !tabs->isChecked());
        QCOMPARE(area()->viewMode(), QMdiArea::SubWindowView);
        for (QAction *a : main->editCommands()->windowStateActions())
            QVERIFY(a->isEnabled());

        tabs->trigger();
        QVERIFY(tabs->isChecked() && !windows->isChecked());
        QCOMPARE(area()->viewMode(), QMdiArea::TabbedView);
        QVERIFY(area()->tabsClosable() && area()->tabsMovable());
        for (QAction *a : main->editCommands()->windowStateActions())
            QVERIFY(!a->isEnabled());
        // A fresh EditorSettings sees the choice while the window is still open, so it is stored
        // on the trigger, not at closing.
        QCOMPARE(storedViewMode(EditorSettings()), PageViewMode::Tabs);

        // No clearing here, unlike init(). The action pointers above die with the old window,
        // hence the new lookups below.
        build();
        QCOMPARE(area()->viewMode(), QMdiArea::TabbedView);
        QVERIFY(main->action(QStringLiteral("mnuWindowViewTabs"))->isChecked());
        main->action(QStringLiteral("mnuWindowViewWindows"))->trigger();
        QCOMPARE(area()->viewMode(), QMdiArea::SubWindowView);
        QCOMPARE(storedViewMode(EditorSettings()), PageViewMode::Windows);
    }

    void windowCommandsDoNothingWithTabs()
    {
        main->action(QStringLiteral("mnuWindowViewTabs"))->trigger();
        PageWindow *page = main->fileCommands()->newDocument();
        QVERIFY(page);
        const Qt::WindowStates before = main->windowState();
        // Called directly: the menu actions are disabled with tabs, and triggering a disabled
        // action does nothing.
        main->editCommands()->setWindowState(EditCommands::Minimized);
        QCOMPARE(main->windowState(), before);
    }

    void tabCloseAsksTheCloseQuestion()
    {
        main->action(QStringLiteral("mnuWindowViewTabs"))->trigger();
        PageWindow *first = main->fileCommands()->newDocument();
        PageWindow *second = main->fileCommands()->newDocument();
        QVERIFY(first && second);
        first->setWindowTitle(QStringLiteral("one.htm"));
        first->editor()->setText(QStringLiteral("changed"));
        QTabBar *bar = area()->findChild<QTabBar *>();
        QVERIFY(bar);
        QCOMPARE(bar->count(), 2);
        QVERIFY(bar->isMovable());
        scriptedPrompter().messageAnswers = {MsgAnswer::No};
        QSignalSpy closed(first, &PageWindow::pageClosed);
        // Index 0 is the first page's tab. The spy must exist before this, or a close handled at
        // once would go uncounted.
        emit bar->tabCloseRequested(0);
        QTRY_COMPARE(closed.count(), 1);
        QCOMPARE(scriptedPrompter().calls.size(), 1);
        QVERIFY(scriptedPrompter().calls.at(0).text.startsWith(QLatin1String("ONE.HTM has changed since last saved")));
        QCOMPARE(main->workspace().pages(), QList<PageWindow *>{second});
        QCOMPARE(bar->count(), 1);
    }
};

PELMORA_TEST_MAIN(PageTabsTest)
#include "tst_page_tabs.moc"
