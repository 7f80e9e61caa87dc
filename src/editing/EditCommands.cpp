/*
 * Creates the actions for editing and window states and carries them out on whichever page is
 * active at the moment of use. Cut, copy, paste, undo and redo are passed straight to the page,
 * while selecting and clearing go through methods here that check the page's text first.
 * refreshEditActions() sets which edit actions are enabled from the state of the active page and
 * the clipboard. The menu of open pages is built afresh on request by fillCurrentMenu().
 */
#include "editing/EditCommands.h"

#include "shell/PageEditor.h"
#include "shell/PageWindow.h"
#include "shell/Actions.h"
#include "shell/Workspace.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMdiArea>
#include <QMenu>
#include <QPointer>

EditCommands::EditCommands(Workspace &workspace, QObject *parent)
    : QObject(parent)
    , m_workspace(workspace)
{
    // Wraps a page method in a slot that looks up the active page when the action fires, not when
    // it is connected; with no active page the action does nothing.
    const auto onPage = [this](void (PageWindow::*op)()) {
        return [this, op] {
            if (PageWindow *page = m_workspace.activePage())
                (page->*op)();
        };
    };
    // The captions name the keys; the keys themselves belong to the text control.
    m_cut = Actions::create(this, QStringLiteral("mnuEditCut"), tr("Cut             Ctrl+X"));
    m_copy = Actions::create(this, QStringLiteral("mnuEditCopy"), tr("Copy          Ctrl+C"));
    m_paste = Actions::create(this, QStringLiteral("mnuEditPaste"), tr("Paste         Ctrl+V"));
    m_selectAll = Actions::create(this, QStringLiteral("mnuEditAll"), tr("Select All    Ctrl+A"));
    m_clear = Actions::create(this, QStringLiteral("mnuEditClear"), tr("Clear All"));
    m_undo = Actions::create(this, QStringLiteral("mnuEditUndo"), tr("Undo          Ctrl+Z"));
    // Redo answers its keys everywhere in the window, so it carries them itself.
    m_redo = Actions::create(this, QStringLiteral("mnuEditRedo"), tr("Redo"));
    connect(m_redo, &QAction::triggered, this, onPage(&PageWindow::redo));
    connect(m_cut, &QAction::triggered, this, onPage(&PageWindow::cut));
    connect(m_copy, &QAction::triggered, this, onPage(&PageWindow::copy));
    connect(m_paste, &QAction::triggered, this, onPage(&PageWindow::paste));
    connect(m_undo, &QAction::triggered, this, onPage(&PageWindow::undo));
    connect(m_selectAll, &QAction::triggered, this, &EditCommands::selectAll);
    connect(m_clear, &QAction::triggered, this, &EditCommands::clearAll);
    // The workspace can ask for a refresh through this signal, besides direct calls.
    connect(&m_workspace, &Workspace::commandStatesChanged, this, &EditCommands::refreshEditActions);

    const QList<std::pair<QString, Qt::Key>> states = {
        {tr("Normal"), Qt::Key_F9}, {tr("Minimize"), Qt::Key_F11}, {tr("Maximize"), Qt::Key_F12}};
    // The position in the list is the number passed to setWindowState(), so its order must match
    // the WindowState enum: 0 Normal, 1 Minimized, 2 Maximized.
    for (int i = 0; i < int(states.size()); ++i) {
        QAction *a = Actions::create(this, QStringLiteral("mnuWind_%1").arg(i), states.at(i).first, states.at(i).second);
        connect(a, &QAction::triggered, this, [this, i] { setWindowState(i); });
        m_windowStates.append(a);
    }
}

void EditCommands::selectAll()
{
    if (PageWindow *page = m_workspace.activePage()) {
        PageEditor *pad = page->editor();
        pad->select(0, pad->textLength());
        // Focus goes back to the text, so that typing right after the command reaches the page.
        pad->setFocus();
    }
}

void EditCommands::clearAll()
{
    PageWindow *page = m_workspace.activePage();
    if (!page)
        return;
    // Selecting everything first makes selLength() below tell whether the page holds any text.
    selectAll();
    // Nothing to delete on an empty page: leave it (and its modified flag) alone.
    if (page->editor()->selLength() > 0)
        page->clear();
    else
        page->editor()->setFocus();
}

void EditCommands::refreshEditActions()
{
    // Without a page the actions keep the state they had.
    if (!m_workspace.hasPages())
        return;
    PageWindow *page = m_workspace.activePage();
    if (!page)
        return;
    const PageEditor *pad = page->editor();
    const bool selected = pad->selLength() != 0;
    const bool hasText = pad->textLength() != 0;
    m_undo->setEnabled(pad->canUndo());
    m_redo->setEnabled(pad->canRedo());
    m_cut->setEnabled(selected);
    m_copy->setEnabled(selected);
    m_selectAll->setEnabled(hasText);
    m_clear->setEnabled(hasText);
    // Looks at text alone: a clipboard holding just a picture leaves Paste disabled.
    m_paste->setEnabled(!QApplication::clipboard()->text().isEmpty());
}

void EditCommands::setWindowState(int index)
{
    PageWindow *page = m_workspace.hasPages() ? m_workspace.activePage() : nullptr;
    // The active page goes back to its normal size before the main window is minimized.
    if (index == Minimized && page)
        page->showNormal();
    switch (index) {
    case Normal: m_workspace.window().showNormal(); break;
    case Minimized: m_workspace.window().showMinimized(); break;
    case Maximized: m_workspace.window().showMaximized(); break;
    // An unknown index leaves here and changes nothing.
    default: return;
    }
    // Maximizing takes the active page along, whereas Normal changes just the main window and
    // leaves the page as it is.
    if (index == Maximized && page) {
        m_workspace.window().showMaximized();
        page->showMaximized();
    }
}

void EditCommands::fillCurrentMenu(QMenu &menu)
{
    // Starts from an empty menu, so entries of closed pages vanish and repeated calls do not pile
    // up duplicates.
    menu.clear();
    const PageWindow *active = m_workspace.activePage();
    for (PageWindow *page : m_workspace.pages()) {
        QString caption = page->windowTitle();
        // A single "&" in a menu text marks the shortcut letter, so a page titled "Q&A" needs
        // "Q&&A" to be shown as it is.
        QAction *entry = menu.addAction(caption.replace(QLatin1Char('&'), tr("&&")));
        entry->setCheckable(true);
        entry->setChecked(page == active);
        // The page may be closed while its entry still exists; the QPointer then turns null and
        // the slot returns, where a plain pointer would dangle.
        QPointer<PageWindow> target(page);
        connect(entry, &QAction::triggered, this, [this, target] {
            if (!target)
                return;
            // A page left as an icon would take the keys unseen: show it again.
            if (target->isMinimized())
                target->showNormal();
            // The page is activated before its editor takes the focus, so the keys go to the page
            // just chosen.
            m_workspace.activatePage(target);
            target->editor()->setFocus();
        });
    }
}
