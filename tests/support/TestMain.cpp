#include "support/CoreTestMain.h"

#include "core/common/BrowserLauncher.h"
#include "core/common/Clock.h"
#include "core/common/Services.h"
#include "core/common/TransferActivity.h"
#include "core/ftp/Keyring.h"
#include "core/ftp/SiteList.h"
#include "core/files/AppSettings.h"
#include "core/files/EditorSettings.h"
#include "core/files/SettingsStore.h"
#include "support/ScriptedPrompter.h"

#include <QDir>
#include <QTemporaryDir>

#include <cerrno>
#include <memory>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Removed with everything in it when the test process ends.
std::unique_ptr<QTemporaryDir> g_root;
ScriptedPrompter *g_prompter = nullptr;
} // namespace

ScriptedPrompter &scriptedPrompter()
{
    return *g_prompter;
}

const Services &testServices()
{
    // At the usual place, which is inside the test's own configuration folder.
    static const SettingsStore store(SettingsStore::defaultPath());
    static EditorSettings settings(store);
    static SystemClock clock;
    static DesktopBrowserLauncher browser;
    static TransferActivity transfers;
    static Keyring keyring;
    static SiteList sites(store, keyring);
    static const Services services{*g_prompter, settings, clock, browser, transfers, keyring, sites, store};
    return services;
}

const AppSettings &testAppSettings()
{
    static const AppSettings settings(testServices().store);
    return settings;
}

void freshTestSettings()
{
    // Every call opens the file anew, so the next one makes an empty database.
    QFile::remove(testServices().store.databasePath());
}

QString testRootFolder()
{
    return g_root ? g_root->path() : QString();
}

// A test process that crashed or was killed could not remove its root: whichever root of
// ours names a process that is gone is removed by the next test process.
void removeRootsOfEndedRuns()
{
    const QDir temp(QDir::tempPath());
    for (const QString &name : temp.entryList({QStringLiteral("pelmora-test-*")}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const qint64 pid = name.section(QLatin1Char('-'), 2, 2).toLongLong(&ok);
        struct stat st = {};
        const QString path = temp.filePath(name);
        if (!ok || pid <= 0 || ::lstat(QFile::encodeName(path).constData(), &st) != 0 || st.st_uid != ::geteuid())
            continue;
        if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            QDir(path).removeRecursively();
    }
}

bool preparePelmoraTestEnvironment()
{
    removeRootsOfEndedRuns();
    g_root = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/pelmora-test-%1-XXXXXX").arg(::getpid()));
    if (!g_root->isValid())
        return false;
    const QString root = g_root->path();
    const char *const dirs[][2] = {
        {"HOME", "/home"},
        {"XDG_CONFIG_HOME", "/config"},
        {"XDG_DATA_HOME", "/data"},
        {"XDG_CACHE_HOME", "/cache"},
        {"XDG_RUNTIME_DIR", "/runtime"},
        {"XDG_STATE_HOME", "/state"},
    };
    for (const auto &d : dirs) {
        const QString path = root + QLatin1String(d[1]);
        QDir().mkpath(path);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv(d[0], QFile::encodeName(path));
    }
    // The test's own folders come first; the system ones stay for the MIME database.
    qputenv("XDG_DATA_DIRS", QFile::encodeName(root + QStringLiteral("/data:/usr/local/share:/usr/share")));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The user's own session bus (and keyring) is never reached: a test that needs a bus
    // runs in a private one of its own and says so.
    if (qEnvironmentVariableIsEmpty("PELMORA_TEST_PRIVATE_BUS"))
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    g_prompter = new ScriptedPrompter;
    return true;
}
