#include "editing/PreviewCommands.h"

#include "core/common/BrowserLauncher.h"
#include "core/common/Helpers.h"
#include "core/common/Prompter.h"
#include "shell/PageEditor.h"
#include "shell/PageWindow.h"
#include "shell/Actions.h"
#include "core/common/Logging.h"
#include "shell/BusyCursor.h"
#include "shell/PageFiles.h"
#include "core/common/TransferActivity.h"
#include "shell/Workspace.h"

#include <QCoreApplication>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

PreviewCommands::PreviewCommands(Workspace &workspace, QObject *parent)
    : QObject(parent)
    , m_workspace(workspace)
{
    QAction *reset = Actions::create(this, QStringLiteral("toolReset"), tr("Reset"));
    connect(reset, &QAction::triggered, this, [this] {
        if (PageWindow *page = m_workspace.activePage())
            revertToSaved(*page);
    });
    QAction *preview = Actions::create(this, QStringLiteral("toolPreview"), tr("Preview"));
    connect(preview, &QAction::triggered, this, &PreviewCommands::previewKeepingCaret);
    connect(&m_workspace, &Workspace::revertRequested, this, [this](PageWindow *page) { revertToSaved(*page); });
}

void PreviewCommands::previewKeepingCaret()
{
    PageWindow *page = m_workspace.activePage();
    if (!page || page->editor()->textLength() == 0)
        return;
    const int caret = page->editor()->selStart();
    preview();
    QCoreApplication::processEvents();
    if (page == m_workspace.activePage()) {
        page->editor()->setSelStart(caret);
        page->editor()->setFocus();
    }
}

PreviewCommands::~PreviewCommands()
{
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it)
        QFile::remove(it.key());
}

QString PreviewCommands::previewFileName(const QString &tag, const QString &caption, bool changed)
{
    QString name;
    if (changed) {
        // The copy goes beside the page's file, so its links and pictures resolve.
        if (caption.isEmpty() || !tag.endsWith(caption))
            return {};
        name = tag.left(tag.size() - caption.size()) + QStringLiteral("$$") + caption;
    } else {
        name = tag;
    }
    if (!name.right(5).contains(QLatin1Char('.')))
        name += QStringLiteral(".htm");
    return name;
}

void PreviewCommands::initFailed()
{
    m_workspace.prompter().message(programTitle(), tr("Browser initialization failed.\n"
                                                "If problem persists, please contact Pelmora Support."));
}

void PreviewCommands::removeCopy(const QString &path)
{
    if (QTimer *t = m_pending.take(path))
        t->deleteLater();
    QFile::remove(path);
}

void PreviewCommands::preview()
{
    PageWindow *page = m_workspace.activePage();
    if (!page)
        return;
    const QString own = page->filePath();
    // A page without a file of its own (a new or template page, even when something else has
    // put a file at its path) is shown through a copy as well: no file is written at its path.
    const bool changed = page->modified() || page->neverSaved() || !fileExists(own);
    const QString name = previewFileName(own, page->windowTitle(), changed);
    if (name.isEmpty()) {
        initFailed();
        return;
    }
    const bool isCopy = name != own;
    // A file of that name that this program did not write is never replaced or removed.
    // A dangling link counts too: writing would create its target, and removing would drop the link.
    const QFileInfo existing(name);
    if (isCopy && (existing.exists() || existing.isSymLink()) && !m_pending.contains(name)) {
        initFailed();
        return;
    }
    if (QTimer *t = m_pending.value(name))
        t->stop();
    // An unchanged page whose file is there is shown from that file as it is: writing it
    // would undo whatever another program did to it meanwhile.
    if (isCopy && !PageFiles::write(m_workspace.prompter(), page, name, false)) {
        // A copy that could not be written shows nothing worth seeing.
        initFailed();
        removeCopy(name);
        return;
    }
    if (isCopy && !m_pending.contains(name))
        m_pending.insert(name, nullptr);

    bool launched = false;
    std::optional<BrowserLauncher::Launch> browser;
    {
        BusyCursor busy;
        browser = m_workspace.services().browser.findBrowser(name);
        if (browser)
            launched = m_workspace.services().browser.start(*browser);
    }
    if (!browser)
        m_workspace.prompter().message(tr("Browser Not Found"), tr("Could not find associated Browser"),
                           MsgButtons::Ok, MsgIcon::Exclamation);
    if (!launched) {
        const QString reason = browser ? tr("The browser \"%1\" could not be started.").arg(browser->program)
                                       : tr("The desktop has no browser for this file.");
        qCWarning(lcShell) << "showing" << name << "failed:" << reason;
        m_workspace.prompter().message(tr("URL Failed"), tr("Web Page Could Not Be Opened."),
                           MsgButtons::Ok, MsgIcon::Exclamation, false, reason);
        if (isCopy)
            removeCopy(name);
        return;
    }
    if (!isCopy)
        return;
    // The browser gets time to read the copy; the editor stays usable meanwhile.
    QTimer *&timer = m_pending[name];
    if (!timer) {
        timer = new QTimer(this);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this,
                [this, name] { m_workspace.services().transfers.whenIdle(this, [this, name] { removeCopy(name); }); });
    }
    timer->start(m_removeDelay);
}

void PreviewCommands::revertToSaved(PageWindow &page)
{
    // A file at a new page's temp path is not the page's own: there is nothing to go back to.
    if (page.neverSaved() || !fileExists(page.filePath())) {
        m_workspace.prompter().message(programTitle(), tr("File was not previously saved, or was moved.\n\n"
                                                    "      Reset is therefore aborted."),
                           MsgButtons::Ok, MsgIcon::Exclamation);
        return;
    }
    if (!page.modified()) {
        m_workspace.prompter().message(programTitle(), tr("Page has not been edited since last save...\n\n"
                                                    "No need to Reset"));
        return;
    }
    PageEditor *pad = page.editor();
    const QString discarded = pad->text();
    pad->select(0, pad->textLength());
    QApplication::clipboard()->setText(discarded);
    QString reason;
    if (!PageFiles::reload(page, page.filePath(), &reason)) {
        // The edits stay in the page (and on the clipboard); it is still changed.
        page.setModified(true);
        m_workspace.prompter().failure(programTitle(), tr("Error reading in file.\n\n"
                                                    "...may have never been save, or been moved since last save."),
                           reason, MsgButtons::Ok, MsgIcon::Exclamation);
        return;
    }
    // The reload is one step that Undo takes back: the edits are never beyond recall.
    m_workspace.showLineNumber(1);
    m_workspace.refreshCommandStates();
    page.setModified(false);
}
