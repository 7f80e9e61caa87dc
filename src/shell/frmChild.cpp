/*
 * Runs one text page as a sub-window: it owns a TxtPad and turns its keys, mouse releases and
 * drops into edits or calls on the main window's command objects. Edits work by replacing the text
 * pad's selection. The first page switches the document commands on and the last to close switches
 * them off, with m_main.docsOpen as the shared flag. A changed page offers to save on closing, but
 * the close goes ahead whatever the answer.
 */
#include "shell/frmChild.h"

#include "core/common/Helpers.h"
#include "core/common/Prompter.h"
#include "shell/TxtPad.h"
#include "shell/frmNotePad.h"
#include "authoring/TagCommands.h"
#include "core/files/CRegSettings.h"
#include "files/FileCommands.h"
#include "editing/PreviewCommands.h"
#include "authoring/FindReplaceCommands.h"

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

frmChild::frmChild(frmNotePad &main)
    : QMdiSubWindow(nullptr)
    , m_main(main)
{
    // A closed page deletes itself, so no pointer to it may be used after that without a check.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("frmChild"));
    // The first page finds the temp folder and later ones reuse it.
    if (m_main.tempPath.isEmpty())
        m_main.tempPath = tempFolder();

    m_txtPad = new TxtPad(this);
    m_txtPad->setObjectName(QStringLiteral("txtPad"));
    m_txtPad->setAccessibleName(QStringLiteral("Page text"));
    setWidget(m_txtPad);
    resize(560, 380);
    // The frame's Close takes the platform's close keys, which on many desktops are Ctrl+W
    // alone; Ctrl+W belongs to Word Wrap here, so a page closes with Ctrl+F4 everywhere.
    if (QMenu *menu = systemMenu())
        for (QAction *a : menu->actions())
            if (a->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_W)))
                a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));

    connect(m_txtPad, &TxtPad::keyDown, this, &frmChild::onKeyDown);
    connect(m_txtPad, &TxtPad::mouseUp, this,
            [this](Qt::MouseButton b, Qt::KeyboardModifiers, const QPoint &p) { onMouseUp(b, p); });
    connect(m_txtPad, &TxtPad::dropped, this, &frmChild::onDropped);

    // Load: the first page makes the document commands available.
    if (!m_main.docsOpen) {
        m_main.docsOpen = true;
        m_main.enableNew(true);
    }
    applySettings();
    // Joins the area last, so whatever reacts to a new sub-window meets a page with its text pad,
    // font and tab text in place.
    m_main.mdiArea()->addSubWindow(this);
}

frmChild::~frmChild()
{
    // Sent while this object's members still exist; a slot reached through a queued connection
    // would get a pointer to a deleted page.
    emit pageClosed(this);
}

// Reads the font and tab settings. A missing face, or a size without a leading number above zero,
// leaves that part of the current font as it is.
void frmChild::applySettings()
{
    CRegSettings reg;
    QFont f = m_txtPad->font();
    const QString face = reg.GetRegSetting(QStringLiteral("font preferences"), QStringLiteral("font_Face"), QString());
    if (!face.isEmpty())
        f.setFamily(face);
    const QString size = reg.GetRegSetting(QStringLiteral("font preferences"), QStringLiteral("font_Size"), QString());
    if (const double pt = leadingNumber(size); pt > 0)
        f.setPointSizeF(pt);
    m_txtPad->setFont(f);
    const QString tabs = reg.GetRegSetting(QStringLiteral("Tabs"), QStringLiteral("Length"), QString());
    // The setting holds the text to insert, not a width; when empty, four spaces serve.
    m_tabText = tabs.isEmpty() ? QStringLiteral("    ") : tabs;
}

bool frmChild::modified() const
{
    return m_txtPad->dataChanged();
}

void frmChild::setModified(bool on)
{
    m_txtPad->setDataChanged(on);
}

void frmChild::kidUndo()
{
    m_txtPad->undo();
    // Focus goes back to the text so that typing can go on after a menu or toolbar command.
    m_txtPad->setFocus();
}

void frmChild::kidCut()
{
    QClipboard *cb = QApplication::clipboard();
    cb->clear();
    // The text must reach the clipboard before the selection is emptied, or it would be lost.
    cb->setText(m_txtPad->selText());
    m_txtPad->setSelText(QString());
    m_txtPad->setFocus();
}

void frmChild::kidCopy()
{
    QClipboard *cb = QApplication::clipboard();
    cb->clear();
    cb->setText(m_txtPad->selText());
    m_txtPad->setFocus();
}

void frmChild::kidPaste()
{
    // Only the clipboard's plain text arrives, in the page's own font.
    const QString text = QApplication::clipboard()->text();
    m_txtPad->setSelText(QString());
    if (!text.isEmpty())
        m_txtPad->setSelText(text);
    m_txtPad->setFocus();
}

void frmChild::kidDelete()
{
    m_txtPad->setSelText(QString());
    m_txtPad->setFocus();
}

void frmChild::toReset()
{
    m_main.previewCommands()->toReset(*this);
}

// Handles the page's own keys. consumed is set only when a key was used here, so a plain V, T or D
// is left alone. It is written during the signal, so the connection must stay direct.
void frmChild::onKeyDown(QKeyEvent *event, bool *consumed)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Ctrl+Tab stays with the page area, which moves between pages.
        if (ctrl)
            return;
        // Replaces any selection with the tab text. Shift+Tab arrives as Backtab and does the
        // same.
        m_txtPad->setSelText(m_tabText);
        *consumed = true;
        return;
    case Qt::Key_Backspace: {
        const int n = int(m_tabText.size());
        const int start = m_txtPad->selStart();
        // Backspace removes a whole tab text at once. With four spaces and the caret at 10,
        // characters 6 to 9 are compared and, if equal, go together. At 3 there is no room for a
        // match and the key is left alone. An empty tab text would match everywhere, hence n > 0.
        if (n > 0 && start >= n && m_txtPad->textRange(start - n, n) == m_tabText) {
            // The run before the selection goes; a selected text stays where it was.
            m_txtPad->select(start - n, n);
            m_txtPad->setSelText(QString());
            *consumed = true;
        }
        return;
    }
    case Qt::Key_V:
        if (ctrl) {
            *consumed = true;
            // Goes through kidPaste so that the key brings in plain text just as the command does.
            kidPaste();
        }
        return;
    case Qt::Key_T:
        if (ctrl) {
            *consumed = true;
            m_main.tagCommands()->popupTags(QCursor::pos());
        }
        return;
    case Qt::Key_D:
        if (ctrl) {
            *consumed = true;
            m_main.tagCommands()->showColors();
        }
        return;
    default:
        return;
    }
}

void frmChild::onMouseUp(Qt::MouseButton button, const QPoint &globalPos)
{
    // Lines count from 0 in the text pad and from 1 in the label.
    m_main.showLineNo(m_txtPad->getLineFromChar(m_txtPad->selStart()) + 1);
    if (button == Qt::RightButton)
        m_main.tagCommands()->popupTags(globalPos);
}

void frmChild::onDropped(const QMimeData *data)
{
    m_main.tagCommands()->handleDrop(*this, data);
}

void frmChild::closeEvent(QCloseEvent *event)
{
    // Questions, pauses and dialogs let events run, and the page may be deleted meanwhile. The
    // guard then turns null and the rest is skipped.
    QPointer<frmChild> self(this);
    try {
        runCloseRequest();
    } catch (const std::exception &e) {
        // Qt does not support exceptions leaving an event handler, so they are reported here and
        // the close goes on.
        prompter().message(QStringLiteral("Pelmora"), errorReport(QStringLiteral("ShutDown Error: "), e));
    }
    // A page can never refuse to close.
    event->accept();
    if (!self)
        return;
    // Deletion on close is deferred until after this handler, so members can still be used below.
    QMdiSubWindow::closeEvent(event);
    // The final close: the Find and Replace dialogs go with any page.
    try {
        m_main.findReplace()->closeDialogs();
    } catch (const std::exception &e) {
        prompter().message(QStringLiteral("Pelmora"), errorReport(QStringLiteral("ShutDown Error: "), e));
    }
}

void frmChild::runCloseRequest()
{
    if (modified()) {
        const QString text = windowTitle().toUpper()
            + QStringLiteral(" has changed since last saved...(or has not yet been saved.)\n\n"
                             "                     Would you like to save that file now?\n\n");
        const MsgAnswer a = prompter().message(QStringLiteral("Pelmora"), text, MsgButtons::YesNo, MsgIcon::Question);
        if (a == MsgAnswer::Yes) {
            m_main.mdiArea()->setActiveSubWindow(this);
            move(0, 0);
            raise();
            // Lets the raised page be painted at the area's corner before the wait.
            QCoreApplication::processEvents();
            QEventLoop pause;
            QTimer::singleShot(1000, &pause, &QEventLoop::quit);
            // For one second paints and timers still run, while clicks and keys are held back.
            pause.exec(QEventLoop::ExcludeUserInputEvents);
            m_main.fileCommands()->showFileDialog(false, this);
        }
    }
    // The closing page is taken as still listed: with two open the count is 2 and the commands
    // stay on, with one they go off.
    if (m_main.documents().size() < 2) {
        m_main.docsOpen = false;
        m_main.enableNew(false);
    }
}
