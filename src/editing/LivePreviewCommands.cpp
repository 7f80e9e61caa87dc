/*
 * Shows an open HTML page in a dock pane whose web engine is loaded at the first opening, and
 * keeps it in step with the editor. Page switches, edits and closes lead to redraw(), which picks
 * the page, compares it with what was last shown and hands its text, path and folder to the view.
 * Edits pass through a single-shot timer first, so a burst of typing ends in one redraw. The view
 * reports back here with console messages and activated links, and can ask for the unsaved text of
 * an open page.
 */
#include "editing/LivePreviewCommands.h"

#include "core/common/BrowserLauncher.h"
#include "core/common/Helpers.h"
#include "core/common/Logging.h"
#include "core/common/Prompter.h"
#include "editing/LivePreviewLoader.h"
#include "editing/LivePreviewPane.h"
#include "shell/Actions.h"
#include "shell/BusyCursor.h"
#include "shell/PageEditor.h"
#include "shell/PageWindow.h"
#include "shell/Workspace.h"

#include <QAction>
#include <QFileInfo>
#include <QMainWindow>
#include <QTimer>

LivePreviewCommands::LivePreviewCommands(Workspace &workspace, QMainWindow &window, QObject *parent)
    : QObject(parent)
    , m_workspace(workspace)
    , m_window(window)
{
    m_action = Actions::create(this, QStringLiteral("mnuWindowLivePreview"), tr("Live Preview"));
    m_action->setCheckable(true);
    connect(m_action, &QAction::triggered, this, [this](bool on) { setOpen(on); });
    // Only the file is looked for here: loading waits for the first opening.
    QString reason;
    if (!LivePreviewLoader::available(&reason))
        unavailable(reason);

    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(redrawDelay);
    // Forced because the edit may be in another page than the one shown: while a non-HTML page is
    // active, the shown page's own text is unchanged and an unforced redraw would return early.
    connect(m_timer, &QTimer::timeout, this, [this] { redraw(true); });
    connect(&m_workspace, &Workspace::activePageChanged, this, [this](PageWindow *page) {
        if (!isOpen())
            return;
        watch(page);
        // Unforced: going to a non-HTML page and back leaves page, path and text as they were, so
        // nothing is loaded again.
        redraw(false);
    });
    // The page object outlives its close a little: the pane lets go of it at once.
    connect(&m_workspace, &Workspace::pageCloseCompleted, this, [this](PageWindow *page) {
        if (page != m_shown)
            return;
        // m_shownPath stays set, since redraw() takes it as the sign that there is still something
        // to clear.
        m_shown = nullptr;
        QTimer::singleShot(0, this, [this] {
            if (isOpen())
                redraw(false);
        });
    });
}

LivePreviewCommands::~LivePreviewCommands()
{
    // The view reports here; it goes first.
    delete m_pane;
}

bool LivePreviewCommands::isOpen() const
{
    return m_pane && m_pane->isVisible();
}

void LivePreviewCommands::unavailable(const QString &reason)
{
    qCInfo(lcShell) << "the live preview is unavailable:" << reason;
    // Asking the loader again tells the two causes apart: no library, or a library whose engine
    // failed to start.
    const bool notInstalled = !LivePreviewLoader::available(nullptr);
    m_action->setText(notInstalled ? tr("Live Preview (unavailable: the preview library is not installed)")
                                   : tr("Live Preview (unavailable: the web engine could not be started)"));
    m_action->setToolTip(reason);
    m_action->setStatusTip(reason);
    m_action->setChecked(false);
    m_action->setEnabled(false);
}

// Leaves either both pane and view or neither: after a failure m_pane is null again and the action
// is disabled.
bool LivePreviewCommands::createPane()
{
    QString reason;
    LivePreviewEngine *engine = nullptr;
    {
        // The scope ends the busy cursor before the failure prompt waits for the user.
        BusyCursor busy;
        engine = LivePreviewLoader::load(&reason);
        if (engine) {
            m_pane = new LivePreviewPane(&m_window);
            m_view = engine->createView(m_pane, *this, &reason);
        }
    }
    if (!m_view) {
        delete m_pane;
        m_pane = nullptr;
        unavailable(reason);
        m_workspace.prompter().failure(tr("Live Preview"), tr("The live preview could not be started."), reason,
                                       MsgButtons::Ok, MsgIcon::Exclamation);
        return false;
    }
    m_pane->setView(m_view->widget());
    connect(m_pane, &LivePreviewPane::messageChosen, this, &LivePreviewCommands::goToMessage);
    // Closing the pane itself does not pass through setOpen(), so the timer and the check mark are
    // settled here.
    connect(m_pane, &LivePreviewPane::closedByUser, this, [this] {
        m_timer->stop();
        m_action->setChecked(false);
    });
    m_window.addDockWidget(Qt::RightDockWidgetArea, m_pane);
    // Beside the pages, about as wide as they are.
    m_window.resizeDocks({m_pane}, {m_window.width() * 2 / 5}, Qt::Horizontal);
    return true;
}

bool LivePreviewCommands::setOpen(bool open)
{
    if (!open) {
        m_timer->stop();
        if (m_pane)
            m_pane->hide();
        m_action->setChecked(false);
        return true;
    }
    // Closing only hides the pane, so a later opening reuses it and its view.
    if (!m_pane && !createPane())
        return false;
    m_pane->show();
    // setChecked() emits toggled, not triggered, so this does not call setOpen() again.
    m_action->setChecked(true);
    // Page switches are ignored while the pane is closed, so the watched page has to be caught up
    // here.
    watch(m_workspace.activePage());
    redraw(true);
    return true;
}

void LivePreviewCommands::watch(PageWindow *page)
{
    if (page == m_watched)
        return;
    // One editor is connected at a time; otherwise pages left earlier would go on scheduling
    // redraws.
    disconnect(m_edits);
    m_watched = page;
    if (page)
        m_edits = connect(page->editor(), &PageEditor::changed, this, &LivePreviewCommands::scheduleRedraw);
}

void LivePreviewCommands::scheduleRedraw()
{
    if (isOpen())
        m_timer->start();
}

void LivePreviewCommands::redraw(bool force)
{
    if (!m_view)
        return;
    PageWindow *active = m_workspace.activePage();
    // When the active page is not HTML, the page shown last stays in the preview.
    PageWindow *page = active && active->editor()->language() == PageLanguage::Html ? active : m_shown.data();
    if (!page) {
        // The page shown has closed, and no other is there to take its place.
        if (!m_shownPath.isEmpty()) {
            m_shownPath.clear();
            m_shownText.clear();
            m_pane->clearMessages();
            m_pane->setWindowTitle(tr("Live Preview"));
            m_view->clear();
        }
        return;
    }
    const QString text = page->editor()->text();
    const QString path = page->filePath();
    if (!force && page == m_shown && path == m_shownPath && text == m_shownText)
        return;
    // A redraw still pending from an edit would only repeat this one.
    m_timer->stop();
    m_shown = page;
    m_shownPath = path;
    m_shownText = text;
    // A page without a file of its own has no folder to read from.
    const QString folder = page->neverSaved() ? QString() : QFileInfo(path).absolutePath();
    // Cleared before show(), so that messages from the new load are not wiped.
    m_pane->clearMessages();
    m_pane->setWindowTitle(tr("Live Preview - %1").arg(page->windowTitle()));
    m_view->show(text, path, folder);
}

void LivePreviewCommands::goToMessage(const QUrl &source, int line)
{
    if (line <= 0 || !source.isLocalFile())
        return;
    const QString path = source.toLocalFile();
    PageWindow *page = m_shown && path == m_shownPath ? m_shown.data() : m_workspace.pageOnFile(path);
    if (!page)
        return;
    m_workspace.activatePage(page);
    page->editor()->goTo(line - 1, 0);
    page->editor()->setFocus();
}

void LivePreviewCommands::consoleMessage(Level level, const QString &message, int line, const QUrl &source)
{
    // The two Level enums are matched by number, so their values must stay aligned.
    if (m_pane)
        m_pane->addMessage(LivePreviewPane::Level(int(level)), message, line, source);
}

void LivePreviewCommands::linkActivated(const QUrl &url)
{
    BrowserLauncher &browser = m_workspace.services().browser;
    std::optional<BrowserLauncher::Launch> launch;
    bool started = false;
    {
        BusyCursor busy;
        launch = browser.findUrlHandler(url);
        if (launch)
            started = browser.start(*launch);
    }
    // An empty launch means no handler was found; a launch that did not start is reported
    // separately, with the program's name.
    if (!launch) {
        qCWarning(lcShell) << "no browser for the link" << url.toDisplayString();
        m_workspace.prompter().message(tr("Browser Not Found"), tr("Could not find associated Browser"),
                                       MsgButtons::Ok, MsgIcon::Exclamation);
    } else if (!started) {
        const QString reason = tr("The browser \"%1\" could not be started.").arg(launch->program);
        qCWarning(lcShell) << "opening" << url.toDisplayString() << "failed:" << reason;
        m_workspace.prompter().failure(tr("URL Failed"), tr("Web Page Could Not Be Opened."), reason, MsgButtons::Ok,
                                       MsgIcon::Exclamation);
    }
}

void LivePreviewCommands::shown(bool ok)
{
    emit redrawn(ok);
}

void LivePreviewCommands::engineFailed(const QString &reason)
{
    qCWarning(lcShell) << "the live preview's page ended:" << reason;
    consoleMessage(Level::Error, reason, 0, {});
}

bool LivePreviewCommands::unsavedText(const QString &path, QByteArray *utf8)
{
    PageWindow *page = m_workspace.pageOnFile(path);
    // False, with utf8 untouched, when the file is not open or its page has no unsaved changes.
    if (!page || !page->modified())
        return false;
    *utf8 = page->editor()->utf8Text();
    return true;
}
