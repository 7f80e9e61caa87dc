/*
 * Runs a Workspace on bare Qt widgets and checks its page list and signals, its two status labels,
 * and a cut made through EditCommands. Each test builds its own Frame, so no pages carry over; the
 * clipboard and the scripted prompter are shared by the whole process.
 */
#include "core/common/Services.h"
#include "editing/EditCommands.h"
#include "shell/PageEditor.h"
#include "shell/PageWindow.h"
#include "shell/Workspace.h"
#include "support/ScriptedPrompter.h"
#include "support/TestMain.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMdiArea>
#include <QSignalSpy>
#include <QtTest>

// A command family on a workspace of its own: no main window, no other family.
class WorkspaceTest : public QObject
{
    Q_OBJECT

    struct Frame
    {
        // The order of the members matters. The workspace takes references to the widgets above it
        // and is destroyed before them; the window goes last and deletes its children area, line
        // and status.
        QWidget window;
        QMdiArea *area = new QMdiArea(&window);
        QLabel *line = new QLabel(&window);
        QLabel *status = new QLabel(&window);
        Workspace workspace{testServices(), *area, window, *line, *status};
    };

private slots:
    void documentsComeAndGoWithTheFirstAndLastPage()
    {
        Frame f;
        QSignalSpy available(&f.workspace, &Workspace::documentsAvailable);
        QSignalSpy added(&f.workspace, &Workspace::pageAdded);
        QVERIFY(!f.workspace.hasPages());
        PageWindow *first = f.workspace.addPage();
        PageWindow *second = f.workspace.addPage();
        QCOMPARE(added.size(), 2);
        // Two pages bring one signal: it marks the change between no page and some, not each page.
        QCOMPARE(available.size(), 1);
        QCOMPARE(available.at(0).at(0).toBool(), true);
        QCOMPARE(f.workspace.pages(), (QList<PageWindow *>{first, second}));

        first->close();
        QVERIFY(f.workspace.hasPages());
        second->close();
        QVERIFY(!f.workspace.hasPages());
        QCOMPARE(available.size(), 2);
        QCOMPARE(available.at(1).at(0).toBool(), false);
        // Neither page was edited, so closing them must not ask anything.
        QVERIFY(scriptedPrompter().calls.isEmpty());
    }

    void statusLabelsShowWhatTheFamiliesReport()
    {
        Frame f;
        f.workspace.showLineNumber(7);
        f.workspace.showStatus(QStringLiteral("Saved :  /site/a.htm"));
        QCOMPARE(f.line->text(), QStringLiteral("Current Line No: 7"));
        QCOMPARE(f.status->text(), QStringLiteral("Saved :  /site/a.htm"));
    }

    void editCommandsActOnTheActivePage()
    {
        Frame f;
        EditCommands edit(f.workspace, nullptr);
        PageWindow *page = f.workspace.addPage();
        page->show();
        f.workspace.activatePage(page);
        page->editor()->setText(QStringLiteral("one two"));
        page->editor()->select(0, 3);

        // The actions do not follow the selection by themselves here, so they are refreshed after
        // it changes. A disabled QAction would ignore trigger().
        edit.refreshEditActions();
        QAction *cut = edit.findChild<QAction *>(QStringLiteral("mnuEditCut"));
        QVERIFY(cut && cut->isEnabled());
        cut->trigger();
        QCOMPARE(page->editor()->text(), QStringLiteral(" two"));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("one"));
        // The cut has left nothing selected, which must switch the action off.
        edit.refreshEditActions();
        QVERIFY(!cut->isEnabled());
    }
};

PELMORA_TEST_MAIN(WorkspaceTest)
#include "tst_workspace.moc"
