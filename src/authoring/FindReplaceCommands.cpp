#include "authoring/FindReplaceCommands.h"

#include "shell/frmChild.h"
#include "shell/frmNotePad.h"
#include "authoring/frmFind.h"
#include "authoring/frmReplace.h"

#include <QLineEdit>

FindReplaceCommands::FindReplaceCommands(frmNotePad &main)
    : QObject(&main)
    , m_main(main)
{
    // Every page becomes active when it opens, so this reaches them all.
    connect(&m_main, &frmNotePad::activePageChanged, this, &FindReplaceCommands::watchPage);
}

void FindReplaceCommands::watchPage(frmChild *page)
{
    if (page)
        connect(page, &frmChild::pageClosed, this, &FindReplaceCommands::onPageClosed, Qt::UniqueConnection);
}

void FindReplaceCommands::onPageClosed()
{
    // The page is in its destructor here: close the dialogs once it is gone, so that the
    // focus goes to a page that stays (and nothing runs while the main window is torn down).
    QMetaObject::invokeMethod(this, &FindReplaceCommands::closeDialogs, Qt::QueuedConnection);
}

frmFind *FindReplaceCommands::findDialog() const
{
    return m_find && !m_find->isClosing() ? m_find.data() : nullptr;
}

frmReplace *FindReplaceCommands::replaceDialog() const
{
    return m_replace && !m_replace->isClosing() ? m_replace.data() : nullptr;
}

template<typename Dialog>
static Dialog *openDialog(frmNotePad &main, QPointer<Dialog> &slot, QLineEdit *(*field)(Dialog *))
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
    for (frmChild *page : m_main.documents())
        watchPage(page);
    openDialog<frmFind>(m_main, m_find, [](frmFind *d) { return d->txtFind; });
}

void FindReplaceCommands::showReplace()
{
    for (frmChild *page : m_main.documents())
        watchPage(page);
    openDialog<frmReplace>(m_main, m_replace, [](frmReplace *d) { return d->txtReplace; });
}

void FindReplaceCommands::closeDialogs()
{
    if (m_find)
        m_find->close();
    if (m_replace)
        m_replace->close();
}
