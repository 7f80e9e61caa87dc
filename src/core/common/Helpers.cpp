/*
 * Stateless helpers for paths, texts and numbers that answer bad input with a plain fallback value
 * instead of an error.
 */
#include "core/common/Helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>


bool fileExists(const QString &path)
{
    if (path.isEmpty())
        return false;
    // Only regular files: a folder is not a page, and opening a pipe or device could block.
    if (!QFileInfo(path).isFile())
        return false;
    // Opening the file is the real test of read access; it is closed again at once.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    f.close();
    return true;
}

QString fileNameOf(const QString &path)
{
    const qsizetype at = path.lastIndexOf(QLatin1Char('/'));
    // A path that ends in a slash gives "".
    return at < 0 ? path : path.mid(at + 1);
}

QString tempFolder()
{
    QString t = cutAtNull(QDir::tempPath());
    if (t.isEmpty())
        return QStringLiteral("/");
    // Callers can append a file name directly, so the slash must be there exactly once.
    if (!t.endsWith(QLatin1Char('/')))
        t += QLatin1Char('/');
    return t;
}

QString cutAtNull(const QString &text)
{
    const qsizetype at = text.indexOf(QChar(0));
    return at < 0 ? text : text.left(at);
}

QString errorReport(const QString &prefix, int number, const QString &description)
{
    return prefix + QString::number(number) + QLatin1Char('\n') + description;
}

double leadingNumber(const QString &text)
{
    const QString t = text.trimmed();
    int i = 0;
    bool dot = false;
    while (i < t.size() && (t.at(i).isDigit() || (t.at(i) == QLatin1Char('.') && !dot))) {
        dot = dot || t.at(i) == QLatin1Char('.');
        ++i;
    }
    // No sign is accepted, so "-3" stops at once and gives 0, as an empty text does.
    return t.left(i).toDouble();
}
