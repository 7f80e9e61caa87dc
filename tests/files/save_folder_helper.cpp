// Prints the folder a new page's Save As starts in for the user running it, and exits 0
// when that user may create a file there. The tests run it as another user.
#include "core/files/EditorSettings.h"
#include "core/files/SettingsStore.h"
#include "core/files/FileDialogRules.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <unistd.h>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pelmora"));
    const QString temp = QDir::tempPath() + QLatin1Char('/');
    const SettingsStore store(SettingsStore::defaultPath());
    const QString folder =
        FileDialogRules::saveStartFolder(EditorSettings(store), temp + QStringLiteral("Untitled1"), QStringLiteral("Untitled1"), temp);
    std::printf("%s\n", qPrintable(folder));
    return ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0 ? 0 : 1;
}
