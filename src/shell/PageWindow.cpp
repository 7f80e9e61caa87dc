#include "shell/PageWindow.h"

#include "core/common/Helpers.h"
#include "core/common/Prompter.h"
#include "shell/PageEditor.h"
#include "shell/Workspace.h"
#include "core/files/EditorSettings.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QPointer>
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
    applySettings();
}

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
}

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
    emit m_workspace.revertRequested(this);
}

void PageWindow::onKeyDown(QKeyEvent *event, bool *consumed)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Ctrl+Tab stays with the page area, which moves between pages.
        if (ctrl)
            return;
        m_editor->setSelText(m_tabText);
        *consumed = true;
        return;
    case Qt::Key_Backspace: {
        const int n = int(m_tabText.size());
        const int start = m_editor->selStart();
        if (n > 0 && start >= n && m_editor->textRange(start - n, n) == m_tabText) {
            // The run before the selection goes; a selected text stays where it was.
            m_editor->select(start - n, n);
            m_editor->setSelText(QString());
            *consumed = true;
        }
        return;
    }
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
            emit m_workspace.tagsMenuRequested(QCursor::pos());
        }
        return;
    case Qt::Key_D:
        if (ctrl) {
            *consumed = true;
            emit m_workspace.colorChartRequested();
        }
        return;
    default:
        return;
    }
}

void PageWindow::onMouseUp(Qt::MouseButton button, const QPoint &globalPos)
{
    m_workspace.showLineNumber(m_editor->getLineFromChar(m_editor->selStart()) + 1);
    if (button == Qt::RightButton)
        emit m_workspace.tagsMenuRequested(globalPos);
}

void PageWindow::onDropped(const QMimeData *data)
{
    emit m_workspace.dropReceived(this, data);
}

void PageWindow::closeEvent(QCloseEvent *event)
{
    QPointer<PageWindow> self(this);
    runCloseRequest();
    // A page can never refuse to close.
    event->accept();
    if (!self)
        return;
    QMdiSubWindow::closeEvent(event);
    // The final close: the Find and Replace dialogs go with any page.
    emit m_workspace.pageCloseCompleted(this);
}

void PageWindow::runCloseRequest()
{
    if (modified()) {
        const QString text = windowTitle().toUpper()
            + QStringLiteral(" has changed since last saved...(or has not yet been saved.)\n\n"
                             "                     Would you like to save that file now?\n\n");
        const MsgAnswer a = m_workspace.prompter().message(programTitle(), text, MsgButtons::YesNo, MsgIcon::Question);
        if (a == MsgAnswer::Yes) {
            m_workspace.activatePage(this);
            move(0, 0);
            raise();
            QCoreApplication::processEvents();
            QEventLoop pause;
            QTimer::singleShot(1000, &pause, &QEventLoop::quit);
            pause.exec(QEventLoop::ExcludeUserInputEvents);
            emit m_workspace.saveAsRequested(this);
        }
    }
    m_workspace.pageClosing(this);
}
