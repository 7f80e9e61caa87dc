#include "authoring/FindReplaceCommands.h"

#include "shell/PageWindow.h"
#include "shell/MainWindow.h"
#include "authoring/FindDialog.h"
#include "authoring/ReplaceDialog.h"

#include <QLineEdit>

FindReplaceCommands::FindReplaceCommands(MainWindow &main)
    : QObject(&main)
    , m_main(main)
{
    // Every page becomes active when it opens, so this reaches them all.
    connect(&m_main, &MainWindow::activePageChanged, this, &FindReplaceCommands::watchPage);
}

void FindReplaceCommands::watchPage(PageWindow *page)
{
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
    return m_find && !m_find->isClosing() ? m_find.data() : nullptr;
}

ReplaceDialog *FindReplaceCommands::replaceDialog() const
{
    return m_replace && !m_replace->isClosing() ? m_replace.data() : nullptr;
}

template<typename Dialog>
static Dialog *openDialog(MainWindow &main, QPointer<Dialog> &slot, QLineEdit *(*field)(Dialog *))
{
    if (!slot || slot->isClosing())
        slot = new Dialog(main);
    slot->show();
    slot->raise();
    slot->activateWindow();
    field(slot)->setFocus();
    return slot;
}

void FindReplaceCommands::showFind()
{
    for (PageWindow *page : m_main.pages())
        watchPage(page);
    openDialog<FindDialog>(m_main, m_find, [](FindDialog *d) { return d->txtFind; });
}

void FindReplaceCommands::showReplace()
{
    for (PageWindow *page : m_main.pages())
        watchPage(page);
    openDialog<ReplaceDialog>(m_main, m_replace, [](ReplaceDialog *d) { return d->txtReplace; });
}

void FindReplaceCommands::closeDialogs()
{
    if (m_find)
        m_find->close();
    if (m_replace)
        m_replace->close();
}
