#include "preview/PreviewModule.h"

#include "preview/PageSchemeHandler.h"
#include "preview/PreviewView.h"

#include <QByteArray>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QStandardPaths>

#include <unistd.h>

bool PreviewModule::prepareEngine(QString *reason)
{
    static bool ready = false;
    if (ready)
        return true;
    // The engine draws through a helper program; without it nothing can be shown.
    const QString helper = QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + QStringLiteral("/QtWebEngineProcess");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_PROCESS_PATH") && !QFileInfo(helper).isExecutable()) {
        if (reason)
            *reason = QObject::tr("The web engine's helper program %1 is missing.").arg(helper);
        return false;
    }
    // The engine's sandbox cannot start for root (it needs to drop privileges that root
    // keeps), and the engine refuses to run as root inside it; only then is it switched off.
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // No requests of the engine's own (updates, reports, lookups ahead of time): only what
    // the page asks for goes out.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    flags += " --disable-background-networking --disable-component-update --disable-domain-reliability";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
    PageSchemeHandler::registerScheme();
    ready = true;
    return true;
}

LivePreviewView *PreviewModule::createView(QWidget *parent, LivePreviewListener &listener, QString *reason)
{
    if (!prepareEngine(reason))
        return nullptr;
    return new PreviewView(parent, listener);
}
