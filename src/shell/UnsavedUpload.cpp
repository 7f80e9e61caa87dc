/*
 * Settles, before an upload, whether a page's unsaved text is saved first, left out of the upload
 * or stops it.
 */
#include "shell/UnsavedUpload.h"

#include "core/common/Helpers.h"
#include "core/common/Prompter.h"
#include "shell/PageWindow.h"
#include "shell/Workspace.h"

#include <QCoreApplication>
#include <QPointer>

UnsavedUpload::Choice UnsavedUpload::ask(Workspace &workspace, PageWindow &page)
{
    if (!page.modified())
        return Choice::Saved;
    // The page can be closed and deleted while the question or the save runs; the guard then reads
    // null.
    QPointer<PageWindow> guard(&page);
    const MsgAnswer answer = workspace.prompter().message(
        programTitle(),
        QCoreApplication::translate("UnsavedUpload",
                                    "%1 has changes that are not saved.\r\nSave them before uploading?\r\n"
                                    "(No uploads the file as it was last saved.)")
            .arg(page.windowTitle()),
        MsgButtons::YesNoCancel, MsgIcon::Question);
    if (!guard || answer == MsgAnswer::Cancel)
        return Choice::Cancelled;
    if (answer == MsgAnswer::No)
        return Choice::AsOnDisk;
    workspace.requestSave(guard);
    // requestSave returns no result here, so the page's own modified flag tells whether the save
    // happened.
    return guard && !guard->modified() ? Choice::Saved : Choice::Cancelled;
}
