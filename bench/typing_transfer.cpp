// The program as it runs (its own main window, every command wired in) with a page open and,
// once asked, a batch of transfers going in its transfers panel without end: the site's folder
// up, then back down, again and again (or one large file up and down). bench/typing_transfer.sh
// types into the page meanwhile with the typing benchmark's key tool.
// Usage: bench_typing_transfer PAGE ftp|ftps|sftp LOCAL REMOTE_FOLDER
//   LOCAL: a folder (its contents go up) or one file. The batch starts when the file named by
//   $PELMORA_BENCH_GO exists (checked every 100 ms) and stops when it is gone again.
// The server comes from the BENCH_* variables of the site benchmark kit's env file. Every
// question is answered Yes (the kit's own loopback servers); any other message is printed.

#include "KitSite.h"
#include "app/ProgramWindow.h"
#include "core/common/BrowserLauncher.h"
#include "core/common/Clock.h"
#include "core/common/Prompter.h"
#include "core/common/Services.h"
#include "core/common/TransferActivity.h"
#include "core/files/EditorSettings.h"
#include "core/files/SettingsStore.h"
#include "core/ftp/Keyring.h"
#include "core/ftp/SiteList.h"
#include "core/transfer/TransferEngine.h"
#include "shell/Workspace.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>

namespace {

class YesPrompter : public Prompter
{
public:
    MsgAnswer message(const QString &title, const QString &text, MsgButtons, MsgIcon, bool, const QString &) override
    {
        std::fprintf(stderr, "message: %s: %s\n", qPrintable(title), qPrintable(text));
        return MsgAnswer::Yes;
    }
    std::optional<QString> input(const InputRequest &) override { return std::nullopt; }
    std::optional<QString> chooseFile(const FileDialogRequest &) override { return std::nullopt; }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pelmora"));
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        std::fprintf(stderr, "usage: %s PAGE ftp|ftps|sftp LOCAL REMOTE_FOLDER\n", argv[0]);
        return 2;
    }
    const QFileInfo local(args[3]);
    const QString remote = args[4];
    const QString go = qEnvironmentVariable("PELMORA_BENCH_GO");

    YesPrompter prompter;
    TransferActivity activity;
    const SettingsStore store(SettingsStore::defaultPath());
    EditorSettings settings(store);
    SystemClock clock;
    DesktopBrowserLauncher browser;
    Keyring keyring;
    SiteList sites(store, keyring);
    const Services services{prompter, settings, clock, browser, activity, keyring, sites, store};
    ProgramWindow main(services);
    main.placeOnScreen();
    main.show();
    main.startup(args[1]);

    TransferEngine &engine = main.workspace().transfers();
    const TransferSite site = kitSite(args[2], 2);
    // Each download goes into a fresh folder of its own (removing the last one's 2,000 files
    // would hold up the window's thread here, which is the benchmark's doing, not the program's).
    const QString scratch = qEnvironmentVariable("PELMORA_BENCH_SCRATCH", QDir::tempPath());
    int round = 0;
    bool up = true;
    bool running = false;
    QElapsedTimer since;
    since.start();
    // Up, then down into a scratch folder, as long as the go file is there.
    const auto next = [&] {
        if (go.isEmpty() || !QFileInfo::exists(go)) {
            running = false;
            return;
        }
        running = true;
        if (up) {
            engine.upload(site, {local.absoluteFilePath()}, remote);
        } else {
            const QString back = scratch + QStringLiteral("/back%1").arg(++round);
            QDir().mkpath(back);
            TransferItem item;
            item.remotePath = remote + QLatin1Char('/') + local.fileName();
            item.folder = local.isDir();
            item.size = local.isDir() ? -1 : local.size();
            engine.download(site, {item}, back);
        }
        std::fprintf(stderr, "%8lld ms batch %s\n", qlonglong(since.elapsed()), up ? "up" : "down");
        up = !up;
    };
    QObject::connect(&engine, &TransferEngine::batchFinished, &app, [&](const TransferBatchSummary &s) {
        std::fprintf(stderr, "%8lld ms batch over: %d finished, %d failed\n", qlonglong(since.elapsed()), s.finished,
                     s.failed);
        engine.clearFinished();
        QTimer::singleShot(0, &app, next);
    });
    // The window's thread held up: a timer due every 2 ms that comes late tells how long.
    QTimer watch;
    QElapsedTimer lastTick;
    lastTick.start();
    QObject::connect(&watch, &QTimer::timeout, &app, [&] {
        const qint64 gap = lastTick.nsecsElapsed() / 1000000;
        lastTick.start();
        if (gap >= 12)
            std::fprintf(stderr, "%8lld ms stall of %lld ms%s\n", qlonglong(since.elapsed()), qlonglong(gap),
                         running ? " (batch going)" : "");
    });
    watch.setTimerType(Qt::PreciseTimer);
    watch.start(2);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (!running)
            next();
    });
    poll.start(100);
    return app.exec();
}
