/*
 * Keeps the open pages of an MDI area in step with the labels, window caption, passwords and
 * transfer queue around them. The area's own sub-window list is the record of pages and is read
 * afresh on each call, while m_hasPages holds what documentsAvailable last announced. A change of
 * active page comes in from the area, updates the caret labels, is passed on as activePageChanged
 * and ends in a new caption. Passwords typed for a login are kept for later requests until a
 * refusal drops them.
 */
#include "shell/Workspace.h"

#include "core/common/Helpers.h"
#include "core/files/DocumentFile.h"
#include "core/common/Prompter.h"
#include "core/ftp/HostTrust.h"
#include "core/ftp/SessionPasswords.h"
#include "core/common/Services.h"
#include "core/transfer/TransferEngine.h"
#include "shell/ModifiedMark.h"
#include "shell/PageEditor.h"
#include "shell/PageWindow.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>

Workspace::Workspace(const Services &services, QMdiArea &area, QWidget &window, QLabel &lineLabel,
                     QLabel &statusLabel)
    : QObject(&window)
    , m_services(services)
    , m_area(area)
    , m_window(window)
    , m_lineLabel(lineLabel)
    , m_statusLabel(statusLabel)
    , m_hostTrust(std::make_unique<PromptingHostTrust>(services.prompter))
    , m_passwords(std::make_unique<SessionPasswords>())
    , m_transfers(std::make_unique<TransferEngine>(m_hostTrust.get()))
{
    // The queue's work is counted with every other transfer: the close asks about it, and the
    // program's cancel reaches it.
    m_transfers->countIn(services.transfers);
    m_transfers->setPasswordSource([this](const SiteLogin &login) { return askPassword(login, programTitle()); },
                                   [this](const SiteLogin &login) { passwordRefused(login); });
    connect(&m_area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *w) {
        // The area also reports a null window when no page is active. The cast then gives null,
        // listeners get a null page and the caret labels keep their last text.
        auto *page = qobject_cast<PageWindow *>(w);
        // The status tells where the caret of the page now in front stands.
        if (page)
            showCaret(page->editor()->caretLine() + 1, page->editor()->caretColumn() + 1);
        emit activePageChanged(page, QPrivateSignal());
        showWindowCaption();
    });
}

// The queue's workers stop and clean up before the window goes.
Workspace::~Workspace() = default;

PageWindow *Workspace::activePage() const
{
    // currentSubWindow still names the page while another window has the focus, when
    // activeSubWindow may be null. A sub-window that is not a page gives null at once, without
    // trying the second call.
    if (QMdiSubWindow *w = m_area.currentSubWindow())
        return qobject_cast<PageWindow *>(w);
    if (QMdiSubWindow *w = m_area.activeSubWindow())
        return qobject_cast<PageWindow *>(w);
    return nullptr;
}

QList<PageWindow *> Workspace::pages() const
{
    QList<PageWindow *> out;
    for (QMdiSubWindow *w : m_area.subWindowList(QMdiArea::CreationOrder))
        if (auto *page = qobject_cast<PageWindow *>(w))
            out.append(page);
    return out;
}

bool Workspace::isFileOpen(const QString &path) const
{
    return pageOnFile(path) != nullptr;
}

PageWindow *Workspace::pageOnFile(const QString &path, const PageWindow *except) const
{
    // Equal paths match without asking sameFile, so an empty path finds a page whose own path is
    // empty.
    for (PageWindow *page : pages())
        if (page != except && (page->filePath() == path || DocumentFile::sameFile(page->filePath(), path)))
            return page;
    return nullptr;
}

PageWindow *Workspace::addPage()
{
    // Order matters to listeners: during documentsAvailable the new page is not yet in pages(),
    // during pageAdded it is.
    auto *page = new PageWindow(*this);
    // The first page makes the document commands available.
    if (!m_hasPages) {
        m_hasPages = true;
        emit documentsAvailable(true, QPrivateSignal());
    }
    m_area.addSubWindow(page);
    emit pageAdded(page, QPrivateSignal());
    return page;
}

void Workspace::activatePage(PageWindow *page)
{
    m_area.setActiveSubWindow(page);
}

void Workspace::setViewMode(PageViewMode mode)
{
    if (mode == m_viewMode)
        return;
    m_viewMode = mode;
    if (mode == PageViewMode::Tabs) {
        m_area.setViewMode(QMdiArea::TabbedView);
        m_area.setTabsClosable(true);
        m_area.setTabsMovable(true);
        m_area.setDocumentMode(true);
    } else {
        // The tab settings need no undoing, as the area uses them in tabbed view only.
        m_area.setViewMode(QMdiArea::SubWindowView);
    }
    for (PageWindow *page : pages())
        page->showModifiedMark();
    emit viewModeChanged(mode, QPrivateSignal());
}

std::optional<QString> Workspace::askPassword(const SiteLogin &login, const QString &title)
{
    if (std::optional<QString> known = m_passwords->known(login))
        return known;
    InputRequest request;
    request.title = title;
    request.prompt = tr("Enter the password for ") + login.user + QLatin1Char('@') + login.url;
    request.password = true;
    std::optional<QString> typed = m_services.prompter.input(request);
    // An empty answer goes back to the caller but is not remembered, so the next request prompts
    // again; nullopt means the prompt was cancelled.
    if (typed && !typed->isEmpty())
        m_passwords->remember(login, *typed);
    return typed;
}

// Without this, askPassword would keep handing back the refused password and never prompt again.
void Workspace::passwordRefused(const SiteLogin &login)
{
    m_passwords->forget(login);
}

void Workspace::showWindowCaption()
{
    // The page area writes "program - [caption]" itself when a page is maximised, from the
    // caption alone; it is written again here so the mark shows, whatever the area wrote.
    QString caption = programTitle();
    const PageWindow *page = activePage();
    // The two-argument arg() fills both places in one pass, so a "%2" inside the program title
    // stays as it is.
    if (page && page->isMaximized() && m_area.viewMode() == QMdiArea::SubWindowView && !page->windowTitle().isEmpty())
        caption = tr("%1 - [%2]").arg(caption, ModifiedMark::shown(page->windowTitle(), page->modified()));
    if (m_window.windowTitle() != caption)
        m_window.setWindowTitle(caption);
}

QString Workspace::tempPath()
{
    // An empty result is not kept: the next call asks tempFolder again.
    if (m_tempPath.isEmpty())
        m_tempPath = tempFolder();
    return m_tempPath;
}

void Workspace::showLineNumber(int line)
{
    m_lineLabel.setText(tr("Current Line No: ") + QString::number(line));
}

void Workspace::showCaret(int line, int column)
{
    showLineNumber(line);
    // The column label is optional; until setColumnLabel gives one, only the line is shown.
    if (m_columnLabel)
        m_columnLabel->setText(tr("Column: ") + QString::number(column));
}

void Workspace::setColumnLabel(QLabel *label)
{
    m_columnLabel = label;
}

void Workspace::showStatus(const QString &text)
{
    m_statusLabel.setText(text);
}

void Workspace::pageClosing(PageWindow *)
{
    // Must be called while the closing page is still listed: closing the last page finds a size of
    // 1 and announces false, closing one of two finds 2 and changes nothing.
    if (pages().size() < 2) {
        m_hasPages = false;
        emit documentsAvailable(false, QPrivateSignal());
    }
}

void Workspace::dropAllPages()
{
    // Unsaved changes are discarded without asking, so a caller that wants to keep them must save
    // first. pages() returns a list of its own, which deleting a page does not alter.
    for (PageWindow *page : pages()) {
        page->setModified(false);
        delete page;
    }
    m_hasPages = false;
    emit documentsAvailable(false, QPrivateSignal());
}
