// The first of two real processes in the crash recovery test: opens the file given (or a
// new page), types into it as a user would, waits until its recovery copy is on disk,
// says "ready" on stdout and waits to be killed. Runs in the caller's HOME and XDG folders.
// A second argument changes what happens: "delete" deletes the file instead of typing
// (the page becomes modified without a key pressed); "server" takes the first argument
// for a path on the first stored site and opens that file from the server.
#include "core/common/BrowserLauncher.h"
#include "core/common/Clock.h"
#include "core/common/Services.h"
#include "core/common/TransferActivity.h"
#include "core/ftp/Keyring.h"
#include "core/ftp/SiteList.h"
#include "core/files/EditorSettings.h"
#include "core/files/SettingsStore.h"
#include "core/ftp/Scrambler.h"
#include "core/ftp/SiteList.h"
#include "ftp/RemotePages.h"
#include "ftp/UploadCommands.h"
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
    const SettingsStore store(SettingsStore::defaultPath());
    EditorSettings settings(store);
    SystemClock clock;
    DesktopBrowserLauncher browser;
    TransferActivity transfers;
    Keyring keyring;
    SiteList sites(store, keyring);
    const Services services{prompter, settings, clock, browser, transfers, keyring, sites, store};
    ProgramWindow main(services);
    main.show();
    const QByteArray mode = argc > 2 ? QByteArray(argv[2]) : QByteArray();
    const QString file = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    main.startup(mode == "server" ? QString() : file);
    PageWindow *page = main.workspace().activePage();
    if (mode == "server") {
        const SiteList::UploadSite site = sites.site(0);
        const SiteLogin login{site.url, site.user, sites.storedPasswordOf(0, scrambleKey(settings)), site.details};
        RemotePages &remote = main.uploadCommands()->remotePages();
        page = remote.open(remote.session(login), file, false);
    }
    if (!page)
        return 3;
    if (mode == "delete") {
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
