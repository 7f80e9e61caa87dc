// Find count and Replace All over a generated 10 MB page, beside sed and plain loops.
// Run by hand (see bench/README.md); prints the median of several runs in milliseconds.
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
#include "core/authoring/FindEngine.h"
#include "authoring/FindReplaceCommands.h"
#include "authoring/FindDialog.h"
#include "authoring/ReplaceDialog.h"
#include "files/FileCommands.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// Any message during the run is a fault of the benchmark setup.
class FailingPrompter : public Prompter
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

// An odd count gives medianMs() a true middle: 5 / 2 picks index 2 of 0 to 4. It must stay at
// least 1, because medianMs() reads that element without looking for an empty list.
const int kRuns = 5;

// prepare runs before each round, outside the clock; pass {} when there is nothing to set up. work
// runs kRuns times, so whatever it fills must be reset inside it, and the last round's result is
// what the checks in main() see.
double medianMs(const std::function<void()> &prepare, const std::function<void()> &work)
{
    std::vector<double> ms;
    for (int i = 0; i < kRuns; ++i) {
        if (prepare)
            prepare();
        QElapsedTimer t;
        t.start();
        work();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

void row(const char *what, double ms)
{
    std::printf("  %-58s %9.1f ms\n", what, ms);
}

QByteArray makePage(qsizetype bytes)
{
    QByteArray out;
    out.reserve(bytes + 100);
    for (int i = 0; out.size() < bytes; ++i)
        out += "<p>Line " + QByteArray::number(i) + ": some filler text around one hello per line.</p>\n";
    return out;
}

} // namespace

int main(int argc, char *argv[])
{
    // QApplication picks its platform when it is constructed, so this must come first. A platform
    // the caller has set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The home and XDG folders point into a temporary folder before the application and the
    // settings store are made, so paths derived from them land there. Being declared first, the
    // folder is removed last, after the objects that may still use it.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toLocal8Bit());
    QApplication app(argc, argv);
    FailingPrompter prompterStub;
    const SettingsStore store(SettingsStore::defaultPath());
    EditorSettings settings(store);
    SystemClock clock;
    DesktopBrowserLauncher browser;
    TransferActivity transfers;
    Keyring keyring;
    SiteList sites(store, keyring);
    const Services services{prompterStub, settings, clock, browser, transfers, keyring, sites, store};

    const QByteArray bytes = makePage(10 * 1024 * 1024);
    const QString page = QString::fromUtf8(bytes);
    const QString find = QStringLiteral("hello");
    const QString with = QStringLiteral("salute");
    const QString inPath = home.path() + "/page.htm";
    {
        // The block closes the file at its end, which writes out what is buffered before sed reads
        // it.
        QFile f(inPath);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return 1;
    }
    // This count is what the Find button is checked against below. The page has hello in lower
    // case only, so searches in any letter case must reach the same number.
    const qsizetype matches = FindEngine::countOccurrences(page, find, 0, Qt::CaseSensitive);
    std::printf("page: %lld bytes, %lld lines, %lld matches of \"hello\"; median of %d runs\n",
                qlonglong(bytes.size()), qlonglong(bytes.count('\n')), qlonglong(matches), kRuns);

    // ---- Find count ----
    std::printf("Find count (any letter case):\n");
    qsizetype n = 0;
    row("QString::indexOf loop (reference)", medianMs({}, [&] {
        n = 0;
        // Each search starts after the whole match, so overlapping matches would not be counted
        // twice.
        for (qsizetype p = page.indexOf(find, 0, Qt::CaseInsensitive); p >= 0;
             p = page.indexOf(find, p + find.size(), Qt::CaseInsensitive))
            ++n;
    }));
    row("FindEngine::countOccurrences", medianMs({}, [&] {
        n = FindEngine::countOccurrences(page, find, 0, Qt::CaseInsensitive);
    }));

    // The window is made only after the plain search rows, so they run without it.
    ProgramWindow main(services);
    main.workspace().setTempPath(home.path() + "/");
    main.show();
    PageWindow *child = main.fileCommands()->newDocument();
    PageEditor *pad = child->editor();
    // The Find button row includes a copy of the whole text; loading the page gives a cost to hold
    // it against.
    row("page load for comparison (PageEditor::setText, 10 MB)", medianMs({}, [&] { pad->setText(page); }));
    pad->setSelStart(0);
    main.runToolButton(9);
    FindDialog *fd = main.findReplace()->findDialog();
    // The dialogs' fields and buttons are looked up by object name, so a renamed control gives
    // null here and must be changed in this program too.
    fd->findChild<QLineEdit *>(QStringLiteral("txtFind"))->setText(find);
    row("Find button on the page (text copy, search, count, select)", medianMs(
        [&] { fd->findChild<QLineEdit *>(QStringLiteral("txtFind"))->clear(); fd->findChild<QLineEdit *>(QStringLiteral("txtFind"))->setText(find); pad->setSelStart(0); },
        [&] { fd->findChild<QPushButton *>(QStringLiteral("cmdFind"))->click(); }));
    // The time counts only if the button found as many matches as the engine; the label must read
    // the number, a line break and "occurrences".
    if (fd->findChild<QLabel *>(QStringLiteral("lblResult"))->text() != QString::number(matches) + "\noccurrences")
        return 1;
    fd->close();
    QCoreApplication::processEvents();

    // ---- Replace All ----
    std::printf("Replace All \"hello\" -> \"salute\":\n");
    const QString outPath = home.path() + "/out.htm";
    row("sed s/hello/salute/g file > file (process included)", medianMs({}, [&] {
        QProcess sed;
        // The output file is truncated at each start, so rounds do not pile up in it. The time
        // includes starting the process and its file reading and writing.
        sed.setStandardOutputFile(outPath);
        sed.start(QStringLiteral("sed"), {QStringLiteral("s/hello/salute/g"), inPath});
        // -1 waits without a limit, where the default gives up after 30 seconds.
        sed.waitForFinished(-1);
    }));
    std::string src(bytes.constData(), size_t(bytes.size()));
    std::string out;
    row("std::string find/append loop", medianMs({}, [&] {
        out.clear();
        out.reserve(src.size());
        size_t from = 0;
        // Copies the text before each match, then the new word, then goes on behind the 5 letters
        // of hello. In "a hello b" the match is at 2: "a " and "salute" are added, from becomes 7,
        // and the last append adds " b".
        for (size_t q = src.find("hello"); q != std::string::npos; q = src.find("hello", from)) {
            out.append(src, from, q - from);
            out.append("salute");
            from = q + 5;
        }
        out.append(src, from, std::string::npos);
    }));
    QString replaced;
    row("QString::indexOf/append loop", medianMs({}, [&] {
        replaced.clear();
        // The result is one character longer per match than the page, so the buffer still has to
        // grow while the loop appends.
        replaced.reserve(page.size());
        qsizetype from = 0;
        for (qsizetype q = page.indexOf(find, 0); q >= 0; q = page.indexOf(find, from)) {
            replaced.append(page.constData() + from, q - from);
            replaced.append(with);
            from = q + find.size();
        }
        replaced.append(page.constData() + from, page.size() - from);
    }));
    FindEngine::ReplaceResult r;
    row("FindEngine::replaceAll (engine alone)", medianMs({}, [&] {
        // The callback is there for replaceAll() to call while it works; it handles waiting events
        // and returns true to let the work go on.
        r = FindEngine::replaceAll(page, find, with, [] { QCoreApplication::processEvents(); return true; });
    }));
    // Three ways of replacing must give the same text, or the program ends with 1.
    if (r.text != replaced || QString::fromStdString(out) != replaced)
        return 1;
    // Shared by the two steps below: the first fetches the dialog, the second clicks in it.
    // QPointer turns null if the dialog is deleted in between.
    QPointer<ReplaceDialog> rd;
    row("Replace All button on the page (all in, page set back)", medianMs(
        [&] {
            // The last round left no hello in the page, so the text is put back and its undo
            // history dropped before each click. All of this stays outside the clock.
            pad->setText(page);
            pad->clearUndo();
            main.runToolButton(10);
            rd = main.findReplace()->replaceDialog();
            rd->findChild<QLineEdit *>(QStringLiteral("txtReplace"))->setText(find);
            rd->findChild<QLineEdit *>(QStringLiteral("txtReplaceWith"))->setText(with);
        },
        [&] { rd->findChild<QPushButton *>(QStringLiteral("cmdReplaceAll"))->click(); }));
    // The page after the last click must match the plain loop's result.
    if (pad->text() != replaced)
        return 1;
    std::printf("  (%s)\n", qPrintable(main.statusLabel()->text()));
    return 0;
}
