// The first of two real processes in the crash recovery test: opens the file given (or a
// new page), types into it as a user would ("delete" as the second argument: deletes the
// file instead, which leaves the page modified without a key pressed), waits until its
// recovery copy is on disk, says "ready" on stdout and waits to be killed. Runs in the
// caller's HOME and XDG folders.
#include "core/common/BrowserLauncher.h"
#include "core/common/Clock.h"
#include "core/common/Services.h"
#include "core/files/EditorSettings.h"
#include "files/FileCommands.h"
#include "app/ProgramWindow.h"
#include "shell/PageEditor.h"
#include "shell/PageRecovery.h"
#include "shell/PageWindow.h"
#include "shell/Workspace.h"
#include "support/ScriptedPrompter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pelmora"));
    ScriptedPrompter prompter;
    EditorSettings settings;
    SystemClock clock;
    DesktopBrowserLauncher browser;
    const Services services{prompter, settings, clock, browser};
    ProgramWindow main(services);
    main.show();
    main.startup(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString());
    PageWindow *page = main.workspace().activePage();
    if (!page)
        return 3;
    if (argc > 2 && qstrcmp(argv[2], "delete") == 0) {
        if (!QFile::remove(page->filePath()))
            return 5;
        page->checkFileOnDisk();
    } else {
        page->editor()->setFocus();
        page->editor()->setSelStart(0);
        QTest::keyClicks(page->editor()->widget(), QStringLiteral("typed before the kill "));
    }
    const QDir folder(main.pageRecovery()->store().folder());
    // The copy follows the last key by the recovery delay.
    for (int i = 0; i < 200 && folder.entryList({QStringLiteral("*.page")}, QDir::Files).isEmpty(); ++i)
        QTest::qWait(50);
    main.pageRecovery()->store().flush();
    if (folder.entryList({QStringLiteral("*.page")}, QDir::Files).isEmpty())
        return 4;
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
