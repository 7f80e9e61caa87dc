/*
 * Opens the Find and Replace dialogs and closes them when a page goes away. The tool strip actions
 * go through the ForText methods, which check for text and then call showFind or showReplace.
 * Pages are watched as they become active and again when a dialog opens; a closing page queues
 * closeDialogs, which pageCloseCompleted also calls directly.
 */
#include "authoring/FindReplaceCommands.h"

#include "shell/PageWindow.h"
#include "shell/Actions.h"
#include "shell/PageEditor.h"
#include "shell/Workspace.h"

#include <QAction>
#include "authoring/FindDialog.h"
#include "authoring/ReplaceDialog.h"

#include <QLineEdit>

FindReplaceCommands::FindReplaceCommands(Workspace &workspace, QObject *parent)
    : QObject(parent)
    , m_workspace(workspace)
{
    // Every page becomes active when it opens, so this reaches them all.
    connect(&m_workspace, &Workspace::activePageChanged, this, &FindReplaceCommands::watchPage);
    connect(&m_workspace, &Workspace::pageCloseCompleted, this, &FindReplaceCommands::closeDialogs);
    connect(Actions::create(this, QStringLiteral("toolFind"), tr("Find")), &QAction::triggered, this,
            &FindReplaceCommands::showFindForText);
    connect(Actions::create(this, QStringLiteral("toolReplace"), tr("Replace")), &QAction::triggered,
            this, &FindReplaceCommands::showReplaceForText);
}

static bool activePageHasText(const Workspace &workspace)
{
    const PageWindow *page = workspace.activePage();
    return page && page->editor()->textLength() > 0;
}

void FindReplaceCommands::showFindForText()
{
    if (activePageHasText(m_workspace))
        showFind();
}

void FindReplaceCommands::showReplaceForText()
{
    if (activePageHasText(m_workspace))
        showReplace();
}

void FindReplaceCommands::watchPage(PageWindow *page)
{
    // The same page arrives here on each activation and each time a dialog opens. Without the
    // unique connection, one closing page would queue closeDialogs several times.
    if (page)
        connect(page, &PageWindow::pageClosed, this, &FindReplaceCommands::onPageClosed, Qt::UniqueConnection);
}

void FindReplaceCommands::onPageClosed()
{
    // The page is in its destructor here: close the dialogs once it is gone, so that the
    // focus goes to a page that stays (and nothing runs while the main window is torn down).
    QMetaObject::invokeMethod(this, &FindReplaceCommands::closeDialogs, Qt::QueuedConnection);
}

FindDialog *FindReplaceCommands::findDialog() const
{
    // A dialog that is closing may still exist for a while, so it already counts as gone.
    return m_find && !m_find->isClosing() ? m_find.data() : nullptr;
}

ReplaceDialog *FindReplaceCommands::replaceDialog() const
{
    return m_replace && !m_replace->isClosing() ? m_replace.data() : nullptr;
}

template<typename Dialog>
static Dialog *openDialog(Workspace &workspace, QPointer<Dialog> &slot)
{
    // A closing dialog is not revived; a new one takes its slot, and the old one is no longer
    // tracked here.
    if (!slot || slot->isClosing())
        slot = new Dialog(workspace);
    slot->show();
    slot->raise();
    slot->activateWindow();
    slot->focusFirstField();
    return slot;
}

void FindReplaceCommands::showFind()
{
    // Repeating this for pages already watched adds nothing, because watchPage connects once per
    // page.
    for (PageWindow *page : m_workspace.pages())
        watchPage(page);
    openDialog<FindDialog>(m_workspace, m_find);
}

void FindReplaceCommands::showReplace()
{
    for (PageWindow *page : m_workspace.pages())
        watchPage(page);
    openDialog<ReplaceDialog>(m_workspace, m_replace);
}

void FindReplaceCommands::closeDialogs()
{
    if (m_find)
        m_find->close();
    if (m_replace)
        m_replace->close();
}
