#include "app/ProgramWindow.h"
#include "core/common/Services.h"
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
        testServices().settings.remove(QStringLiteral("Display"), QString());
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
        QCOMPARE(storedViewMode(testServices().settings), PageViewMode::Tabs);

        build();
        QCOMPARE(area()->viewMode(), QMdiArea::TabbedView);
        QVERIFY(main->action(QStringLiteral("mnuWindowViewTabs"))->isChecked());
        main->action(QStringLiteral("mnuWindowViewWindows"))->trigger();
        QCOMPARE(area()->viewMode(), QMdiArea::SubWindowView);
        QCOMPARE(storedViewMode(testServices().settings), PageViewMode::Windows);
    }

    // A changed page says so in its title bar and in its tab; the caption stays as it was set.
    void modifiedPagesAreMarked()
    {
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        PageWindow *page = main->fileCommands()->newDocument();
        const QString caption = page->windowTitle();
        const auto titleBar = [page] {
            return page->grab(QRect(0, 0, page->width(), page->widget()->geometry().top())).toImage();
        };
        const QImage clean = titleBar();
        page->editor()->setFocus();
        QTest::keyClicks(page->editor()->widget(), QStringLiteral("x"));
        QVERIFY(page->modified());
        QCOMPARE(page->windowTitle(), caption);
        QVERIFY(titleBar() != clean);
        page->setModified(false);
        QCOMPARE(titleBar(), clean);

        main->action(QStringLiteral("mnuWindowViewTabs"))->trigger();
        QTabBar *tabs = area()->findChild<QTabBar *>();
        QVERIFY(tabs);
        PageWindow *second = main->fileCommands()->newDocument();
        QCOMPARE(tabs->tabText(0), caption);
        QCOMPARE(tabs->tabText(1), second->windowTitle());
        page->setModified(true);
        QCOMPARE(tabs->tabText(0), QLatin1Char('*') + caption);
        QCOMPARE(tabs->tabText(1), second->windowTitle());
        // A new caption (Save As) keeps the mark while the page is changed.
        page->setWindowTitle(QStringLiteral("renamed.htm"));
        QCOMPARE(tabs->tabText(0), QStringLiteral("*renamed.htm"));
        QCOMPARE(page->windowTitle(), QStringLiteral("renamed.htm"));
        // Across a change of view, and cleared by a save.
        main->action(QStringLiteral("mnuWindowViewWindows"))->trigger();
        main->action(QStringLiteral("mnuWindowViewTabs"))->trigger();
        tabs = area()->findChild<QTabBar *>();
        QCOMPARE(tabs->tabText(0), QStringLiteral("*renamed.htm"));
        page->setModified(false);
        QCOMPARE(tabs->tabText(0), QStringLiteral("renamed.htm"));
    }

    // A maximised page's caption shows in the main window's, with the mark while the page is
    // changed; the page's own caption stays as it was set.
    void maximisedPageMarksTheWindowCaption()
    {
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        const QString program = main->windowTitle();
        const auto inFrame = [&program](const QString &caption) { return program + QStringLiteral(" - [") + caption + QLatin1Char(']'); };
        PageWindow *page = main->fileCommands()->newDocument();
        const QString caption = page->windowTitle();
        page->showMaximized();
        QCOMPARE(main->windowTitle(), inFrame(caption));
        page->editor()->setFocus();
        QTest::keyClicks(page->editor()->widget(), QStringLiteral("x"));
        QCOMPARE(main->windowTitle(), inFrame(QLatin1Char('*') + caption));
        QCOMPARE(page->windowTitle(), caption);

        // Another page comes forward maximised, and back again: one caption at a time.
        PageWindow *second = main->fileCommands()->newDocument();
        QTRY_VERIFY(second->isMaximized());
        QCOMPARE(main->windowTitle(), inFrame(second->windowTitle()));
        main->workspace().activatePage(page);
        QCOMPARE(main->windowTitle(), inFrame(QLatin1Char('*') + caption));

        // A new caption keeps the mark; a save clears it; Normal gives the program's title back.
        page->setWindowTitle(QStringLiteral("renamed.htm"));
        QCOMPARE(main->windowTitle(), inFrame(QStringLiteral("*renamed.htm")));
        page->setModified(false);
        QCOMPARE(main->windowTitle(), inFrame(QStringLiteral("renamed.htm")));
        page->setModified(true);
        page->showNormal();
        QCOMPARE(main->windowTitle(), program);
        // Tabs show the mark in the tab; the frame keeps the program's title.
        page->showMaximized();
        main->action(QStringLiteral("mnuWindowViewTabs"))->trigger();
        QCOMPARE(main->windowTitle(), program);
    }

    // In the Windows view a page opens as large as the page area, the next ones one cascade
    // step further in and smaller by as much.
    void pagesOpenAsLargeAsThePageArea()
    {
        main->resize(1000, 700);
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        const QSize room = area()->viewport()->size();
        PageWindow *first = main->fileCommands()->newDocument();
        QCOMPARE(first->geometry(), QRect(QPoint(0, 0), room));
        PageWindow *second = main->fileCommands()->newDocument();
        const int step = second->x();
        QVERIFY(step > 0);
        QCOMPARE(second->geometry(), QRect(step, step, room.width() - step, room.height() - step));
        // The window states keep working on such a page.
        second->showMaximized();
        QVERIFY(second->isMaximized());
        second->showNormal();
        QCOMPARE(second->geometry(), QRect(step, step, room.width() - step, room.height() - step));

        // A panel beside the pages narrows the area: pages that reached its edges keep reaching
        // them (their buttons stay in sight), and grow back with it; one inside stays as it is.
        PageWindow *inside = main->fileCommands()->newDocument();
        inside->setGeometry(10, 10, 300, 200);
        area()->resize(area()->width() - 250, area()->height() - 100);
        const QSize narrow = area()->viewport()->size();
        QVERIFY(narrow.width() < room.width());
        QCOMPARE(first->geometry(), QRect(QPoint(0, 0), narrow));
        QCOMPARE(second->geometry(), QRect(step, step, narrow.width() - step, narrow.height() - step));
        QCOMPARE(inside->geometry(), QRect(10, 10, 300, 200));
        area()->resize(area()->width() + 250, area()->height() + 100);
        QCOMPARE(area()->viewport()->size(), room);
        QCOMPARE(first->geometry(), QRect(QPoint(0, 0), room));
        QCOMPARE(second->geometry(), QRect(step, step, room.width() - step, room.height() - step));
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
