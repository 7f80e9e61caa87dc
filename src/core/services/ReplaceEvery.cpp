/*
 * Copies the untouched stretches of the source and the replacements alternately into a new string,
 * with from marking the end of the last match.
 */
#include "core/services/ReplaceEvery.h"

#include <QCoreApplication>
#include <QElapsedTimer>

QString replaceEvery(const QString &text, const QString &find, const QString &replacement, int limit)
{
    // An empty find would match without moving from forward, so with limit 0 the loop would never
    // end.
    if (find.isEmpty() || find == replacement)
        return text;
    // Built in one pass: the replacements never shift the rest of a long text around.
    QString out;
    qsizetype from = 0;
    int count = 0;
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    for (qsizetype at = text.indexOf(find); at >= 0 && (limit == 0 || count < limit);
         at = text.indexOf(find, from)) {
        if (out.isEmpty())
            out.reserve(text.size() + (replacement.size() > find.size() ? text.size() / 8 : 0));
        out += QStringView(text).mid(from, at - from);
        out += replacement;
        from = at + find.size();
        ++count;
        if (sinceEvents.elapsed() > 50) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            sinceEvents.restart();
        }
    }
    if (count == 0)
        return text;
    // The tail after the last match, whether the matches ran out or limit was reached.
    out += QStringView(text).mid(from);
    return out;
}
