#include "core/authoring/FindEngine.h"

#include <QElapsedTimer>
#include <QStringMatcher>

#include <new>

namespace FindEngine {

qsizetype indexOf(const QString &text, const QString &what, qsizetype from, Qt::CaseSensitivity cs)
{
    if (what.isEmpty() || from < 0 || from >= text.size())
        return -1;
    return text.indexOf(what, from, cs);
}

qsizetype countOccurrences(const QString &text, const QString &what, qsizetype from, Qt::CaseSensitivity cs)
{
    if (what.isEmpty() || from < 0)
        return 0;
    const QStringMatcher matcher(what, cs);
    const qsizetype len = what.size();
    qsizetype n = 0;
    for (qsizetype p = matcher.indexIn(text, from); p >= 0; p = matcher.indexIn(text, p + len))
        ++n;
    return n;
}

ReplaceResult replaceAll(const QString &text, const QString &find, const QString &with,
                         const KeepGoing &keepGoing, int intervalMs)
{
    ReplaceResult r;
    if (find.isEmpty()) {
        r.text = text;
        return r;
    }
    const QStringMatcher matcher(find, Qt::CaseSensitive);
    const qsizetype findLen = find.size();
    const QChar *src = text.constData();
    QElapsedTimer clock;
    clock.start();
    try {
        QString out;
        // Growing by doubling keeps the pass linear when the text gets longer.
        out.reserve(text.size());
        qsizetype from = 0;
        for (qsizetype q = matcher.indexIn(text, 0); q >= 0; q = matcher.indexIn(text, from)) {
            out.append(src + from, q - from);
            out.append(with);
            from = q + findLen;
            ++r.count;
            if (keepGoing && clock.elapsed() >= intervalMs) {
                if (!keepGoing()) {
                    r.status = ReplaceResult::Cancelled;
                    r.count = 0;
                    return r;
                }
                clock.restart();
            }
        }
        out.append(src + from, text.size() - from);
        r.text = std::move(out);
    } catch (const std::bad_alloc &) {
        r = ReplaceResult{ReplaceResult::Failed, QString(), 0};
    }
    return r;
}

QString replaceEverywhere(const QString &text, const QString &find, const QString &with)
{
    ReplaceResult r = replaceAll(text, find, with);
    return r.status == ReplaceResult::Done ? std::move(r.text) : text;
}

} // namespace FindEngine
