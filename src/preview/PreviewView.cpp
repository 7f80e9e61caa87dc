#include "preview/PreviewView.h"

#include "preview/PageSchemeHandler.h"
#include "preview/PreviewPage.h"

#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

namespace {
const QString kScrollScript = QStringLiteral("pelmora-keep-scroll");

void lockDown(QWebEngineSettings *s)
{
    // Scripts run (the page is previewed as a browser shows it) but reach nothing beyond it.
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
    s->setAttribute(QWebEngineSettings::AllowGeolocationOnInsecureOrigins, false);
    s->setAttribute(QWebEngineSettings::AllowWindowActivationFromJavaScript, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    s->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
    s->setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, true);
    // Nothing leaves without the page asking: no pings for links, no guessing of lookups.
    s->setAttribute(QWebEngineSettings::HyperlinkAuditingEnabled, false);
    s->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    s->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    // A redraw never takes the keyboard from the page being typed in.
    s->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
    // A file dropped on the pane would replace the page shown.
    s->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
}
} // namespace

PreviewView::PreviewView(QWidget *parent, LivePreviewListener &listener)
    : QWebEngineView(parent)
    , m_listener(listener)
{
    // No storage name: nothing the page stores (cookies, local storage, cache) reaches the disk.
    m_profile = new QWebEngineProfile(this);
    m_profile->setHttpCacheType(QWebEngineProfile::NoCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    m_profile->setSpellCheckEnabled(false);
    lockDown(m_profile->settings());
    m_handler = new PageSchemeHandler(listener, this);
    m_profile->installUrlSchemeHandler(PageSchemeHandler::scheme(), m_handler);
    m_page = new PreviewPage(m_profile, listener, this);
    setPage(m_page);
    setContextMenuPolicy(Qt::NoContextMenu);
    connect(m_page, &QWebEnginePage::loadFinished, this, [this](bool ok) { m_listener.shown(ok); });
}

PreviewView::~PreviewView()
{
    // The page goes before its profile.
    delete m_page;
    m_page = nullptr;
}

void PreviewView::show(const QString &html, const QString &pagePath, const QString &folder)
{
    const bool samePage = pagePath == m_shownPath;
    const QPointF scroll = samePage ? m_page->scrollPosition() : QPointF();
    m_shownPath = pagePath;
    m_handler->setPage(html, pagePath, folder);

    QWebEngineScriptCollection &scripts = m_page->scripts();
    for (const QWebEngineScript &s : scripts.find(kScrollScript))
        scripts.remove(s);
    if (!scroll.isNull()) {
        // Once the document is there, and again when its pictures have set its height.
        QWebEngineScript keep;
        keep.setName(kScrollScript);
        keep.setInjectionPoint(QWebEngineScript::DocumentReady);
        keep.setWorldId(QWebEngineScript::ApplicationWorld);
        keep.setSourceCode(QStringLiteral("(function(){var go=function(){window.scrollTo(%1,%2);};go();"
                                          "window.addEventListener('load',go,{once:true});})();")
                               .arg(scroll.x())
                               .arg(scroll.y()));
        scripts.insert(keep);
    }
    const QUrl url = PageSchemeHandler::urlFor(pagePath);
    m_page->expect(url);
    // A reload past the caches fetches the style sheets and scripts again too: one of them
    // may be open with unsaved edits.
    if (samePage && m_page->url() == url)
        m_page->triggerAction(QWebEnginePage::ReloadAndBypassCache);
    else
        m_page->load(url);
}

void PreviewView::clear()
{
    m_shownPath.clear();
    m_handler->setPage({}, {}, {});
    const QUrl blank(QStringLiteral("about:blank"));
    m_page->expect(blank);
    m_page->load(blank);
}
