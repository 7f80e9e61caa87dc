// How long a recovery copy of a large page holds up the window: the part on the window's
// thread (taking the text, queueing it) against the whole write the worker does, and one
// key press's worth of editing, on a 10 MiB page, offscreen. Prints medians in ms.
// usage: QT_QPA_PLATFORM=offscreen recovery_bench [MIB] [RUNS]
#include "core/files/RecoveryStore.h"
#include "shell/PageEditor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir state;
    qputenv("XDG_STATE_HOME", QFile::encodeName(state.path()));
    QApplication app(argc, argv);
    const int mib = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 9;
    QWidget window;
    auto *editor = new PageEditor(&window);
    editor->widget()->resize(800, 600);
    window.show();
    QByteArray text;
    const QByteArray line = "<p>The quick brown fox jumps over the lazy dog, 0123456789.</p>\n";
    while (text.size() < mib * 1024 * 1024)
        text += line;
    editor->setUtf8Text(text);
    RecoveryStore store;
    const QString key = store.newKey();
    std::vector<double> onWindow, whole, key1;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        store.save(key, QString(), QStringLiteral("bench"), editor->utf8Text());
        onWindow.push_back(t.nsecsElapsed() / 1e6);
        store.flush();
        whole.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        editor->setSelStart(i);
        editor->setSelText(QStringLiteral("x"));
        key1.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("page %d MiB: window thread %.2f ms, whole copy on disk %.2f ms, one typed character %.3f ms\n", mib,
                median(onWindow), median(whole), median(key1));
    return 0;
}
