/*
 * Settles where the module file is, checks that it is there, and turns it into an engine pointer
 * through QPluginLoader. load() asks available() first, so a missing file gives a readable reason
 * before a plugin loader is made. The loader and the engine are function statics, so once a load
 * has worked, later calls get the same engine at once.
 */
#include "editing/LivePreviewLoader.h"

#include "core/common/Logging.h"
#include "editing/LivePreviewEngine.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPluginLoader>

namespace {
const QString kFileName = QStringLiteral(PELMORA_PREVIEW_MODULE_NAME);
} // namespace

QString LivePreviewLoader::modulePath()
{
    const QString given = qEnvironmentVariable("PELMORA_PREVIEW_MODULE");
    if (!given.isEmpty())
        return given;
    const QString dir = QCoreApplication::applicationDirPath();
    const QString beside = dir + QLatin1Char('/') + kFileName;
    if (QFileInfo::exists(beside))
        return beside;
    return QFileInfo(dir + QStringLiteral("/" PELMORA_PREVIEW_MODULE_DIR "/") + kFileName).absoluteFilePath();
}

bool LivePreviewLoader::available(QString *reason)
{
    const QString path = modulePath();
    if (QFileInfo(path).isFile())
        return true;
    if (reason)
        *reason = QCoreApplication::translate("LivePreview", "The live preview library %1 is not installed.").arg(path);
    return false;
}

LivePreviewEngine *LivePreviewLoader::load(QString *reason)
{
    // Kept for the whole run: a module's code may not go while its objects live.
    static QPluginLoader *loader = nullptr;
    static LivePreviewEngine *engine = nullptr;
    if (engine)
        return engine;
    if (!available(reason))
        return nullptr;
    // The path is fixed when the loader is first made: after a failed load, the next call tries
    // that same file again.
    if (!loader)
        loader = new QPluginLoader(modulePath());
    QObject *instance = loader->instance();
    // The cast gives null both for a null instance and for a plugin without this interface; the
    // message below tells the two apart.
    engine = qobject_cast<LivePreviewEngine *>(instance);
    if (!engine) {
        const QString why = instance ? QCoreApplication::translate("LivePreview", "%1 is not a live preview library.")
                                           .arg(loader->fileName())
                                     : loader->errorString();
        qCWarning(lcShell) << "the live preview could not be loaded:" << why;
        if (reason)
            *reason = why;
    }
    return engine;
}
