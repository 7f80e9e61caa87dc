/*
 * Passes a page's links, console lines and renderer failures to a LivePreviewListener, and decides
 * which moves the page may make. Followed links go out to the listener, while
 * acceptNavigationRequest lets a main-frame load through when its address matches the one given to
 * expect(), so expect() comes before each load. Addresses of followed links and console sources go
 * through outsideUrl, so the listener gets file addresses instead of preview ones.
 */
#include "preview/PreviewPage.h"

#include "editing/LivePreviewEngine.h"
#include "preview/PageSchemeHandler.h"

#include <QWebEngineNewWindowRequest>

PreviewPage::PreviewPage(QWebEngineProfile *profile, LivePreviewListener &listener, QObject *parent)
    : QWebEnginePage(profile, parent)
    , m_listener(listener)
{
    // A link meant for a new window is a link all the same; a script's own window.open() is
    // refused (the settings keep scripts from opening windows).
    connect(this, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest &request) {
        // The request is not handed to another page in either case, so no window opens.
        if (request.isUserInitiated())
            m_listener.linkActivated(outsideUrl(request.requestedUrl()));
    });
    // Whatever the page asks for (camera, place, notifications...) is refused.
    connect(this, &QWebEnginePage::featurePermissionRequested, this, [this](const QUrl &origin, Feature feature) {
        setFeaturePermission(origin, feature, PermissionDeniedByUser);
    });
    connect(this, &QWebEnginePage::renderProcessTerminated, this,
            [this](RenderProcessTerminationStatus status, int code) {
                if (status == NormalTerminationStatus)
                    return;
                m_listener.engineFailed(status == CrashedTerminationStatus
                                            ? tr("The page's renderer crashed (code %1).").arg(code)
                                            : tr("The page's renderer stopped (code %1).").arg(code));
            });
}

QUrl PreviewPage::outsideUrl(const QUrl &url)
{
    // An empty path marks an address that is not a preview one, such as a web link, and it goes
    // out unchanged.
    const QString path = PageSchemeHandler::pathOf(url);
    if (path.isEmpty())
        return url;
    // fromLocalFile takes its whole argument as a path, so the fragment is put back separately. A
    // query is not carried over.
    QUrl file = QUrl::fromLocalFile(path);
    file.setFragment(url.fragment());
    return file;
}

void PreviewPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int lineNumber,
                                           const QString &sourceID)
{
    const LivePreviewListener::Level l = level == ErrorMessageLevel     ? LivePreviewListener::Level::Error
                                         : level == WarningMessageLevel ? LivePreviewListener::Level::Warning
                                                                        : LivePreviewListener::Level::Info;
    m_listener.consoleMessage(l, message, lineNumber, outsideUrl(QUrl(sourceID)));
}

bool PreviewPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    // Tested before the frame, so a link clicked inside a subframe goes to the listener too.
    if (type == NavigationTypeLinkClicked) {
        // A jump within the page scrolls the pane.
        if (url.adjusted(QUrl::RemoveFragment) == this->url().adjusted(QUrl::RemoveFragment) && url.hasFragment())
            return true;
        m_listener.linkActivated(outsideUrl(url));
        return false;
    }
    if (!isMainFrame)
        return true;
    // The permission works once: clearing it makes a later move to the same address by a script
    // face the tests below.
    if (url == m_expected) {
        m_expected.clear();
        return true;
    }
    // Comparing paths rather than whole addresses lets a step back between two fragments of the
    // same page through.
    if (type == NavigationTypeReload || type == NavigationTypeBackForward)
        return PageSchemeHandler::pathOf(url) == PageSchemeHandler::pathOf(this->url());
    m_listener.consoleMessage(LivePreviewListener::Level::Warning,
                              tr("The page tried to go to %1; the preview stays on the page.").arg(outsideUrl(url).toString()),
                              0, {});
    return false;
}
