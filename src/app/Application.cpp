#include "app/Application.h"

#include "core/common/BrowserLauncher.h"
#include "core/common/Clock.h"
#include "core/common/TransferActivity.h"
#include "core/files/EditorSettings.h"
#include "core/files/SettingsStore.h"
#include "core/ftp/Keyring.h"
#include "core/ftp/SiteList.h"
#include "shell/QtPrompter.h"
#include "shell/SingleInstance.h"
#include "shell/PageWindow.h"
#include "shell/Workspace.h"
#include "app/ProgramWindow.h"
#include "files/FileCommands.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QIcon>
#include <QStringList>
#include <QTextStream>

#include <memory>

namespace {

// A hook for the tests that run the real program: with PELMORA_TEST_LOG set, the program
// appends what it does to that file (lines "listening", "handed-over", "shown", "pages"
// and "message") and answers every message itself instead of showing it.
class TestLog : public Prompter
{
public:
    explicit TestLog(const QString &path)
        : m_path(path)
    {
    }

    void line(const QString &text)
    {
        QFile f(m_path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Append))
            f.write(text.toUtf8() + '\n');
    }
    void pages(const ProgramWindow &main)
    {
        QStringList tags;
        for (const PageWindow *c : main.workspace().pages())
            tags << c->filePath();
        line(QStringLiteral("pages\t") + tags.join(QLatin1Char('\t')));
    }

    MsgAnswer message(const QString &title, const QString &text, MsgButtons buttons, MsgIcon, bool, const QString &) override
    {
        QString flat = text;
        flat.replace(QLatin1Char('\n'), QLatin1String("\\n"));
        line(QStringLiteral("message\t") + title + QLatin1Char('\t') + flat);
        if (buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoEscapeCancels)
            return MsgAnswer::No;
        return buttons == MsgButtons::Ok ? MsgAnswer::Ok : MsgAnswer::Cancel;
    }
    std::optional<QString> input(const InputRequest &) override { return std::nullopt; }
    std::optional<QString> chooseFile(const FileDialogRequest &) override { return std::nullopt; }

private:
    QString m_path;
};

void bringToFront(ProgramWindow &main)
{
    if (main.isMinimized())
        main.showNormal();
    main.show();
    main.raise();
    main.activateWindow();
}

} // namespace

int runPelmora(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pelmora"));
    // No display name: the platform would append it to every window title ("WARNING — Pelmora"),
    // and each title is meant to read exactly as given.
    QApplication::setDesktopFileName(QStringLiteral("org.pelmora.Pelmora"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/appicon/pelmora-256.png")));

    std::unique_ptr<TestLog> log;
    if (const QString logPath = qEnvironmentVariable("PELMORA_TEST_LOG"); !logPath.isEmpty())
        log = std::make_unique<TestLog>(logPath);

    // The whole command line is one path.
    const QString commandLine = QApplication::arguments().mid(1).join(QLatin1Char(' '));

    // A running copy takes the path (made absolute: it has another working folder) and this copy ends.
    TransferActivity transfers;
    SingleInstance instance(transfers);
    const QString handed = commandLine.isEmpty() ? QString() : QFileInfo(commandLine).absoluteFilePath();
    if (instance.handOverOrListen(handed)) {
        if (log)
            log->line(QStringLiteral("handed-over\t") + handed);
        return 0;
    }
    if (log && instance.isListening())
        log->line(QStringLiteral("listening\t") + instance.socketPath());

    QtPrompter qtPrompter;
    const SettingsStore store(SettingsStore::defaultPath());
    EditorSettings settings(store);
    SystemClock clock;
    DesktopBrowserLauncher browser;
    Keyring keyring;
    SiteList sites(store, keyring);
    Prompter &prompter = log ? static_cast<Prompter &>(*log) : qtPrompter;
    const Services services{prompter, settings, clock, browser, transfers, keyring, sites, store};

    ProgramWindow main(services);
    QObject::connect(&instance, &SingleInstance::activationRequested, &main, [&main, &log](const QString &path) {
        bringToFront(main);
        if (!path.isEmpty())
            main.fileCommands()->openPath(path);
        if (log)
            log->pages(main);
    });
    main.placeOnScreen();
    main.show();
    if (log)
        log->line(QStringLiteral("shown"));
    // The one guard at the top: a failure anywhere in the start-up (an allocation that a
    // huge file defeats) opens the program without the page.
    try {
        main.startup(commandLine);
    } catch (const std::exception &e) {
        qCritical("start-up failed: %s", e.what());
        main.startupFailed();
    }
    if (log)
        log->pages(main);
    return app.exec();
}
