#include "shell/MainWindow.h"

#include "editing/EditCommands.h"
#include "core/common/Helpers.h"
#include "editing/PreviewCommands.h"
#include "core/common/Prompter.h"
#include "shell/ToolStrip.h"
#include "shell/PageEditor.h"
#include "shell/PageWindow.h"
#include "authoring/FindReplaceCommands.h"
#include "authoring/TagCommands.h"
#include "files/FileCommands.h"
#include "files/OptionCommands.h"
#include "files/RecentFilesMenu.h"
#include "files/TemplateCommands.h"
#include "ftp/SiteCommands.h"
#include "ftp/UploadCommands.h"
#include "services/ServiceCommands.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QVBoxLayout>

namespace {

QAction *addItem(QMenu *menu, const char *name, const QString &caption, const QKeySequence &key = {})
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty())
        a->setShortcut(key);
    return a;
}

QMenu *addMenu(QWidget *parent, QMenuBar *bar, const char *name, const QString &caption)
{
    QMenu *m = new QMenu(caption, parent);
    m->setObjectName(QString::fromLatin1(name));
    m->menuAction()->setObjectName(QString::fromLatin1(name));
    bar->addMenu(m);
    return m;
}

QMenu *addSubMenu(QMenu *parentMenu, const char *name, const QString &caption)
{
    QMenu *m = parentMenu->addMenu(caption);
    m->setObjectName(QString::fromLatin1(name));
    m->menuAction()->setObjectName(QString::fromLatin1(name));
    return m;
}

QAction *addSeparator(QMenu *menu, const char *name)
{
    QAction *a = menu->addSeparator();
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

QAction *hiddenSlot(QMenu *menu, const QString &name)
{
    QAction *a = menu->addAction(QString());
    a->setObjectName(name);
    a->setVisible(false);
    return a;
}

// The desktop theme's picture where it has one, else our own.
QIcon themeIcon(const char *name)
{
    return QIcon::fromTheme(QString::fromLatin1(name), QIcon(QStringLiteral(":/icons/%1.png").arg(QString::fromLatin1(name))));
}

} // namespace

// The pictures live in a static library: their resources must be registered by hand.
static void registerIcons()
{
    Q_INIT_RESOURCE(icons);
}

MainWindow::MainWindow()
{
    registerIcons();
    setObjectName(QStringLiteral("frmNotePad"));
    setWindowTitle(QStringLiteral("Pelmora"));
    setAccessibleName(QStringLiteral("Pelmora"));

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    const QList<ToolStrip::Button> buttons = {
        {120, QStringLiteral("New"), themeIcon("document-new")},
        {525, QStringLiteral("Open"), themeIcon("document-open")},
        {1155, QStringLiteral("Close"), themeIcon("window-close")},
        {1575, QStringLiteral("Save"), themeIcon("document-save")},
        {1980, QStringLiteral("Save As"), themeIcon("document-save-as")},
        {2640, QStringLiteral("Cut"), themeIcon("edit-cut")},
        {3075, QStringLiteral("Copy"), themeIcon("edit-copy")},
        {3495, QStringLiteral("Paste"), themeIcon("edit-paste")},
        {3915, QStringLiteral("Undo Cut/Paste"), themeIcon("edit-undo")},
        {4530, QStringLiteral("Find"), themeIcon("edit-find")},
        {4950, QStringLiteral("Replace"), themeIcon("edit-find-replace")},
        {5550, QStringLiteral("Reset"), themeIcon("document-revert")},
        {5970, QStringLiteral("Preview"), themeIcon("document-print-preview")},
        {6615, QStringLiteral("Spelling"), themeIcon("tools-check-spelling")},
        {7050, QStringLiteral("Print"), themeIcon("document-print")},
        {7470, QStringLiteral("Color"), themeIcon("color-picker")},
        {7875, QStringLiteral("Help"), themeIcon("help-contents")},
    };
    m_toolStrip = new ToolStrip(buttons, {945, 2400, 4320, 5355, 6405}, central);
    m_toolStrip->setAccessibleName(QStringLiteral("Toolbar"));
    layout->addWidget(m_toolStrip);
    connect(m_toolStrip, &ToolStrip::buttonReleased, this, &MainWindow::runToolButton);
    connect(m_toolStrip, &ToolStrip::stripHovered, this, &MainWindow::refreshEditButtons);

    m_mdiArea = new QMdiArea(central);
    m_mdiArea->setObjectName(QStringLiteral("mdiArea"));
    m_mdiArea->setAccessibleName(QStringLiteral("Pages"));
    layout->addWidget(m_mdiArea, 1);
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this,
            [this](QMdiSubWindow *w) { emit activePageChanged(qobject_cast<PageWindow *>(w)); });

    auto *status = new QWidget(central);
    status->setObjectName(QStringLiteral("Picture3"));
    status->setAccessibleName(QStringLiteral("Status"));
    status->setFixedHeight(255 / 15);
    buildStatusStrip(status);
    layout->addWidget(status);

    setCentralWidget(central);
    buildMenus();
    resize(800, 600);

    // The command families connect themselves to the items they own.
    m_fileCommands = new FileCommands(*this);
    m_recentFiles = new RecentFilesMenu(*this);
    m_editCommands = new EditCommands(*this);
    m_previewCommands = new PreviewCommands(*this);
    m_templateCommands = new TemplateCommands(*this);
    m_optionCommands = new OptionCommands(*this);
    m_tagCommands = new TagCommands(*this);
    m_findReplace = new FindReplaceCommands(*this);
    m_siteCommands = new SiteCommands(*this);
    m_uploadCommands = new UploadCommands(*this);
    m_serviceCommands = new ServiceCommands(*this);
}

MainWindow::~MainWindow()
{
    // The page area outlives this object's own part while the window is torn down and
    // still reports activation changes; nobody may hear them from a half-destroyed frame.
    disconnect(m_mdiArea, nullptr, this, nullptr);
}

void MainWindow::buildStatusStrip(QWidget *strip)
{
    lineLabel = new QLabel(QStringLiteral("Line numbers appear here."), strip);
    lineLabel->setObjectName(QStringLiteral("lblLineNo"));
    // The designed width suits a narrower font than the desktop's: the label grows to hold
    // its own texts (a line number of a large page was cut off), and statusLabel moves along.
    const QFontMetrics fm(lineLabel->font());
    const int needed = qMax(fm.horizontalAdvance(lineLabel->text()),
                            fm.horizontalAdvance(QStringLiteral("Current Line No: 9999999")))
        + 2 * lineLabel->margin() + 2;
    const int lineWidth = qMax(1935 / 15, needed);
    lineLabel->setGeometry(60 / 15, 0, lineWidth, 255 / 15);
    statusLabel = new QLabel(QStringLiteral("File updates are shown here."), strip);
    statusLabel->setObjectName(QStringLiteral("lblResults"));
    const int gap = (2310 - 60 - 1935) / 15;
    statusLabel->setGeometry(qMax(2310 / 15, 60 / 15 + lineWidth + gap), 0, 6510 / 15, 255 / 15);
}

void MainWindow::buildMenus()
{
    QMenuBar *bar = menuBar();

    mnuFile = addMenu(this, bar, "mnuFile", QStringLiteral("File"));
    mnuFileNew = addItem(mnuFile, "mnuFileNew", QStringLiteral("New"), Qt::Key_F2);
    mnuFileNew->setIcon(themeIcon("document-new"));
    mnuFileOpen = addItem(mnuFile, "mnuFileOpen", QStringLiteral("Open"), Qt::Key_F3);
    mnuFileOpen->setIcon(themeIcon("document-open"));
    mnuFileClose = addItem(mnuFile, "mnuFileClose", QStringLiteral("Close"), Qt::Key_F6);
    mnuFileClose->setIcon(themeIcon("window-close"));
    addSeparator(mnuFile, "mnuFileSep1");
    mnuFileSave = addItem(mnuFile, "mnuFileSave", QStringLiteral("Save"), Qt::Key_F7);
    mnuFileSave->setIcon(themeIcon("document-save"));
    mnuFileSaveAs = addItem(mnuFile, "mnuFileSaveAs", QStringLiteral("Save As"), Qt::Key_F8);
    mnuFileSaveAs->setIcon(themeIcon("document-save-as"));
    mnuFilePrint = addItem(mnuFile, "mnuFilePrint", QStringLiteral("Print"), QKeySequence(Qt::CTRL | Qt::Key_P));
    mnuFilePrint->setIcon(themeIcon("document-print"));
    addSeparator(mnuFile, "mnuFileSep2");
    for (int i = 0; i < 8; ++i)
        mnuFileMRU[i] = hiddenSlot(mnuFile, QStringLiteral("mnuFileMRU_%1").arg(i));
    addSeparator(mnuFile, "mnuFileSep3");
    mnuFileExit = addItem(mnuFile, "mnuFileExit", QStringLiteral("Exit"), Qt::Key_F5);
    mnuFileExit->setIcon(themeIcon("application-exit"));

    mnuCurrent = addMenu(this, bar, "mnuCurrent", QStringLiteral("Current"));

    mnuEdit = addMenu(this, bar, "mnuEdit", QStringLiteral("Edit"));
    mnuEditCut = addItem(mnuEdit, "mnuEditCut", QStringLiteral("Cut             Ctrl+X"));
    mnuEditCopy = addItem(mnuEdit, "mnuEditCopy", QStringLiteral("Copy          Ctrl+C"));
    mnuEditPaste = addItem(mnuEdit, "mnuEditPaste", QStringLiteral("Paste         Ctrl+V"));
    addSeparator(mnuEdit, "mnuEditSep1");
    mnuEditAll = addItem(mnuEdit, "mnuEditAll", QStringLiteral("Select All    Ctrl+A"));
    mnuEditClear = addItem(mnuEdit, "mnuEditClear", QStringLiteral("Clear All"));
    addSeparator(mnuEdit, "mnuEditSep2");
    mnuEditUndo = addItem(mnuEdit, "mnuEditUndo", QStringLiteral("Undo          Ctrl+Z"));

    mnuWindow = addMenu(this, bar, "mnuWindow", QStringLiteral("Window"));
    mnuWind[0] = addItem(mnuWindow, "mnuWind_0", QStringLiteral("Normal"), Qt::Key_F9);
    mnuWind[1] = addItem(mnuWindow, "mnuWind_1", QStringLiteral("Minimize"), Qt::Key_F11);
    mnuWind[2] = addItem(mnuWindow, "mnuWind_2", QStringLiteral("Maximize"), Qt::Key_F12);

    // Filled by the tag catalogue and the script generator.
    mnuTags = addMenu(this, bar, "mnuTags", QStringLiteral("Tags"));
    mnuScripts = addMenu(this, bar, "mnuScripts", QStringLiteral("Scripts"));

    mnuUpload = addMenu(this, bar, "mnuUpload", QStringLiteral("Upload"));
    mnuUploadFile = addItem(mnuUpload, "mnuUploadFile", QStringLiteral("Upload File"));
    mnuUploadFile->setIcon(themeIcon("network-server"));
    addSeparator(mnuUpload, "mnuUploadSep1");
    for (int i = 0; i < 13; ++i)
        mnuUploadSites[i] = hiddenSlot(mnuUpload, QStringLiteral("mnuUploadSites_%1").arg(i));
    addSeparator(mnuUpload, "mnuUploadSep2");
    mnuUploadSite = addItem(mnuUpload, "mnuUploadSite", QStringLiteral("Add A Site"));

    mnuOpt = addMenu(this, bar, "mnuOpt", QStringLiteral("Options"));
    const QStringList types = {QStringLiteral(".htm"), QStringLiteral(".txt"), QStringLiteral(".asp"),
                               QStringLiteral("All Files")};
    mnuOptDefOpen = addSubMenu(mnuOpt, "mnuOptDefOpen", QStringLiteral("Default File Open"));
    for (int i = 0; i < 4; ++i)
        mnuOptDefOpenList[i] = addItem(mnuOptDefOpen, QStringLiteral("mnuOptDefOpenList_%1").arg(i).toLatin1().constData(), types.at(i));
    mnuOptDefSave = addSubMenu(mnuOpt, "mnuOptDefSave", QStringLiteral("Default File Save"));
    for (int i = 0; i < 4; ++i)
        mnuOptDefSaveList[i] = addItem(mnuOptDefSave, QStringLiteral("mnuOptDefSaveList_%1").arg(i).toLatin1().constData(), types.at(i));
    addSeparator(mnuOpt, "mnuOptsSep1");
    mnuOptsTemp = addSubMenu(mnuOpt, "mnuOptsTemp", QStringLiteral("Templates"));
    mnuOptsTempAdd = addItem(mnuOptsTemp, "mnuOptsTempAdd", QStringLiteral("Add  Current Page"));
    mnuOptsTempOrg = addItem(mnuOptsTemp, "mnuOptsTempOrg", QStringLiteral("Organize Templates"));
    mnuOptsTempSep = addSeparator(mnuOptsTemp, "mnuOptsTempSep");
    for (int i = 0; i < 9; ++i)
        mnuOptsTempList[i] = hiddenSlot(mnuOptsTemp, QStringLiteral("mnuOptsTempList_%1").arg(i));
    addSeparator(mnuOpt, "mnuOptsSep2");
    mnuOptTabs = addSubMenu(mnuOpt, "mnuOptTabs", QStringLiteral("Tab Length"));
    for (int i = 0; i < 6; ++i)
        mnuOptTabsList[i] = addItem(mnuOptTabs, QStringLiteral("mnuOptTabsList_%1").arg(i).toLatin1().constData(), QString::number(i + 3));
    mnuOptWW = addItem(mnuOpt, "mnuOptWW", QStringLiteral("Word Wrap"), QKeySequence(Qt::CTRL | Qt::Key_W));
    mnuOptWW->setCheckable(true);
    mnuOptFont = addItem(mnuOpt, "mnuOptFont", QStringLiteral("Fonts"));

    mnuHelp = addMenu(this, bar, "mnuHelp", QStringLiteral("Help"));
    mnuHelpCont = addItem(mnuHelp, "mnuHelpCont", QStringLiteral("Contents"), Qt::Key_F1);
    mnuHelpAbout = addItem(mnuHelp, "mnuHelpAbout", QStringLiteral("About"), Qt::Key_F4);
    mnuHelpOnline = addItem(mnuHelp, "mnuHelpOnline", QStringLiteral("Online Help"));

    // Every item carries an accessible name: its caption.
    for (QAction *a : findChildren<QAction *>())
        if (!a->text().isEmpty() && a->property("accessibleName").isNull())
            a->setProperty("accessibleName", a->text());
}

PageWindow *MainWindow::activePage() const
{
    if (QMdiSubWindow *w = m_mdiArea->currentSubWindow())
        return qobject_cast<PageWindow *>(w);
    if (QMdiSubWindow *w = m_mdiArea->activeSubWindow())
        return qobject_cast<PageWindow *>(w);
    return nullptr;
}

QList<PageWindow *> MainWindow::pages() const
{
    QList<PageWindow *> out;
    for (QMdiSubWindow *w : m_mdiArea->subWindowList(QMdiArea::CreationOrder))
        if (auto *c = qobject_cast<PageWindow *>(w))
            out.append(c);
    return out;
}

bool MainWindow::isFileOpen(const QString &path) const
{
    for (PageWindow *c : pages())
        if (c->filePath() == path)
            return true;
    return false;
}

void MainWindow::showLineNumber(int line)
{
    lineLabel->setText(QStringLiteral("Current Line No: ") + QString::number(line));
}

void MainWindow::setDocumentActionsEnabled(bool enable)
{
    mnuEdit->menuAction()->setEnabled(enable);
    mnuTags->menuAction()->setEnabled(enable);
    for (int i = 2; i <= 15; ++i)
        m_toolStrip->setButtonEnabled(i, enable);
    mnuFileClose->setEnabled(enable);
    mnuFileSave->setEnabled(enable);
    mnuFileSaveAs->setEnabled(enable);
    mnuFilePrint->setEnabled(enable);
    mnuScripts->menuAction()->setEnabled(enable);
    mnuCurrent->menuAction()->setEnabled(enable);
    if (!enable)
        lineLabel->setText(QStringLiteral("No File Open"));
}

void MainWindow::refreshEditButtons()
{
    if (!docsOpen)
        return;
    PageWindow *page = activePage();
    if (!page)
        return;
    PageEditor *pad = page->editor();
    const bool sel = pad->selLength() != 0;
    m_toolStrip->setButtonEnabled(5, sel);
    m_toolStrip->setButtonEnabled(6, sel);
    m_toolStrip->setButtonEnabled(7, !QApplication::clipboard()->text().isEmpty());
    m_toolStrip->setButtonEnabled(8, pad->canUndo());
}

void MainWindow::runToolButton(int index)
{
    PageWindow *page = activePage();
    const bool hasText = page && page->editor()->textLength() > 0;
    switch (index) {
    case 0: m_fileCommands->newDocument(); break;
    case 1: m_fileCommands->showFileDialog(true); break;
    case 2: m_fileCommands->closeActive(); break;
    case 3: m_fileCommands->saveCurrentDocument(); break;
    case 4: m_fileCommands->showFileDialog(false); break;
    case 5: if (page) page->cut(); break;
    case 6: if (page) page->copy(); break;
    case 7: if (page) page->paste(); break;
    case 8: if (page) page->undo(); break;
    case 9: if (hasText) m_findReplace->showFind(); break;
    case 10: if (hasText) m_findReplace->showReplace(); break;
    case 11: if (page) page->revertToSaved(); break;
    case 12:
        if (hasText) {
            const int caret = page->editor()->selStart();
            m_previewCommands->preview();
            QCoreApplication::processEvents();
            if (page == activePage()) {
                page->editor()->setSelStart(caret);
                page->editor()->setFocus();
            }
        }
        break;
    case 13: if (hasText) m_serviceCommands->spellCheck(); break;
    case 14: if (hasText) m_serviceCommands->printText(page->editor()->text(), page->filePath()); break;
    case 15: m_tagCommands->showColors(); break;
    case 16: m_serviceCommands->showHelp(); break;
    default:
        prompter().message(QStringLiteral("Pelmora"), QStringLiteral("Tool selection error."), MsgButtons::Ok,
                           MsgIcon::Exclamation);
        break;
    }
}

void MainWindow::startup(const QString &commandLine)
{
    try {
        tempPath = tempFolder();
        m_toolStrip->hover(100);
        move(180 / 15, 160 / 15);
        m_siteCommands->loadSiteMenu();
        m_templateCommands->loadTemplateList();
        if (commandLine.isEmpty() || !fileExists(commandLine)) {
            m_fileCommands->newDocument();
            m_recentFiles->loadRecentFiles();
            return;
        }
        // Kept absolute, as every other page path is.
        const QString path = QFileInfo(commandLine).absoluteFilePath();
        auto *page = new PageWindow(*this);
        if (!m_fileCommands->loadFileInto(path, page->editor())) {
            // The page stays, empty and without a path; the recent files are not loaded.
            page->show();
            page->setModified(false);
            prompter().message(QStringLiteral("Pelmora Note:"), QStringLiteral("Unable to open File"));
            return;
        }
        page->setFilePath(path);
        page->setWindowTitle(fileNameOf(path));
        page->show();
        page->editor()->setFocus();
        page->setModified(false);
        showLineNumber(1);
        m_recentFiles->startupWithFile(path);
    } catch (const std::exception &) {
        startupFailed();
    }
}

void MainWindow::startupFailed()
{
    prompter().message(QStringLiteral("WARNING"),
                       QStringLiteral("There was a loading error, likely due to an incompatible filetype.\n\n"
                                      "                       Pelmora will open without it."));
    for (PageWindow *c : pages()) {
        c->setModified(false);
        delete c;
    }
    docsOpen = false;
    setDocumentActionsEnabled(false);
    m_recentFiles->loadRecentFiles();
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized()) {
        for (PageWindow *c : pages()) {
            c->showNormal();
            QCoreApplication::processEvents();
        }
    }
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Every page is asked first and offers to save itself; none can refuse.
    m_mdiArea->closeAllSubWindows();
    // Then every other window of the program; one that fails does not stop the rest.
    const QString prefix = QStringLiteral("Error Closing a page: ");
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w == this || !w->isVisible())
            continue;
        try {
            if (!w->close())
                prompter().message(QStringLiteral("Pelmora"),
                                   errorReport(prefix, 0, QStringLiteral("The window \"%1\" did not close.").arg(w->windowTitle())));
        } catch (const std::exception &e) {
            prompter().message(QStringLiteral("Pelmora"), errorReport(prefix, e));
        }
    }
    event->accept();
}
