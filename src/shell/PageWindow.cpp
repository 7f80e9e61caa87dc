#include "shell/PageWindow.h"

#include "core/common/Helpers.h"
#include "core/common/Prompter.h"
#include "shell/ModifiedMark.h"
#include "shell/PageEditor.h"
#include "shell/PageFiles.h"
#include "shell/Workspace.h"
#include "core/files/DisplayOptions.h"
#include "core/files/EditorSettings.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QResizeEvent>
#include <QMenu>
#include <QPointer>
#include <QShowEvent>
#include <QStyle>
#include <QTabBar>
#include <QTimer>

PageWindow::PageWindow(Workspace &workspace)
    : QMdiSubWindow(nullptr)
    , m_workspace(workspace)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("frmChild"));

    m_editor = new PageEditor(this);
    m_editor->widget()->setObjectName(QStringLiteral("txtPad"));
    m_editor->widget()->setAccessibleName(tr("Page text"));
    setWidget(m_editor->widget());
    resize(560, 380);
    // The title bar shows the modified mark; the text keeps the program's own style.
    setStyle(ModifiedMarkStyle::shared());
    connect(m_editor, &PageEditor::dataChangedChanged, this, [this] {
        showModifiedMark();
        update();
    });
    // The frame's Close takes the platform's close keys, which on many desktops are Ctrl+W
    // alone; Ctrl+W belongs to Word Wrap here, so a page closes with Ctrl+F4 everywhere.
    if (QMenu *menu = systemMenu())
        for (QAction *a : menu->actions())
            if (a->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_W)))
                a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));

    connect(m_editor, &PageEditor::keyDown, this, &PageWindow::onKeyDown);
    connect(m_editor, &PageEditor::mouseUp, this,
            [this](Qt::MouseButton b, Qt::KeyboardModifiers, const QPoint &p) { onMouseUp(b, p); });
    connect(m_editor, &PageEditor::dropped, this, &PageWindow::onDropped);
    connect(&m_workspace, &Workspace::activePageChanged, this, [this](PageWindow *page) {
        if (page == this)
            checkFileOnDisk();
    });
    // Coming back from another program (where the file may have been edited) counts too.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && m_workspace.activePage() == this)
            checkFileOnDisk();
    });
    connect(m_editor, &PageEditor::caretMoved, this, [this](int line, int column) {
        if (m_workspace.activePage() == this)
            m_workspace.showCaret(line + 1, column + 1);
    });
    applySettings();
}

void PageWindow::setFilePath(const QString &path)
{
    m_filePath = path;
    m_editor->setLanguage(languageForPath(path));
}

void PageWindow::applyDisplayOptions()
{
    m_editor->setDisplayOptions(DisplayOptions::load(m_workspace.settings()));
}

void PageWindow::showModifiedMark()
{
    m_workspace.showWindowCaption();
    QMdiArea *area = mdiArea();
    if (!area || area->viewMode() != QMdiArea::TabbedView || windowTitle().isEmpty())
        return;
    // The area's tabs follow its list of pages, in their order.
    QTabBar *tabs = area->findChild<QTabBar *>(QString(), Qt::FindDirectChildrenOnly);
    const int index = int(area->subWindowList().indexOf(this));
    if (tabs && index >= 0 && index < tabs->count())
        tabs->setTabText(index, ModifiedMark::shown(windowTitle(), modified()));
}

void PageWindow::changeEvent(QEvent *event)
{
    QMdiSubWindow::changeEvent(event);
    // The area has just written the tab, or the main window's caption, from the caption alone.
    if (event->type() == QEvent::WindowTitleChange || event->type() == QEvent::WindowStateChange)
        showModifiedMark();
}

void PageWindow::showEvent(QShowEvent *event)
{
    QMdiSubWindow::showEvent(event);
    QMdiArea *area = mdiArea();
    const Qt::WindowStates sized = Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;
    if (area && m_watchedArea != area->viewport()) {
        m_watchedArea = area->viewport();
        m_watchedArea->installEventFilter(this);
    }
    if (m_placed || !area || area->viewMode() != QMdiArea::SubWindowView || (windowState() & sized))
        return;
    m_placed = true;
    // As large as the page area, less one cascade step for each page already shown there,
    // starting again at the corner once the steps would take a third of the area.
    const QSize room = area->viewport()->size();
    if (room.width() < 200 || room.height() < 150)
        return;
    const int step = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    int shown = 0;
    for (QMdiSubWindow *other : area->subWindowList())
        if (other != this && other->isVisible() && !(other->windowState() & sized))
            ++shown;
    const int most = qMax(1, qMin(room.width(), room.height()) / 3 / qMax(1, step));
    const int offset = (shown % most) * step;
    setGeometry(offset, offset, room.width() - offset, room.height() - offset);
}

bool PageWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The page area shrinks when a panel is shown beside or under it: a page that reached its
    // right or bottom edge keeps reaching it, so its title bar's buttons never go out of sight.
    QMdiArea *area = mdiArea();
    if (event->type() == QEvent::Resize && area && watched == area->viewport()
        && area->viewMode() == QMdiArea::SubWindowView && isVisible()
        && !(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))) {
        const auto *resize = static_cast<QResizeEvent *>(event);
        const QSize before = resize->oldSize();
        const QSize now = resize->size();
        if (before.isValid() && now.isValid()) {
            QRect g = geometry();
            const QSize least = minimumSizeHint().expandedTo(QSize(120, 80));
            if (g.right() >= before.width() - 1 || g.right() >= now.width())
                g.setRight(qMax(g.left() + least.width(), now.width()) - 1);
            if (g.bottom() >= before.height() - 1 || g.bottom() >= now.height())
                g.setBottom(qMax(g.top() + least.height(), now.height()) - 1);
            if (g != geometry())
                setGeometry(g);
        }
    }
    return QMdiSubWindow::eventFilter(watched, event);
}

void PageWindow::checkFileOnDisk()
{
    // Without a file that was there at the last read or write, there is nothing to compare with.
    if (neverSaved() || !m_identity.exists)
        return;
    const FileIdentity now = DocumentFile::identityOf(m_filePath);
    // Each change is shown once: after Ignore (or a deletion) only a further change counts.
    if (now == m_identity || now == m_seenOnDisk)
        return;
    // Noted before anything is shown, so that switching pages back and forth does not report the
    // same change again.
    m_seenOnDisk = now;
    if (!now.exists) {
        // Nothing on disk holds the text any more: closing must ask.
        hideFileChangedBar();
        setModified(true);
        return;
    }
    // Built at the first change and kept for later ones; hiding only takes it out of the editor's
    // top place.
    if (!m_changedBar) {
        m_changedBar = new QFrame(this);
        m_changedBar->setObjectName(QStringLiteral("fileChangedBar"));
        static_cast<QFrame *>(m_changedBar)->setFrameShape(QFrame::StyledPanel);
        m_changedBar->setAutoFillBackground(true);
        auto *row = new QHBoxLayout(m_changedBar);
        row->setContentsMargins(6, 2, 6, 2);
        auto *label = new QLabel(tr("The file has been changed on disk."), m_changedBar);
        label->setObjectName(QStringLiteral("fileChangedLabel"));
        auto *reload = new QPushButton(tr("Reload"), m_changedBar);
        reload->setObjectName(QStringLiteral("reloadButton"));
        auto *ignore = new QPushButton(tr("Ignore"), m_changedBar);
        ignore->setObjectName(QStringLiteral("ignoreButton"));
        row->addWidget(label, 1);
        row->addWidget(reload);
        row->addWidget(ignore);
        connect(reload, &QPushButton::clicked, this, &PageWindow::reloadFromDisk);
        connect(ignore, &QPushButton::clicked, this, &PageWindow::hideFileChangedBar);
    }
    m_editor->setTopBar(m_changedBar);
}

// Forgetting the reported change matters: the next check compares with the new identity alone, so
// a state ignored earlier would be reported again if it came back.
void PageWindow::setFileIdentity(const FileIdentity &identity)
{
    m_identity = identity;
    m_seenOnDisk.reset();
    if (fileChangedBar())
        m_editor->setTopBar(nullptr);
}

// isVisible() is also false while a parent is hidden, so this gives null for a hidden page even if
// its bar is still in place.
QWidget *PageWindow::fileChangedBar() const
{
    return m_changedBar && m_changedBar->isVisible() ? m_changedBar : nullptr;
}

// Serves as Ignore too: m_seenOnDisk keeps its value, and that is what stops the same change from
// bringing the bar back.
void PageWindow::hideFileChangedBar()
{
    if (m_changedBar)
        m_editor->setTopBar(nullptr);
    m_editor->setFocus();
}

// A failed read returns before the flag or the bar is touched, so the user can press Reload again
// or choose Ignore.
void PageWindow::reloadFromDisk()
{
    QString reason;
    if (!PageFiles::reload(*this, m_filePath, &reason)) {
        m_workspace.prompter().failure(programTitle(), tr("The file could not be read again."), reason,
                                       MsgButtons::Ok, MsgIcon::Exclamation);
        return;
    }
    // One step: Undo brings back the text from before the reload.
    setModified(false);
    m_seenOnDisk.reset();
    hideFileChangedBar();
}

// The page's own members are still intact while the receivers run, but the pointer is dead once
// they return.
PageWindow::~PageWindow()
{
    emit pageClosed(this);
}

void PageWindow::applySettings()
{
    const EditorSettings &reg = m_workspace.settings();
    QFont f = m_editor->font();
    const QString face = reg.value(QStringLiteral("font preferences"), QStringLiteral("font_Face"), QString());
    if (!face.isEmpty())
        f.setFamily(face);
    const QString size = reg.value(QStringLiteral("font preferences"), QStringLiteral("font_Size"), QString());
    if (const double pt = leadingNumber(size); pt > 0)
        f.setPointSizeF(pt);
    m_editor->setFont(f);
    const QString tabs = reg.value(QStringLiteral("Tabs"), QStringLiteral("Length"), QString());
    m_tabText = tabs.isEmpty() ? QStringLiteral("    ") : tabs;
    applyDisplayOptions();
}

// The editor holds the only modified flag; the page keeps no copy that could disagree with it.
bool PageWindow::modified() const
{
    return m_editor->dataChanged();
}

void PageWindow::setModified(bool on)
{
    m_editor->setDataChanged(on);
}

void PageWindow::undo()
{
    m_editor->undo();
    m_editor->setFocus();
}

void PageWindow::redo()
{
    m_editor->redo();
    m_editor->setFocus();
}

void PageWindow::cut()
{
    // The selection must reach the clipboard before the next step removes it from the text.
    QClipboard *cb = QApplication::clipboard();
    cb->clear();
    cb->setText(m_editor->selText());
    m_editor->setSelText(QString());
    m_editor->setFocus();
}

void PageWindow::copy()
{
    QClipboard *cb = QApplication::clipboard();
    cb->clear();
    cb->setText(m_editor->selText());
    m_editor->setFocus();
}

void PageWindow::paste()
{
    // Only the clipboard's plain text arrives, in the page's own font.
    const QString text = QApplication::clipboard()->text();
    // The selection goes even when the clipboard holds no text.
    m_editor->setSelText(QString());
    if (!text.isEmpty())
        m_editor->setSelText(text);
    m_editor->setFocus();
}

void PageWindow::clear()
{
    m_editor->setSelText(QString());
    m_editor->setFocus();
}

void PageWindow::revertToSaved()
{
    m_workspace.requestRevert(this);
}

void PageWindow::onKeyDown(QKeyEvent *event, bool *consumed)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Ctrl+Tab stays with the page area, which moves between pages; an open completion
        // list takes Tab as its choice.
        if (ctrl || m_editor->completionListShown())
            return;
        m_editor->setSelText(m_tabText);
        *consumed = true;
        return;
    case Qt::Key_Backspace:
        // The run before the selection goes; a selected text stays where it was.
        if (m_editor->removeRunBeforeSelection(m_tabText))
            *consumed = true;
        return;
    case Qt::Key_V:
        if (ctrl) {
            *consumed = true;
            paste();
        }
        return;
    case Qt::Key_Y:
    case Qt::Key_Z:
        // Redo's keys reach the page while Redo itself is off (nothing to redo yet).
        if (ctrl && (event->key() == Qt::Key_Y || event->modifiers() & Qt::ShiftModifier)) {
            *consumed = true;
            redo();
        }
        return;
    case Qt::Key_T:
        if (ctrl) {
            *consumed = true;
            m_workspace.requestTagsMenu(QCursor::pos());
        }
        return;
    case Qt::Key_D:
        if (ctrl) {
            *consumed = true;
            m_workspace.requestColorChart();
        }
        return;
    default:
        return;
    }
}

void PageWindow::onMouseUp(Qt::MouseButton button, const QPoint &globalPos)
{
    m_workspace.showLineNumber(m_editor->selStartLine() + 1);
    if (button == Qt::RightButton)
        m_workspace.requestTagsMenu(globalPos);
}

void PageWindow::onDropped(const QMimeData *data)
{
    m_workspace.deliverDrop(this, data);
}

void PageWindow::closeEvent(QCloseEvent *event)
{
    QPointer<PageWindow> self(this);
    const bool mayClose = runCloseRequest();
    if (!self)
        return;
    // Unsaved text never goes without the user's No: an escaped question or a Save As
    // that did not write keeps the page open and modified.
    if (!mayClose) {
        event->ignore();
        return;
    }
    event->accept();
    QMdiSubWindow::closeEvent(event);
    // The final close: the Find and Replace dialogs go with any page.
    m_workspace.notePageCloseCompleted(this);
}

bool PageWindow::runCloseRequest()
{
    if (!m_closeBlocked.isEmpty()) {
        m_workspace.prompter().message(programTitle(), m_closeBlocked, MsgButtons::Ok, MsgIcon::Exclamation);
        return false;
    }
    if (modified()) {
        const QString text = windowTitle().toUpper()
            + QStringLiteral(" has changed since last saved...(or has not yet been saved.)\n\n"
                             "                     Would you like to save that file now?\n\n");
        QPointer<PageWindow> self(this);
        const MsgAnswer a = m_workspace.prompter().message(programTitle(), text, MsgButtons::YesNoEscapeCancels,
                                                           MsgIcon::Question);
        if (!self || (a != MsgAnswer::Yes && a != MsgAnswer::No))
            return false;
        if (a == MsgAnswer::Yes) {
            m_workspace.activatePage(this);
            move(0, 0);
            raise();
            QCoreApplication::processEvents();
            QEventLoop pause;
            QTimer::singleShot(1000, &pause, &QEventLoop::quit);
            pause.exec(QEventLoop::ExcludeUserInputEvents);
            m_workspace.requestSaveAs(this);
            if (!self || modified())
                return false;
        }
    }
    m_workspace.pageClosing(this);
    return true;
}
