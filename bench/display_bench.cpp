// The page display with colouring, line numbers and matching on, beside the same page with
// every aid off (the peer in this run): open and paint, open a one-line page and type at its
// end, type at the end of a large page, and peak memory. Run by hand (see bench/README.md).
//   display_bench PAGE.html MINIFIED.html
#include "app/ProgramWindow.h"
#include "core/common/BrowserLauncher.h"
#include "core/common/Clock.h"
#include "core/common/Prompter.h"
#include "core/common/Services.h"
#include "core/common/TransferActivity.h"
#include "core/ftp/Keyring.h"
#include "core/ftp/SiteList.h"
#include "core/files/DisplayOptions.h"
#include "core/files/EditorSettings.h"
#include "core/files/SettingsStore.h"
#include "core/services/PageCheck.h"
#include "shell/PageEditor.h"
#include "shell/PageFiles.h"
#include "shell/PageWindow.h"
#include "shell/Workspace.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Nobody is there to answer a dialog during a measured run, so a message ends the process with
// status 1, and requests for input or a file get nullopt.
class SilentPrompter : public Prompter
{
public:
    MsgAnswer message(const QString &title, const QString &text, MsgButtons, MsgIcon, bool, const QString &) override
    {
        std::fprintf(stderr, "unexpected message: %s: %s\n", qPrintable(title), qPrintable(text));
        std::exit(1);
    }
    std::optional<QString> input(const InputRequest &) override { return std::nullopt; }
    std::optional<QString> chooseFile(const FileDialogRequest &) override { return std::nullopt; }
};

// Peak resident memory of this process from the VmHWM line, which the kernel only raises, so the
// figure covers all that ran before the call. Gives -1 when the file can't be opened or has no
// such line.
long peakKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // For "VmHWM: 204800 kB", mid(6) cuts the label, trimmed() the space around the rest, and the
    // first word left is 204800.
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// Sorts its own copy, so the caller's list keeps its order. An even count gives the upper of the
// two middle values: 1, 2, 3, 4 gives 3. An empty list gives 0, which run() meets when it is asked
// for no keys.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// What one run() measured, in milliseconds. typeKey is the median and typeKeyMax the slowest key;
// both stay 0 when no key was typed.
struct Figures
{
    double openPaint = 0, typeKey = 0, typeKeyMax = 0;
};

// Open and the first paint, then keys typed at the end, each painted before the next.
Figures run(ProgramWindow &main, const QString &path, bool aids, int keys)
{
    const EditorSettings &settings = main.workspace().settings();
    const QString mask = qEnvironmentVariable("AIDS_MASK"); // "101111": each aid on or off
    // The aids are set before the page is made and before the clock starts. A mask of "101111"
    // turns aid 1 off, counting from 0; aids past the end of a short or unset mask stay on. With
    // aids false the mask has no say.
    for (int i = 0; i < displayAidCount; ++i)
        setDisplayAid(settings, DisplayAid(i), aids && (mask.size() <= i || mask.at(i) == QLatin1Char('1')));
    Figures out;
    QElapsedTimer t;
    // The clock covers making the page window and loading the file as well as painting it.
    t.start();
    PageWindow *page = main.workspace().addPage();
    PageFiles::load(*page, path);
    page->setFilePath(path);
    page->show();
    page->showMaximized();
    // repaint() paints at once, where update() would only queue it; the events still waiting are
    // then handled while the clock runs.
    page->editor()->widget()->repaint();
    QCoreApplication::processEvents();
    out.openPaint = t.nsecsElapsed() / 1e6;
    PageEditor *pad = page->editor();
    // The caret goes to the end once; each X typed moves it on, so every key lands at the end of
    // the text.
    pad->setSelStart(pad->textLength());
    std::vector<double> each;
    for (int i = 0; i < keys; ++i) {
        // Each key has its own clock, and the forced repaint keeps several keys from being merged
        // into one paint.
        QElapsedTimer k;
        k.start();
        QTest::keyClick(pad->widget(), Qt::Key_X);
        pad->widget()->repaint();
        each.push_back(k.nsecsElapsed() / 1e6);
    }
    out.typeKey = median(each);
    out.typeKeyMax = each.empty() ? 0 : *std::max_element(each.begin(), each.end());
    // The keys changed the page. The mark is cleared so that no question about unsaved text can
    // come up, since SilentPrompter would end the process on it. The file itself is not written.
    page->setModified(false);
    delete page;
    return out;
}

} // namespace

// The environment chooses what is measured: CHECK_PAGE, ONLY_TYPE, ONLY_PAGE and ONLY_MIN are
// tried in that order, and the first one set prints its figures and returns. With none set, the
// full comparison runs.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: display_bench PAGE.html MINIFIED.html\n");
        return 2;
    }
    SilentPrompter prompter;
    // Services is handed these objects and the window is handed Services, so they are declared
    // first: locals are destroyed in reverse order, and the window must go before what it uses.
    const SettingsStore store(SettingsStore::defaultPath());
    EditorSettings settings(store);
    SystemClock clock;
    DesktopBrowserLauncher browser;
    TransferActivity transfers;
    Keyring keyring;
    SiteList sites(store, keyring);
    Services services{prompter, settings, clock, browser, transfers, keyring, sites, store};
    ProgramWindow main(services);
    // One window serves every run, so aids on and off paint into the same area.
    main.resize(1200, 900);
    main.show();
    const QString page = QString::fromLocal8Bit(argv[1]);
    const QString minified = QString::fromLocal8Bit(argv[2]);
    std::vector<double> on, off, minOn, typeOn, typeOff, typeMax;
    if (qEnvironmentVariableIsSet("CHECK_PAGE")) {
        // Check Page on the first MiB of the page.
        QFile f(page);
        if (!f.open(QIODevice::ReadOnly))
            return 1;
        // At most 1,048,576 bytes; a shorter file gives what it has. The cut may fall inside a
        // tag.
        const QByteArray text = f.read(1 << 20);
        std::vector<double> ms;
        qsizetype found = 0;
        // The same text is checked five times, so found keeps the last count and the median is the
        // third slowest time.
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer t;
            t.start();
            found = PageCheck::check(text).problems.size();
            ms.push_back(t.nsecsElapsed() / 1e6);
        }
        std::printf("Check Page, 1 MiB, the check alone: median %.1f ms (%lld findings)\n", median(ms),
                    (long long)found);
        // The command: check, panel rows and margin marks.
        PageWindow *checked = main.workspace().addPage();
        checked->editor()->setUtf8Text(text);
        checked->show();
        std::vector<double> cmd;
        for (int i = 0; i < 3; ++i) {
            QElapsedTimer t;
            t.start();
            // trigger() runs the command's directly connected slots before it returns;
            // processEvents() then brings queued work, such as painting, into the measured time.
            main.action(QStringLiteral("mnuTagsCheck"))->trigger();
            QCoreApplication::processEvents();
            cmd.push_back(t.nsecsElapsed() / 1e6);
        }
        std::printf("Check Page, 1 MiB, the command with its panel: median %.1f ms\n", median(cmd));
        checked->setModified(false);
        return 0;
    }
    if (qEnvironmentVariableIsSet("ONLY_TYPE")) {
        // Only the exact value "on" turns the aids on; any other value, an empty one too, measures
        // with them off. ONLY_PAGE and ONLY_MIN read theirs the same way.
        const bool aids = qEnvironmentVariable("ONLY_TYPE") == QLatin1String("on");
        const Figures m = run(main, page, aids, 40);
        std::printf("key at end painted, aids %s: median %.2f ms, worst %.2f ms\n", aids ? "on" : "off", m.typeKey,
                    m.typeKeyMax);
        return 0;
    }
    if (qEnvironmentVariableIsSet("ONLY_PAGE")) {
        const bool aids = qEnvironmentVariable("ONLY_PAGE") == QLatin1String("on");
        // No keys are typed, so the peak belongs to a process that opened this page just once. To
        // compare memory with aids on and off, run the program once for each.
        const Figures m = run(main, page, aids, 0);
        std::printf("page, aids %s: %.1f ms, peak RSS %ld KiB\n", aids ? "on" : "off", m.openPaint, peakKiB());
        return 0;
    }
    if (qEnvironmentVariableIsSet("ONLY_MIN")) {
        const bool aids = qEnvironmentVariable("ONLY_MIN") == QLatin1String("on");
        // With a single key, the median is that key's own time.
        const Figures m = run(main, minified, aids, 1);
        std::printf("one-line page, aids %s: %.1f ms + key %.1f ms\n", aids ? "on" : "off", m.openPaint, m.typeKey);
        return 0;
    }
    // Each round measures all three cases, so a slow spell of the machine falls on all of them
    // instead of on one.
    for (int round = 0; round < 3; ++round) { // interleaved
        const Figures a = run(main, page, true, 30);
        const Figures b = run(main, page, false, 30);
        const Figures m = run(main, minified, true, 1);
        on.push_back(a.openPaint);
        off.push_back(b.openPaint);
        typeOn.push_back(a.typeKey);
        typeOff.push_back(b.typeKey);
        // The figure printed as worst is the median of the rounds' slowest keys: 9, 12 and 40 ms
        // print 12.
        typeMax.push_back(a.typeKeyMax);
        minOn.push_back(m.openPaint + m.typeKey);
    }
    std::printf("open+paint, aids on:   %8.1f ms\n", median(on));
    // A ratio above 1 means the aids cost time: 150 ms on and 100 ms off print 1.50.
    std::printf("open+paint, aids off:  %8.1f ms (ratio on/off %.2f)\n", median(off), median(on) / median(off));
    std::printf("one-line page open+paint+key, aids on: %8.1f ms\n", median(minOn));
    std::printf("key at end painted, aids on:  median %6.2f ms, worst %6.2f ms\n", median(typeOn), median(typeMax));
    std::printf("key at end painted, aids off: median %6.2f ms\n", median(typeOff));
    // The peak spans all nine openings above, with aids on and off together.
    std::printf("peak RSS: %ld KiB\n", peakKiB());
    // run() set each aid; its key is taken out of the Display section so the last round's choice
    // does not stay in the settings.
    for (int i = 0; i < displayAidCount; ++i)
        settings.remove(QStringLiteral("Display"), displayAidKey(DisplayAid(i)));
    return 0;
}
