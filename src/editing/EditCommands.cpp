#include "editing/EditCommands.h"

#include "shell/PageEditor.h"
#include "shell/PageWindow.h"
#include "shell/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMdiArea>
#include <QMenu>
#include <QPointer>

EditCommands::EditCommands(MainWindow &main)
    : QObject(&main)
    , m_main(main)
{
    const auto onPage = [this](void (PageWindow::*op)()) {
        return [this, op] {
            if (PageWindow *page = m_main.activePage())
                (page->*op)();
        };
    };
    connect(m_main.mnuEditCut, &QAction::triggered, this, onPage(&PageWindow::cut));
    connect(m_main.mnuEditCopy, &QAction::triggered, this, onPage(&PageWindow::copy));
    connect(m_main.mnuEditPaste, &QAction::triggered, this, onPage(&PageWindow::paste));
    connect(m_main.mnuEditUndo, &QAction::triggered, this, onPage(&PageWindow::undo));
    connect(m_main.mnuEditAll, &QAction::triggered, this, &EditCommands::selectAll);
    connect(m_main.mnuEditClear, &QAction::triggered, this, &EditCommands::clearAll);
    connect(m_main.mnuEdit, &QMenu::aboutToShow, this, &EditCommands::refreshEditMenu);
    for (int i = 0; i < 3; ++i)
        connect(m_main.mnuWind[i], &QAction::triggered, this, [this, i] { setWindowState(i); });
    connect(m_main.mnuCurrent, &QMenu::aboutToShow, this, &EditCommands::fillCurrentMenu);
}

void EditCommands::selectAll()
{
    if (PageWindow *page = m_main.activePage()) {
        PageEditor *pad = page->editor();
        pad->select(0, pad->textLength());
        pad->setFocus();
    }
}

void EditCommands::clearAll()
{
    PageWindow *page = m_main.activePage();
    if (!page)
        return;
    selectAll();
    // Nothing to delete on an empty page: leave it (and its modified flag) alone.
    if (page->editor()->selLength() > 0)
        page->clear();
    else
        page->editor()->setFocus();
}

void EditCommands::refreshEditMenu()
{
    if (!m_main.docsOpen)
        return;
    PageWindow *page = m_main.activePage();
    if (!page)
        return;
    const PageEditor *pad = page->editor();
    const bool selected = pad->selLength() != 0;
    const bool hasText = pad->textLength() != 0;
    m_main.mnuEditUndo->setEnabled(pad->canUndo());
    m_main.mnuEditCut->setEnabled(selected);
    m_main.mnuEditCopy->setEnabled(selected);
    m_main.mnuEditAll->setEnabled(hasText);
    m_main.mnuEditClear->setEnabled(hasText);
    m_main.mnuEditPaste->setEnabled(!QApplication::clipboard()->text().isEmpty());
}

void EditCommands::setWindowState(int index)
{
    PageWindow *page = m_main.docsOpen ? m_main.activePage() : nullptr;
    if (index == Minimized && page)
        page->showNormal();
    switch (index) {
    case Normal: m_main.showNormal(); break;
    case Minimized: m_main.showMinimized(); break;
    case Maximized: m_main.showMaximized(); break;
    default: return;
    }
    if (index == Maximized && page) {
        m_main.showMaximized();
        page->showMaximized();
    }
}

void EditCommands::fillCurrentMenu()
{
    QMenu *menu = m_main.mnuCurrent;
    menu->clear();
    const PageWindow *active = m_main.activePage();
    for (PageWindow *page : m_main.pages()) {
        QString caption = page->windowTitle();
        QAction *entry = menu->addAction(caption.replace(QLatin1Char('&'), QStringLiteral("&&")));
        entry->setCheckable(true);
        entry->setChecked(page == active);
        QPointer<PageWindow> target(page);
        connect(entry, &QAction::triggered, this, [this, target] {
            if (!target)
                return;
            // A page left as an icon would take the keys unseen: show it again.
            if (target->isMinimized())
                target->showNormal();
            m_main.mdiArea()->setActiveSubWindow(target);
            target->editor()->setFocus();
        });
    }
}
