// The live preview pane on the real web engine: its first opening (module load, engine start,
// first drawing), the redraw after a key on a page of about 100 KiB, and keys typed with the
// pane open beside the same keys with it closed (the peer in this run). Run by hand (see
// bench/README.md); the module is found as the program finds it, or through $PELMORA_PREVIEW_MODULE.
//   livepreview_bench [KEYS]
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
#include "editing/LivePreviewCommands.h"
#include "shell/PageEditor.h"
#include "shell/PageFiles.h"
#include "shell/PageWindow.h"
#include "shell/Workspace.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

class SilentPrompter : public Prompter
{
public:
    MsgAnswer message(const QString &title, const QString &text, MsgButtons, MsgIcon, bool, const QString &detail) override
    {
        std::fprintf(stderr, "unexpected message: %s: %s (%s)\n", qPrintable(title), qPrintable(text), qPrintable(detail));
        std::exit(1);
    }
    std::optional<QString> input(const InputRequest &) override { return std::nullopt; }
    std::optional<QString> chooseFile(const FileDialogRequest &) override { return std::nullopt; }
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
double worst(const std::vector<double> &v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

// About 100 KiB of ordinary page: headings, paragraphs, a table, a style sheet beside it.
QByteArray page100k()
{
    QByteArray out = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Bench</title>\n"
                     "<link rel=\"stylesheet\" href=\"site.css\"></head>\n<body>\n";
    const int size = qEnvironmentVariableIntValue("PAGE_KIB") > 0 ? qEnvironmentVariableIntValue("PAGE_KIB") : 100;
    for (int i = 0; out.size() < size * 1024; ++i) {
        out += "<h2 id=\"s" + QByteArray::number(i) + "\">Section " + QByteArray::number(i) + "</h2>\n";
        out += "<p>Lorem ipsum dolor sit amet, <b>consectetur</b> adipiscing elit, sed do eiusmod tempor "
               "incididunt ut labore et <a href=\"#s0\">dolore</a> magna aliqua.</p>\n";
        out += "<table><tr><td>one</td><td>two</td><td>three</td></tr><tr><td>4</td><td>5</td><td>6</td></tr></table>\n";
    }
    return out + "<p id=\"end\">end</p>\n</body></html>\n";
}

// Runs the event loop as the program does (QTest's waits sleep between rounds, which the
// engine's many small tasks would pay for) until done, or ms have passed.
bool waitFor(const std::function<bool()> &done, int ms)
{
    QEventLoop loop;
    QTimer poll, limit;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start(0);
    limit.start(ms);
    if (!done())
        loop.exec();
    return done();
}

void pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The longest stretch the event loop could not run a 1 ms timer, while work runs.
class StallWatch : public QObject
{
public:
    StallWatch()
    {
        m_timer.setInterval(1);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const double gap = m_clock.nsecsElapsed() / 1e6;
            m_clock.restart();
            m_worst = std::max(m_worst, gap);
        });
    }
    void start()
    {
        m_worst = 0;
        m_clock.start();
        m_timer.start();
    }
    double stop()
    {
        m_timer.stop();
        return m_worst;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_worst = 0;
};

struct Typing
{
    std::vector<double> keys;
    double stall = 0;
};

// keys keys, one every 60 ms, with a pause of 400 ms after every tenth (so the pane redraws
// while the typist goes on); each key's own handling is timed, and the worst stall of the loop.
Typing type(PageWindow *page, int keys)
{
    PageEditor *pad = page->editor();
    pad->setSelStart(pad->textRange(0, pad->textLength()).indexOf(QStringLiteral("end</p>")));
    Typing out;
    StallWatch watch;
    watch.start();
    for (int i = 0; i < keys; ++i) {
        QElapsedTimer k;
        k.start();
        QTest::keyClick(pad->widget(), Qt::Key_X);
        pad->widget()->repaint();
        out.keys.push_back(k.nsecsElapsed() / 1e6);
        pause(i % 10 == 9 ? 400 : 60);
    }
    out.stall = watch.stop();
    return out;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int keys = argc > 1 ? std::max(10, atoi(argv[1])) : 60;
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/index.htm");
    QFile html(path), css(dir.path() + QStringLiteral("/site.css"));
    if (!html.open(QIODevice::WriteOnly) || html.write(page100k()) < 0 || !css.open(QIODevice::WriteOnly)
        || css.write("body { font-family: sans-serif; } h2 { color: teal; }\n") < 0)
        return 1;
    html.close();
    css.close();

    SilentPrompter prompter;
    const SettingsStore store(SettingsStore::defaultPath());
    EditorSettings settings(store);
    SystemClock clock;
    DesktopBrowserLauncher browser;
    TransferActivity transfers;
    Keyring keyring;
    SiteList sites(store, keyring);
    Services services{prompter, settings, clock, browser, transfers, keyring, sites, store};
    ProgramWindow main(services);
    main.resize(1280, 900);
    main.show();
    PageWindow *page = main.workspace().addPage();
    if (!PageFiles::load(*page, path))
        return 1;
    page->setFilePath(path);
    page->setWindowTitle(QStringLiteral("index.htm"));
    page->show();
    page->setModified(false);
    pause(200);
    std::printf("page: %lld bytes\n", (long long)QFileInfo(path).size());

    // Keys with the pane closed: the figure the open pane is compared with.
    const Typing closed = type(page, keys);

    LivePreviewCommands &preview = *main.livePreview();
    int drawn = 0;
    QElapsedTimer since;
    std::vector<double> redraws;
    QObject::connect(&preview, &LivePreviewCommands::redrawn, &preview, [&](bool ok) {
        if (!ok)
            return;
        ++drawn;
        redraws.push_back(since.nsecsElapsed() / 1e6);
    });
    since.start();
    if (!preview.setOpen(true))
        return 1;
    const double opened = since.nsecsElapsed() / 1e6;
    if (!waitFor([&] { return drawn > 0; }, 30000)) {
        std::fprintf(stderr, "the pane never drew\n");
        return 1;
    }
    std::printf("first opening: %.0f ms to the pane (module and engine started), %.0f ms to the page drawn\n", opened,
                redraws.front());

    // A key, then the pause: from the end of the pause to the page drawn.
    redraws.clear();
    std::vector<double> afterPause;
    PageEditor *pad = page->editor();
    for (int i = 0; i < 15; ++i) {
        const int before = drawn;
        pad->setSelStart(pad->textRange(0, pad->textLength()).indexOf(QStringLiteral("end</p>")));
        QTest::keyClick(pad->widget(), Qt::Key_Y);
        since.start();
        if (!waitFor([&] { return drawn > before; }, 10000)) {
            std::fprintf(stderr, "no redraw after a key\n");
            return 1;
        }
        afterPause.push_back(redraws.back() - LivePreviewCommands::redrawDelay);
        pause(100);
    }
    std::printf("redraw after a key, past the %d ms pause: median %.0f ms, worst %.0f ms (15 keys)\n",
                LivePreviewCommands::redrawDelay, median(afterPause), worst(afterPause));

    const Typing open = type(page, keys);
    std::printf("typing, %d keys (one each 60 ms, a 400 ms pause after each tenth):\n", keys);
    std::printf("  pane closed: key handled and painted median %.2f ms, worst %.2f ms; worst loop stall %.1f ms\n",
                median(closed.keys), worst(closed.keys), closed.stall);
    std::printf("  pane open:   key handled and painted median %.2f ms, worst %.2f ms; worst loop stall %.1f ms"
                " (%d redraws)\n",
                median(open.keys), worst(open.keys), open.stall, keys / 10);
    page->setModified(false);
    return 0;
}
