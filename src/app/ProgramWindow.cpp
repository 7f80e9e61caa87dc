#include "app/ProgramWindow.h"

#include "authoring/CheckPageCommands.h"
#include "app/KeyTable.h"

#include "authoring/FindInFilesCommands.h"
#include "authoring/FindReplaceCommands.h"
#include "authoring/TagCommands.h"
#include "core/common/Helpers.h"
#include "core/common/Logging.h"
#include "core/common/Prompter.h"
#include "core/common/TransferActivity.h"
#include "core/files/EditorSettings.h"
#include "core/files/ReopenPages.h"
#include "editing/EditCommands.h"
#include "editing/LivePreviewCommands.h"
#include "editing/PreviewCommands.h"
#include "files/FileCommands.h"
#include "files/OptionCommands.h"
#include "files/RecentFilesMenu.h"
#include "files/TemplateCommands.h"
#include "ftp/SiteCommands.h"
#include "ftp/RemotePages.h"
#include "core/transfer/TransferEngine.h"
#include "ftp/TransfersPanel.h"
#include "ftp/SitePanel.h"
#include "ftp/SitePanelCommands.h"
#include "ftp/SyncCommands.h"
#include "ftp/UploadCommands.h"
#include "services/ServiceCommands.h"
#include "shell/Actions.h"
#include "shell/Mnemonics.h"
#include "shell/ScreenFit.h"
#include "shell/PageEditor.h"
#include "shell/PageOpening.h"
#include "shell/PageRecovery.h"
#include "shell/PageWindow.h"
#include "shell/ToolStrip.h"
#include "shell/Workspace.h"

#include <QAction>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

#include <optional>

ProgramWindow::ProgramWindow(const Services &services)
    : MainWindow(services)
{
    Workspace &ws = workspace();
    m_recentFiles = new RecentFilesMenu(ws, this);
    m_fileCommands = new FileCommands(ws, *m_recentFiles, this);
    m_editCommands = new EditCommands(ws, this);
    m_previewCommands = new PreviewCommands(ws, this);
    m_livePreview = new LivePreviewCommands(ws, *this, this);
    m_templateCommands = new TemplateCommands(ws, this);
    m_optionCommands = new OptionCommands(ws, this);
    m_tagCommands = new TagCommands(ws, *menu(QStringLiteral("mnuTags")), *menu(QStringLiteral("mnuScripts")), this);
    m_findReplace = new FindReplaceCommands(ws, this);
    m_findInFiles = new FindInFilesCommands(ws, this);
    m_checkPage = new CheckPageCommands(ws, this);
    m_siteCommands = new SiteCommands(ws, this);
    m_uploadCommands = new UploadCommands(ws, *m_siteCommands, this);
    m_transfersPanel = new TransfersPanel(ws, this);
    m_sitePanel = new SitePanelCommands(ws, m_uploadCommands->remotePages(), this);
    m_syncCommands = new SyncCommands(ws, this);
    connect(m_siteCommands, &SiteCommands::sitesChanged, m_sitePanel, &SitePanelCommands::loadSites);
    // The panel's Compare, and the menu's, hold the panel's site against its server.
    m_syncCommands->setCurrentSiteSource([this] { return m_sitePanel->currentSite(); });
    connect(m_sitePanel->panel(), &SitePanel::compareRequested, m_syncCommands, [this] {
        if (m_sitePanel->currentSite() >= 0)
            m_syncCommands->compareSite(m_sitePanel->currentSite());
    });
    // What a sync moved shows in the panel's server tree (the local tree follows the disk itself).
    // Not in the middle of a listing of the panel's own (one that lets events through): that
    // would refuse the new one, and the tree would keep what it saw while the sync ran.
    connect(m_syncCommands, &SyncCommands::syncFinished, m_sitePanel, [this] {
        workspace().services().transfers.whenIdle(m_sitePanel, [this] {
            if (m_sitePanel->panel()->isVisible() && m_sitePanel->isConnected())
                m_sitePanel->refreshRemote();
        });
    });
    // A file of the panel's local tree opens as Open opens it; one open already comes forward.
    connect(m_sitePanel, &SitePanelCommands::openLocalRequested, this, [this](const QString &path) {
        if (PageWindow *open = workspace().pageOnFile(path))
            workspace().activatePage(open);
        else
            m_fileCommands->openPath(path);
    });
    m_serviceCommands = new ServiceCommands(ws, this);
    m_pageRecovery = new PageRecovery(ws, this);

    m_keyTable = new KeyTable(*this, ws);

    buildMenus();
    bindToolStrip();
    // F10 takes the keyboard to the menu bar, as on the desktop.
    connect(new QShortcut(QKeySequence(Qt::Key_F10), this), &QShortcut::activated, this, [this] {
        if (!menuBar()->actions().isEmpty())
            menuBar()->setActiveAction(menuBar()->actions().first());
    });
    connect(&ws, &Workspace::documentsAvailable, this, &ProgramWindow::setDocumentActionsEnabled);
}

void ProgramWindow::buildMenus()
{
    const auto place = [this](QMenu *menu, const QList<const char *> &names) {
        for (const char *name : names)
            menu->addAction(action(QString::fromLatin1(name)));
    };
    const auto separator = [this](QMenu *menu, const char *name) {
        menu->addAction(Actions::separator(this, QString::fromLatin1(name)));
    };

    QMenu *file = menu(QStringLiteral("mnuFile"));
    place(file, {"mnuFileNew", "mnuFileOpen", "mnuFileClose"});
    separator(file, "mnuFileSep1");
    place(file, {"mnuFileSave", "mnuFileSaveAs", "mnuFilePrint"});
    separator(file, "mnuFileSep2");
    file->addActions(m_recentFiles->recentFileActions());
    separator(file, "mnuFileSep3");
    place(file, {"mnuFileExit"});

    QMenu *current = menu(QStringLiteral("mnuCurrent"));
    connect(current, &QMenu::aboutToShow, m_editCommands, [this, current] { m_editCommands->fillCurrentMenu(*current); });

    QMenu *edit = menu(QStringLiteral("mnuEdit"));
    place(edit, {"mnuEditCut", "mnuEditCopy", "mnuEditPaste"});
    separator(edit, "mnuEditSep1");
    place(edit, {"mnuEditAll", "mnuEditClear"});
    separator(edit, "mnuEditSep2");
    place(edit, {"mnuEditUndo", "mnuEditRedo"});
    separator(edit, "mnuEditSep3");
    place(edit, {"mnuEditFindFiles", "mnuEditReplaceFiles"});
    connect(edit, &QMenu::aboutToShow, m_editCommands, &EditCommands::refreshEditActions);
    connect(toolStrip(), &ToolStrip::stripHovered, m_editCommands, &EditCommands::refreshEditActions);

    QMenu *window = menu(QStringLiteral("mnuWindow"));
    window->addActions(m_editCommands->windowStateActions());
    separator(window, "mnuWindowSep1");
    QMenu *view = Actions::menu(this, QStringLiteral("mnuWindowView"), tr("View"));
    view->addActions(m_editCommands->viewModeActions());
    window->addMenu(view);
    separator(window, "mnuWindowSep2");
    window->addAction(m_livePreview->action());
    window->addAction(m_transfersPanel->toggleAction());
    window->addAction(m_sitePanel->toggleAction());
    addDockWidget(Qt::LeftDockWidgetArea, m_sitePanel->panel());

    QMenu *tags = menu(QStringLiteral("mnuTags"));
    separator(tags, "mnuTagsSepCheck");
    place(tags, {"mnuTagsCheck"});
    addDockWidget(Qt::BottomDockWidgetArea, m_checkPage->panel());
    // Both panels share the place under the pages, as tabs when both are open.
    addDockWidget(Qt::BottomDockWidgetArea, m_findInFiles->panel());
    tabifyDockWidget(m_checkPage->panel(), m_findInFiles->panel());
    // The transfers too; out of the way until there is something to transfer.
    addDockWidget(Qt::BottomDockWidgetArea, m_transfersPanel->dock());
    tabifyDockWidget(m_checkPage->panel(), m_transfersPanel->dock());
    m_transfersPanel->dock()->hide();

    QMenu *upload = menu(QStringLiteral("mnuUpload"));
    place(upload, {"mnuUploadFile"});
    separator(upload, "mnuUploadSep1");
    upload->addActions(m_siteCommands->siteActions());
    separator(upload, "mnuUploadSep2");
    place(upload, {"mnuUploadSite", "mnuUploadEditSite"});
    // After the site list's own entries, which keep their places.
    separator(upload, "mnuUploadSep3");
    place(upload, {"mnuUploadPublish"});
    separator(upload, "mnuUploadSepSync");
    place(upload, {"mnuUploadCompare"});

    QMenu *options = menu(QStringLiteral("mnuOpt"));
    const auto submenu = [this, options](const char *name, const QString &caption, const QList<QAction *> &items) {
        QMenu *m = Actions::menu(this, QString::fromLatin1(name), caption);
        m->addActions(items);
        options->addMenu(m);
    };
    submenu("mnuOptDefOpen", tr("Default File Open"), m_optionCommands->defaultOpenActions());
    submenu("mnuOptDefSave", tr("Default File Save"), m_optionCommands->defaultSaveActions());
    separator(options, "mnuOptsSep1");
    submenu("mnuOptsTemp", tr("Templates"), m_templateCommands->menuActions() + m_templateCommands->builtInActions());
    separator(options, "mnuOptsSep2");
    submenu("mnuOptTabs", tr("Tab Length"), m_optionCommands->tabLengthActions());
    place(options, {"mnuOptWW", "mnuOptFont", "mnuOptReopen"});
    options->addAction(m_keyTable->desktopKeysAction());
    separator(options, "mnuOptsSep3");
    options->addActions(m_optionCommands->displayActions());

    place(menu(QStringLiteral("mnuHelp")), {"mnuHelpCont", "mnuHelpAbout", "mnuHelpOnline"});

    // Every item carries an accessible name: its caption.
    Actions::nameForAccessibility(this);
    Mnemonics::keepAssigned(*this, *menuBar(), accessKeys());
}

const Mnemonics::Preferred &ProgramWindow::accessKeys()
{
    // The letters a desktop user expects; items not named here take the first free letter.
    static const Mnemonics::Preferred keys = {
        {"mnuFile", 'F'}, {"mnuCurrent", 'C'}, {"mnuEdit", 'E'}, {"mnuWindow", 'W'}, {"mnuTags", 'T'},
        {"mnuScripts", 'S'}, {"mnuUpload", 'U'}, {"mnuOpt", 'O'}, {"mnuHelp", 'H'},
        {"mnuFileNew", 'N'}, {"mnuFileOpen", 'O'}, {"mnuFileClose", 'C'}, {"mnuFileSave", 'S'},
        {"mnuFileSaveAs", 'A'}, {"mnuFilePrint", 'P'}, {"mnuFileExit", 'X'},
        {"mnuEditCut", 'T'}, {"mnuEditCopy", 'C'}, {"mnuEditPaste", 'P'}, {"mnuEditAll", 'A'},
        {"mnuEditClear", 'L'}, {"mnuEditUndo", 'U'}, {"mnuEditRedo", 'R'},
        {"mnuEditFindFiles", 'I'}, {"mnuEditReplaceFiles", 'E'},
        {"mnuWind_0", 'N'}, {"mnuWind_1", 'M'}, {"mnuWind_2", 'X'}, {"mnuWindowLivePreview", 'L'},
        {"mnuWindowSitePanel", 'S'},
        {"mnuUploadFile", 'U'}, {"mnuUploadSite", 'A'}, {"mnuUploadEditSite", 'E'}, {"mnuUploadCompare", 'C'},
        {"mnuOptDefOpen", 'O'}, {"mnuOptDefSave", 'S'}, {"mnuOptsTemp", 'T'}, {"mnuOptTabs", 'L'},
        {"mnuOptWW", 'W'}, {"mnuOptFont", 'F'}, {"mnuOptReopen", 'R'}, {"mnuOptDesktopKeys", 'K'},
        {"mnuOptsTempAdd", 'A'}, {"mnuOptsTempOrg", 'O'},
        {"mnuHelpCont", 'C'}, {"mnuHelpAbout", 'A'}, {"mnuHelpOnline", 'O'},
    };
    return keys;
}

namespace {
// Shared by placeOnScreen and storePlacement; the two must read and write the same section and
// keys, or the stored place is not found again.
const QString kWindowSection = QStringLiteral("Window");
}

// The order matters: normal size and position first, then the correction onto the screen, and
// maximising last, so that leaving the maximised state returns to the normal rectangle set here.
void ProgramWindow::placeOnScreen()
{
    const EditorSettings &settings = workspace().settings();
    // An entry that is not a whole number gives nullopt. That keeps a stored 0, which is a valid
    // position, apart from having no value.
    const auto stored = [&settings](const char *key) {
        bool ok = false;
        const int v = settings.value(kWindowSection, QString::fromLatin1(key), QString()).toInt(&ok);
        return ok ? std::optional<int>(v) : std::nullopt;
    };
    const auto x = stored("main_x"), y = stored("main_y"), w = stored("main_width"), h = stored("main_height");
    // All four values are needed, and the size must be positive. A negative x or y is accepted,
    // since a screen to the left of or above the primary one has such coordinates.
    if (x && y && w && h && *w > 0 && *h > 0) {
        resize(*w, *h);
        move(*x, *y);
    } else {
        // First start: three quarters of the screen, in its middle.
        const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
        // An available area of 1920 by 1040 gives 1440 by 780; without any screen the assumed 800
        // by 600 gives 600 by 450.
        resize(area.size() * 3 / 4);
        const QRect frame = ScreenFit::expectedFrame(*this);
        // QRect::center rounds down for even sizes, hence the added point. In an area of 1920 by
        // 1040 at the origin the centre is (959, 519); a frame of 1500 by 800 then goes to (210,
        // 120), which leaves equal margins on opposite sides.
        move(area.center() - QPoint(frame.width() / 2, frame.height() / 2) + QPoint(1, 1));
    }
    ScreenFit::keepOnScreen(*this);
    if (stored("main_maximized").value_or(0) == 1)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void ProgramWindow::storePlacement()
{
    const EditorSettings &settings = workspace().settings();
    // For a maximised or minimised window the normal geometry is stored, so that the next start
    // has a usable size to return to and not that of the whole screen.
    const QRect normal = isMaximized() || isMinimized() ? normalGeometry() : geometry();
    // move places the frame's corner while resize sets the inner size, so a window in its normal
    // state stores its position from the frame and its size from the inside. Storing the inner
    // corner instead would shift the window by its title bar at each start.
    const QRect frame = isMaximized() || isMinimized() ? normal : frameGeometry();
    const std::pair<const char *, int> values[] = {
        {"main_x", frame.x()}, {"main_y", frame.y()}, {"main_width", normal.width()},
        {"main_height", normal.height()}, {"main_maximized", isMaximized() ? 1 : 0}};
    // The first failed write ends the loop with a single log line; closing goes on regardless.
    for (const auto &[key, value] : values)
        if (!settings.setValue(kWindowSection, QString::fromLatin1(key), QString::number(value))) {
            qCWarning(lcShell) << "the main window's place could not be stored";
            return;
        }
}

void ProgramWindow::bindToolStrip()
{
    // The place in this list is the button's index on the strip: mnuFileNew is 0, toolFind is 9
    // and mnuHelpCont is 16. An entry inserted in the middle moves all later ones to other
    // buttons.
    const char *const buttons[] = {
        "mnuFileNew", "mnuFileOpen", "mnuFileClose", "mnuFileSave", "mnuFileSaveAs",
        "mnuEditCut", "mnuEditCopy", "mnuEditPaste", "mnuEditUndo",
        "toolFind", "toolReplace", "toolReset", "toolPreview",
        "toolSpelling", "mnuFilePrint", "toolColor", "mnuHelpCont",
    };
    for (int i = 0; i < int(std::size(buttons)); ++i)
        setToolAction(i, action(QString::fromLatin1(buttons[i])));
}

void ProgramWindow::setDocumentActionsEnabled(bool enable)
{
    for (const char *name : {"mnuEdit", "mnuTags", "mnuScripts", "mnuCurrent"})
        menu(QString::fromLatin1(name))->menuAction()->setEnabled(enable);
    // Tool strip buttons 2 to 15 and the File items that need a page.
    for (const char *name : {"mnuFileClose", "mnuFileSave", "mnuFileSaveAs", "mnuFilePrint", "mnuEditCut",
                             "mnuEditCopy", "mnuEditPaste", "mnuEditUndo", "mnuEditRedo", "toolFind", "toolReplace", "toolReset",
                             "toolPreview", "toolSpelling", "toolColor", "mnuUploadPublish",
                             "mnuTagsCheck"})
        action(QString::fromLatin1(name))->setEnabled(enable);
    if (!enable) {
        lineLabel()->setText(tr("No File Open"));
        columnLabel()->clear();
    }
}

void ProgramWindow::startup(const QString &commandLine)
{
    Workspace &ws = workspace();
    ws.setTempPath(tempFolder());
    toolStrip()->hover(100);
    m_siteCommands->loadSiteMenu();
    m_templateCommands->loadTemplateList();
    // What a run that ended without closing its pages left behind comes back first.
    const bool recovered = m_pageRecovery->restoreLeftPages() > 0;
    // Copies of server files that no page holds now are left over; another running copy
    // of the program may still be using its own.
    if (!m_pageRecovery->store().otherSessionRunning())
        m_uploadCommands->remotePages().removeStaleCopies();
    const bool reopened = reopenLastPages() > 0;
    if (commandLine.isEmpty() || !fileExists(commandLine)) {
        if (!recovered && !reopened)
            m_fileCommands->newDocument();
        m_recentFiles->loadRecentFiles();
        return;
    }
    const PageOpening::Result opened = PageOpening::open(ws, commandLine, {QString(), QString(), tr("Unable to open File")});
    switch (opened.outcome) {
    case PageOpening::Outcome::AlreadyOpen:
        // A page that came back already holds the file: that page is the one asked for.
        ws.activatePage(opened.page);
        opened.page->editor()->setFocus();
        [[fallthrough]];
    case PageOpening::Outcome::Opened:
        m_recentFiles->startupWithFile(opened.page->filePath());
        break;
    case PageOpening::Outcome::Unreadable:
    case PageOpening::Outcome::Missing:
        // The recent files are not loaded; the start goes on as one without a file.
        if (ws.pages().isEmpty())
            m_fileCommands->newDocument();
        break;
    }
}

int ProgramWindow::reopenLastPages()
{
    Workspace &ws = workspace();
    if (!ReopenPages::enabled(ws.settings()))
        return 0;
    int count = 0;
    for (const QString &path : ReopenPages::stored(ws.settings())) {
        // A file gone since, one a recovered page already holds, or one that cannot be read
        // is passed over quietly.
        if (PageOpening::open(ws, path, {}).opened())
            ++count;
    }
    if (PageWindow *page = ws.activePage())
        page->editor()->setFocus();
    return count;
}

void ProgramWindow::closeEvent(QCloseEvent *event)
{
    TransferActivity &transfers = workspace().services().transfers;
    if (transfers.stopping() && transfers.inCall()) {
        // Agreed already: waiting for the call beneath to end.
        event->ignore();
        return;
    }
    if (!transfers.stopping() && transfers.running() > 0) {
        // One question, whatever runs: the queue's own words when it has work, else the
        // one-file command's.
        const bool agreed = workspace().transfers().unfinishedCount() > 0
            ? m_transfersPanel->mayClose()
            : workspace().prompter().message(programTitle(), tr("A transfer is still running.\r\nCancel it and close the program?"),
                                             MsgButtons::YesNo, MsgIcon::Question)
                == MsgAnswer::Yes;
        if (!agreed) {
            event->ignore();
            return;
        }
        if (transfers.inCall()) {
            // A transfer runs beneath this call: the program may go only once it has ended.
            event->ignore();
            transfers.cancelAll();
            auto *wait = new QTimer(this);
            connect(wait, &QTimer::timeout, this, [this, wait, &transfers] {
                if (transfers.inCall())
                    return;
                wait->deleteLater();
                close();
            });
            wait->start(50);
            return;
        }
    }
    // The pages with a file of their own, as they are when Exit starts.
    QStringList open;
    for (const PageWindow *page : workspace().pages())
        if (!page->neverSaved())
            open.append(page->filePath());
    MainWindow::closeEvent(event);
    if (event->isAccepted()) {
        // The queue's workers remove what they leave half-done as the window goes; they are
        // not waited for here.
        transfers.cancelAll();
        ReopenPages::store(workspace().settings(), open);
        storePlacement();
    }
    // Closed or kept (a page's question answered Cancel): transfers started from now on run.
    transfers.resumeAll();
}

void ProgramWindow::startupFailed()
{
    workspace().prompter().message(tr("WARNING"),
                       tr("There was a loading error, likely due to an incompatible filetype.\n\n"
                                      "                       Pelmora will open without it."));
    workspace().dropAllPages();
    // startup may have broken off before it reached the recent files, so they are loaded here.
    m_recentFiles->loadRecentFiles();
}
