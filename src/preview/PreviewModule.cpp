#include "preview/PreviewModule.h"

#include "preview/PageSchemeHandler.h"
#include "preview/PreviewView.h"

#include <QByteArray>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QOpenGLContext>
#include <QQuickWindow>

#include <unistd.h>

// Qt's own hook for the context every OpenGL user of the program shares (the engine reads it).
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);
QT_END_NAMESPACE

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
    // The page is drawn in software. A view drawn through OpenGL would make the whole window
    // compose through OpenGL, and every key typed in the page would pay for it (measured on a
    // software OpenGL display: 19 ms a key against 2 ms).
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // The engine reads the program's shared OpenGL context even when it draws without one, and
    // the program makes none (loaded before the first window, it would cost every start-up).
    // An empty one, never created, is all it needs.
    if (!QOpenGLContext::globalShareContext())
        qt_gl_set_global_share_context(new QOpenGLContext(qApp));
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
