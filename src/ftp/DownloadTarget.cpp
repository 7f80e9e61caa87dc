/*
 * Asks the user where a download is to be saved and hands back the cleaned path.
 */
#include "ftp/DownloadTarget.h"

#include "app/Helpers.h"
#include "app/Prompter.h"

QString askDownloadTarget(const QString &name)
{
    FileDialogRequest request;
    request.forSave = true;
    request.title = QStringLiteral("Save File As...");
    request.filters = {{QStringLiteral("HTML Files"), QStringLiteral("*.htm;*.html;*.shtml")},
                       {QStringLiteral("All Files"), QStringLiteral("*.*")}};
    request.firstFilter = 2;
    request.fileName = name;
    request.folder = QStringLiteral("/");
    request.confirmOverwrite = true;
    const std::optional<QString> chosen = prompter().chooseFile(request);
    if (!chosen)
        return QString();
    // A choice that trims to nothing comes back empty, which a caller cannot tell from a cancel.
    return cutAtNull(*chosen).trimmed();
}
