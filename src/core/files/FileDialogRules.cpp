/*
 * Decides which filters and start folder the file dialogs use, and turns a server's file name into
 * a confirmed download target. Filter positions count from 1 and tie documentFilter() to the
 * stored default extension and the suffix, so reordering that list means changing typeIndex(),
 * saveSuffix() and both index functions with it. The last save folder makes a round trip through
 * EditorSettings: rememberSaveFolder() stores it and the shorter saveStartFolder() overload reads
 * it back.
 */
#include "core/files/FileDialogRules.h"

#include "core/common/Helpers.h"
#include "core/files/EditorSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace FileDialogRules {

QList<FileFilter> documentFilter()
{
    return {
        {QStringLiteral("HTML Files"), QStringLiteral("*.htm;*.html;*.shtml")},
        {QStringLiteral("Text Files"), QStringLiteral("*.txt")},
        {QStringLiteral("ASP Files"), QStringLiteral("*.asp")},
        {QStringLiteral("All Files"), QStringLiteral("*.*")},
    };
}

QList<FileFilter> downloadFilter()
{
    return {
        {QStringLiteral("HTML Files"), QStringLiteral("*.htm;*.html;*.shtml")},
        {QStringLiteral("All Files"), QStringLiteral("*.*")},
    };
}

namespace {
int typeIndex(const QString &stored)
{
    if (stored == QLatin1String(".htm"))
        return 1;
    if (stored == QLatin1String(".txt"))
        return 2;
    if (stored == QLatin1String(".asp"))
        return 3;
    // 0 means no filter matches. The comparison is exact, so ".html" and ".HTM" end here as well.
    return 0;
}
} // namespace

int openFilterIndex(const QString &storedDefault)
{
    return storedDefault.isEmpty() ? 4 : typeIndex(storedDefault);
}

int saveFilterIndex(const QString &storedDefault)
{
    // "All Files" stores "": Save As then starts on HTML Files.
    return storedDefault.isEmpty() ? 1 : typeIndex(storedDefault);
}

QString saveSuffix(int filterIndex)
{
    switch (filterIndex) {
    case 1: return QStringLiteral("htm");
    case 2: return QStringLiteral("txt");
    case 3: return QStringLiteral("asp");
    // "All Files" (4) and the 0 of an unmatched extension add no suffix.
    default: return QString();
    }
}

QString startFolder(const QString &path, const QString &title, const QString &tempPath)
{
    const QString root = QStringLiteral("/");
    if (title.isEmpty())
        return root;
    const qsizetype at = path.indexOf(title);
    if (at < 0 || path.size() <= at + 1)
        return root;
    // The cut keeps the trailing slash: "/home/a/page.htm" with title "page.htm" gives "/home/a/".
    // So tempPath matches below only if it ends in a slash too.
    const QString folder = path.left(at);
    if (folder.isEmpty() || folder.compare(tempPath, Qt::CaseInsensitive) == 0)
        return root;
    return folder;
}

QString saveStartFolder(const QString &path, const QString &title, const QString &tempPath,
                        const QString &lastSaveFolder, const QString &documents, const QString &home)
{
    const QString own = startFolder(path, title, tempPath);
    // "/" is how startFolder() reports that it found no usable folder, so it falls through to the
    // remembered one, then to documents.
    if (own != QLatin1String("/") && QFileInfo(own).isDir())
        return own;
    for (const QString &candidate : {lastSaveFolder, documents})
        if (!candidate.isEmpty() && QFileInfo(candidate).isDir())
            return candidate.endsWith(QLatin1Char('/')) ? candidate : candidate + QLatin1Char('/');
    return home.endsWith(QLatin1Char('/')) ? home : home + QLatin1Char('/');
}

QString saveStartFolder(const EditorSettings &settings, const QString &path, const QString &title,
                        const QString &tempPath)
{
    const QString last = settings.value(QStringLiteral("Save As"), QStringLiteral("last_Folder"), QString());
    return saveStartFolder(path, title, tempPath, last,
                           QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), QDir::homePath());
}

void rememberSaveFolder(const EditorSettings &settings, const QString &savedPath)
{
    settings.setValue(QStringLiteral("Save As"), QStringLiteral("last_Folder"), QFileInfo(savedPath).absolutePath());
}

QString safeDownloadName(const QString &remoteName)
{
    QString name = remoteName;
    // Whichever separator comes last wins: "a/b\c.htm" gives "c.htm", and a name ending in a
    // separator gives an empty one.
    const qsizetype cut = qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0)
        name = name.mid(cut + 1);
    QString out;
    out.reserve(name.size());
    for (const QChar c : name)
        if (c.unicode() >= 0x20 && c.unicode() != 0x7F && c.category() != QChar::Other_Control)
            out += c;
    // Checked after control characters are dropped, since dropping one can leave just the two
    // dots.
    if (out == QLatin1String(".") || out == QLatin1String(".."))
        return QString();
    return out;
}

} // namespace FileDialogRules

bool FileDialogRules::mayReplaceTrimmed(Prompter &prompter, const QString &chosen, const QString &name,
                                        const QString &title)
{
    const QFileInfo info(name);
    // The dialog itself was asked to confirm overwriting the name as chosen. A second question is
    // needed only when trimming led to another name, as "page.htm " to "page.htm", and a file has
    // that name. An empty name or a folder passes too, so true does not promise a usable target.
    if (name.isEmpty() || name == cutAtNull(chosen) || !info.exists() || info.isDir())
        return true;
    return prompter.message(title, fileNameOf(name) + QStringLiteral(" already exists.\nDo you want to replace it?"),
                            MsgButtons::YesNo, MsgIcon::Exclamation)
        == MsgAnswer::Yes;
}

QString FileDialogRules::chooseDownloadTarget(Prompter &prompter, const QString &fileName)
{
    FileDialogRequest request;
    request.forSave = true;
    request.title = QStringLiteral("Save File As...");
    request.filters = downloadFilter();
    request.firstFilter = 2;
    // A server's name is only offered as a name: never a path of its own.
    request.fileName = safeDownloadName(fileName);
    request.folder = QStringLiteral("/");
    request.confirmOverwrite = true;
    const std::optional<QString> chosen = prompter.chooseFile(request);
    if (!chosen)
        return QString();
    const QString name = cutAtNull(*chosen).trimmed();
    // A name of nothing but spaces gives the same empty result as a cancelled dialog or a refused
    // replacement.
    return mayReplaceTrimmed(prompter, *chosen, name, request.title) ? name : QString();
}
