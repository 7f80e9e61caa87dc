/*
 * Opens a path or address with the desktop's handler; 42 means it was accepted.
 */
#include "shell/Shell.h"

#include <QDesktopServices>
#include <QUrl>

int runShell(const QString &file, const QString &parameters)
{
    Q_UNUSED(parameters);
    const QUrl url = QUrl::fromUserInput(file);
    return QDesktopServices::openUrl(url) ? 42 : 2;
}
