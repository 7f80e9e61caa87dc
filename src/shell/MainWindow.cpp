#include "shell/MainWindow.h"

#include "core/common/Helpers.h"
#include "core/common/Logging.h"
#include "core/common/Prompter.h"
#include "shell/Actions.h"
#include "shell/PageWindow.h"
#include "shell/ScreenFit.h"
#include "shell/ToolStrip.h"
#include "shell/Workspace.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QVBoxLayout>

// The pictures live in a static library: their resources must be registered by hand.
static void registerIcons()
{
    Q_INIT_RESOURCE(icons);
}

MainWindow::MainWindow(const Services &services)
{
    registerIcons();
    setObjectName(QStringLiteral("frmNotePad"));
    setWindowTitle(programTitle());
    setAccessibleName(programTitle());

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_toolStrip = new ToolStrip(ToolStrip::mainButtons(), ToolStrip::mainSeparators(), central);
    m_toolStrip->setAccessibleName(tr("Toolbar"));
    layout->addWidget(m_toolStrip);
    connect(m_toolStrip, &ToolStrip::buttonReleased, this, &MainWindow::runToolButton);
    m_toolActions.resize(m_toolStrip->count());

    m_mdiArea = new QMdiArea(central);
    m_mdiArea->setObjectName(QStringLiteral("mdiArea"));
    m_mdiArea->setAccessibleName(tr("Pages"));
    layout->addWidget(m_mdiArea, 1);

    // The status strip is the window's own bottom bar, so it stays along the bottom edge
    // below every panel docked there.
    auto *bar = new QStatusBar(this);
    bar->setSizeGripEnabled(false);
    bar->setContentsMargins(0, 0, 0, 0);
    auto *status = new QWidget(bar);
    status->setObjectName(QStringLiteral("Picture3"));
    status->setAccessibleName(tr("Status"));
    status->setFixedHeight(255 / 15);
    buildStatusStrip(status);
    bar->addWidget(status, 1);
    setStatusBar(bar);

    setCentralWidget(central);
    m_workspace = new Workspace(services, *m_mdiArea, *this, *m_lineLabel, *m_statusLabel);
    m_workspace->setColumnLabel(m_columnLabel);

    // The frame's menus, in the menu bar's order; the program fills them.
    const char *const menus[][2] = {
        {"mnuFile", QT_TR_NOOP("File")}, {"mnuCurrent", QT_TR_NOOP("Current")}, {"mnuEdit", QT_TR_NOOP("Edit")},
        {"mnuWindow", QT_TR_NOOP("Window")}, {"mnuTags", QT_TR_NOOP("Tags")}, {"mnuScripts", QT_TR_NOOP("Scripts")},
        {"mnuUpload", QT_TR_NOOP("Upload")}, {"mnuOpt", QT_TR_NOOP("Options")}, {"mnuHelp", QT_TR_NOOP("Help")},
    };
    for (const auto &m : menus)
        menuBar()->addMenu(Actions::menu(this, QString::fromLatin1(m[0]), tr(m[1])));
    resize(800, 600);
    ScreenFit::watchApplication(*this);
}

MainWindow::~MainWindow()
{
    // The page area outlives this object's own part while the window is torn down and
    // still reports activation changes; nobody may hear them from a half-destroyed frame.
    disconnect(m_mdiArea, nullptr, m_workspace, nullptr);
}

void MainWindow::buildStatusStrip(QWidget *strip)
{
    m_lineLabel = new QLabel(tr("Line numbers appear here."), strip);
    m_lineLabel->setObjectName(QStringLiteral("lblLineNo"));
    // The designed width suits a narrower font than the desktop's: the label grows to hold
    // its own texts (a line number of a large page was cut off), and statusLabel moves along.
    const QFontMetrics fm(m_lineLabel->font());
    const int needed = qMax(fm.horizontalAdvance(m_lineLabel->text()),
                            fm.horizontalAdvance(QStringLiteral("Current Line No: 9999999")))
        + 2 * m_lineLabel->margin() + 2;
    const int lineWidth = qMax(1935 / 15, needed);
    m_lineLabel->setGeometry(60 / 15, 0, lineWidth, 255 / 15);
    // The caret's column beside its line; empty until a page shows its caret.
    m_columnLabel = new QLabel(strip);
    m_columnLabel->setObjectName(QStringLiteral("lblColumn"));
    const int columnWidth = fm.horizontalAdvance(QStringLiteral("Column: 9999999")) + 2 * m_columnLabel->margin() + 2;
    m_columnLabel->setGeometry(60 / 15 + lineWidth, 0, columnWidth, 255 / 15);
    m_statusLabel = new QLabel(tr("File updates are shown here."), strip);
    m_statusLabel->setObjectName(QStringLiteral("lblResults"));
    const int gap = (2310 - 60 - 1935) / 15;
    m_statusLabel->setGeometry(qMax(2310 / 15, 60 / 15 + lineWidth + columnWidth + gap), 0, 6510 / 15, 255 / 15);
}

QMenu *MainWindow::menu(const QString &objectName) const
{
    return findChild<QMenu *>(objectName);
}

QAction *MainWindow::action(const QString &objectName) const
{
    if (QAction *found = findChild<QAction *>(objectName))
        return found;
    qCCritical(lcShell).noquote() << "MainWindow::action: no command is named" << objectName;
    // Not named like the command, so that a later lookup still reports the slip.
    auto *standIn = new QAction(const_cast<MainWindow *>(this));
    standIn->setEnabled(false);
    return standIn;
}

void MainWindow::setToolAction(int index, QAction *action)
{
    m_toolActions[index] = action;
    const auto follow = [this, index, action] { m_toolStrip->setButtonEnabled(index, action->isEnabled()); };
    connect(action, &QAction::changed, m_toolStrip, follow);
    follow();
}

void MainWindow::runToolButton(int index)
{
    if (index < 0 || index >= m_toolActions.size() || !m_toolActions.at(index)) {
        m_workspace->prompter().message(programTitle(), tr("Tool selection error."), MsgButtons::Ok,
                           MsgIcon::Exclamation);
        return;
    }
    m_toolActions.at(index)->trigger();
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // The page area writes the caption of a maximised page here; the workspace adds the mark.
    if (event->type() == QEvent::WindowTitleChange && m_workspace)
        m_workspace->showWindowCaption();
    if (event->type() == QEvent::WindowStateChange && isMinimized() && m_workspace->viewMode() == PageViewMode::Windows) {
        for (PageWindow *c : m_workspace->pages()) {
            c->showNormal();
            QCoreApplication::processEvents();
        }
    }
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Every page is asked first and offers to save itself. One that stays open (its question
    // escaped, its Save As not written) ends the Exit there; the pages before it stay closed.
    for (QMdiSubWindow *page : m_mdiArea->subWindowList()) {
        if (!page->close()) {
            event->ignore();
            return;
        }
    }
    // Then every other window of the program; one that fails does not stop the rest.
    const QString prefix = tr("Error Closing a page: ");
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w == this || !w->isVisible())
            continue;
        if (!w->close())
            m_workspace->prompter().message(programTitle(),
                               errorReport(prefix, 0, tr("The window \"%1\" did not close.").arg(w->windowTitle())));
    }
    event->accept();
}
