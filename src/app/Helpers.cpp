/*
 * Stateless helpers for paths and text; tempFolder passes its result through cutAtNull.
 */
#include "app/Helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

bool fileExists(const QString &path)
{
    if (path.isEmpty())
        return false;
    // A folder opens for reading on this platform; it is not a file.
    if (QFileInfo(path).isDir())
        return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    f.close();
    return true;
}

QString fileNameOf(const QString &path)
{
    // "/a/b.htm" gives "b.htm", "/a/" gives an empty string, and a path with no slash comes back
    // whole.
    const qsizetype at = path.lastIndexOf(QLatin1Char('/'));
    return at < 0 ? path : path.mid(at + 1);
}

QString tempFolder()
{
    QString t = cutAtNull(QDir::tempPath());
    if (t.isEmpty())
        return QStringLiteral("/");
    // Callers can append a file name directly: "/tmp" becomes "/tmp/".
    if (!t.endsWith(QLatin1Char('/')))
        t += QLatin1Char('/');
    return t;
}

QString cutAtNull(const QString &text)
{
    const qsizetype at = text.indexOf(QChar(0));
    return at < 0 ? text : text.left(at);
}
