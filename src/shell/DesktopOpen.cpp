/*
 * Hands the address to the desktop and turns its answer into 42 or 2.
 */
#include "shell/DesktopOpen.h"

#include <QDesktopServices>
#include <QUrl>

int openWithDesktop(const QString &file, const QString &parameters)
{
    Q_UNUSED(parameters);
    const QUrl url = QUrl::fromUserInput(file);
    return QDesktopServices::openUrl(url) ? 42 : 2;
}
