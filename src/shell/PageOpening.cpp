/*
 * Turns a path into a shown page or an outcome that says why not. The file must exist and no page
 * may have it before a page is added and filled. A refusal shows a message only when the caller
 * supplied its text.
 */
#include "shell/PageOpening.h"

#include "core/common/Helpers.h"
#include "core/common/Logging.h"
#include "core/common/Prompter.h"
#include "shell/PageEditor.h"
#include "shell/PageFiles.h"
#include "shell/PageWindow.h"
#include "shell/Workspace.h"

#include <QCoreApplication>
#include <QFileInfo>

PageOpening::Result PageOpening::open(Workspace &workspace, const QString &path, const Messages &messages)
{
    Prompter &prompter = workspace.prompter();
    // Qt leaves absoluteFilePath() undefined for an empty name, so an empty path stays empty.
    const QString absolute = path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
    // Starts as Missing with a null page, so the first return sets nothing.
    Result result;
    if (!fileExists(absolute)) {
        qCInfo(lcFiles).noquote() << "not opened, no such file:" << absolute;
        if (!messages.missing.isEmpty())
            prompter.message(programTitle(), messages.missing, MsgButtons::Ok, MsgIcon::Exclamation);
        return result;
    }
    if (PageWindow *open = workspace.pageOnFile(absolute)) {
        result.outcome = Outcome::AlreadyOpen;
        result.page = open;
        if (!messages.alreadyOpen.isEmpty())
            prompter.message(programTitle(), messages.alreadyOpen, MsgButtons::Ok, MsgIcon::Exclamation);
        return result;
    }
    PageWindow *page = workspace.addPage();
    if (!PageFiles::load(*page, absolute, &result.reason)) {
        result.outcome = Outcome::Unreadable;
        // Nothing half-made stays: the empty page goes again without a question.
        page->setModified(false);
        // The window deletes itself on close, so result.page stays null here.
        page->close();
        if (!messages.unreadable.isEmpty())
            prompter.failure(QCoreApplication::translate("PageOpening", "Pelmora Note:"), messages.unreadable,
                             result.reason);
        return result;
    }
    workspace.showLineNumber(1);
    // Also picks the editor's language from the path.
    page->setFilePath(absolute);
    page->setWindowTitle(fileNameOf(absolute));
    page->show();
    page->editor()->setFocus();
    page->setModified(false);
    result.outcome = Outcome::Opened;
    result.page = page;
    return result;
}
