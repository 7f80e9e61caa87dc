// Times opening and saving pages through the program's own commands, offscreen:
// FileCommands::openPath (read, decode, into the text control, shown and painted),
// Save of the unchanged page and Save after one edit. Prints one line per step.
// usage: QT_QPA_PLATFORM=offscreen pelmora_file_bench FILE [RUNS]
#include "core/common/BrowserLauncher.h"
#include "core/common/Clock.h"
#include "core/common/Prompter.h"
#include "core/common/Services.h"
#include "core/common/TransferActivity.h"
#include "core/ftp/Keyring.h"
#include "core/ftp/SiteList.h"
#include "core/files/EditorSettings.h"
#include "core/files/SettingsStore.h"
#include "shell/PageEditor.h"
#include "shell/PageWindow.h"
#include "app/ProgramWindow.h"
#include "shell/Workspace.h"
#include "files/FileCommands.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
// Reports every message on stderr and answers it; a benchmark must not wait for a person.
class LoudPrompter : public Prompter
{
public:
    MsgAnswer message(const QString &title, const QString &text, MsgButtons, MsgIcon, bool, const QString &) override
    {
        std::fprintf(stderr, "message: %s: %s\n", qPrintable(title), qPrintable(text));
        // No is the answer whichever buttons were offered, and the run goes on. A message raised
        // inside a timed step adds its printing to that step.
        return MsgAnswer::No;
    }
    std::optional<QString> input(const InputRequest &) override { return std::nullopt; }
    std::optional<QString> chooseFile(const FileDialogRequest &) override { return std::nullopt; }
};

// An empty list gives 0, so a run count of 0 still prints a line.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString source = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    // atoi() gives 0 for text that is no number, and then the loop does not run at all.
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    LoudPrompter loud;
    const SettingsStore store(SettingsStore::defaultPath());
    EditorSettings settings(store);
    SystemClock clock;
    DesktopBrowserLauncher browser;
    TransferActivity transfers;
    Keyring keyring;
    SiteList sites(store, keyring);
    const Services services{loud, settings, clock, browser, transfers, keyring, sites, store};
    // The program saves to this copy beside the source, so the source keeps its content and both
    // files lie in the same folder.
    const QString copy = source + QStringLiteral(".bench-copy");
    std::vector<double> open, saveSame, saveEdited;
    for (int r = 0; r < runs; ++r) {
        // QFile::copy() does not overwrite. The last run's copy holds its edit, so it has to go
        // first or this run would open the edited page.
        QFile::remove(copy);
        QFile::copy(source, copy);
        // A new window for each run starts without the page of the last one. Its own showing and
        // first events are dealt with before the clock starts.
        ProgramWindow main(services);
        main.resize(1000, 800);
        main.show();
        QCoreApplication::processEvents();
        QElapsedTimer t;
        t.start();
        PageWindow *page = main.fileCommands()->openPath(copy);
        // Painting and the events left over from opening belong to the open time.
        page->repaint();
        QCoreApplication::processEvents();
        open.push_back(t.nsecsElapsed() / 1e6);

        // This save must come before the edit below, while the page still matches its file.
        t.restart();
        main.fileCommands()->saveCurrentDocument();
        saveSame.push_back(t.nsecsElapsed() / 1e6);

        // The one-letter edit at the start of the page is made before the clock restarts, so only
        // the save is timed.
        page->editor()->setSelStart(0);
        page->editor()->setSelText(QStringLiteral("x"));
        t.restart();
        main.fileCommands()->saveCurrentDocument();
        saveEdited.push_back(t.nsecsElapsed() / 1e6);
        // Leaves no unsaved mark behind when the window is destroyed at the end of this round.
        page->setModified(false);
    }
    QFile::remove(copy);
    // Name and size are read from the source, as the copy is already removed.
    std::printf("file=%s bytes=%lld runs=%d open_ms=%.1f save_unchanged_ms=%.1f save_edited_ms=%.1f\n",
                qPrintable(QFileInfo(source).fileName()), (long long)QFileInfo(source).size(), runs, median(open),
                median(saveSame), median(saveEdited));
    return 0;
}
