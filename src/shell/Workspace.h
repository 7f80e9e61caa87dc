#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>

#include "core/common/Services.h"
#include "core/files/DisplayOptions.h"

class HostTrust;
class SessionPasswords;
struct SiteLogin;
class PageWindow;
class TransferEngine;
class QLabel;
class QMdiArea;
class QMimeData;
class QPoint;
class QWidget;

// What a command family sees of the main window: the pages, the active one, the temp
// folder new pages live in, and the two status labels. Requests a page cannot answer
// itself (its pop-up menu, a drop, Reset, Save As on close) go out as signals that the
// owning family answers. Only the workspace emits its signals: pages and families call
// the methods below, which say what happened.
class Workspace : public QObject
{
    Q_OBJECT

public:
    Workspace(const Services &services, QMdiArea &area, QWidget &window, QLabel &lineLabel, QLabel &statusLabel);
    ~Workspace() override;

    // The user, the option store, the clock and the browser.
    const Services &services() const { return m_services; }
    Prompter &prompter() const { return m_services.prompter; }
    EditorSettings &settings() const { return m_services.settings; }
    SiteList &sites() const { return m_services.sites; }
    // The window's one transfer queue: the site and transfers panels share it. Its
    // questions (unknown hosts, passwords) go through the prompter.
    TransferEngine &transfers() const { return *m_transfers; }

    // The frame's current page, or nullptr.
    PageWindow *activePage() const;
    // Every page, oldest first.
    QList<PageWindow *> pages() const;
    // True from the first page's load until the last one is about to close.
    bool hasPages() const { return m_hasPages; }
    // True when a page's path names the file path names (links and spellings resolved).
    bool isFileOpen(const QString &path) const;
    // The page other than except whose path names that file, or nullptr.
    PageWindow *pageOnFile(const QString &path, const PageWindow *except = nullptr) const;

    // A new, empty page in the page area (not yet shown).
    PageWindow *addPage();
    void activatePage(PageWindow *page);
    // The pages as sub-windows or as tabs (which can be reordered and closed from the tab).
    PageViewMode viewMode() const { return m_viewMode; }
    void setViewMode(PageViewMode mode);
    // A site's password for a login that knows none: the one typed for the site earlier in
    // this run, else asked for (title over the question) and kept for the site's other
    // connections. nullopt when the user gives none.
    std::optional<QString> askPassword(const SiteLogin &login, const QString &title);
    // The password did not log in: the next connection asks again.
    void passwordRefused(const SiteLogin &login);

    // The main window: parent and anchor of dialogs.
    QWidget &window() const { return m_window; }
    // Writes the main window's caption again: the program's title, and while the page in
    // front is maximised among windows its caption with the modified mark. The frame calls
    // it after every change of its caption, pages after a change of theirs.
    void showWindowCaption();

    // The temp folder with a trailing "/", found once.
    QString tempPath();
    void setTempPath(const QString &path) { m_tempPath = path; }
    // The number of the next untitled page.
    int nextUntitledNumber() { return ++m_untitledCount; }
    int untitledCount() const { return m_untitledCount; }

    // "Current Line No: " + line.
    void showLineNumber(int line);
    // The caret's place: the line as above and the column beside it (both 1-based).
    void showCaret(int line, int column);
    // The label the column goes to (none: the column is not shown).
    void setColumnLabel(QLabel *label);
    // The last file action, in the status strip.
    void showStatus(const QString &text);

    // Asks for the enabled commands to be worked out again for the active page.
    void refreshCommandStates() { emit commandStatesChanged(QPrivateSignal()); }

    // Requests from a page, answered by the family that owns each (see the signals).
    void requestTagsMenu(const QPoint &globalPos) { emit tagsMenuRequested(globalPos, QPrivateSignal()); }
    void requestColorChart() { emit colorChartRequested(QPrivateSignal()); }
    void deliverDrop(PageWindow *page, const QMimeData *data) { emit dropReceived(page, data, QPrivateSignal()); }
    void requestRevert(PageWindow *page) { emit revertRequested(page, QPrivateSignal()); }
    void requestSaveAs(PageWindow *page) { emit saveAsRequested(page, QPrivateSignal()); }
    void requestSave(PageWindow *page) { emit saveRequested(page, QPrivateSignal()); }
    // What happened to a page.
    void notePageCloseCompleted(PageWindow *page) { emit pageCloseCompleted(page, QPrivateSignal()); }
    void notePageSaved(PageWindow *page, const QString &path) { emit pageSaved(page, path, QPrivateSignal()); }
    void notePageRestored(PageWindow *page) { emit pageRestored(page, QPrivateSignal()); }

    // Called by the page that is about to close for good, and by the start-up failure path.
    void pageClosing(PageWindow *page);
    void dropAllPages();

signals:
    void activePageChanged(PageWindow *page, QPrivateSignal);
    void pageAdded(PageWindow *page, QPrivateSignal);
    // The first page arrived (true) or the last one is about to close (false).
    void documentsAvailable(bool available, QPrivateSignal);
    void commandStatesChanged(QPrivateSignal);
    void viewModeChanged(PageViewMode mode, QPrivateSignal);

    // Requests from a page.
    void tagsMenuRequested(const QPoint &globalPos, QPrivateSignal);
    void colorChartRequested(QPrivateSignal);
    void dropReceived(PageWindow *page, const QMimeData *data, QPrivateSignal);
    void revertRequested(PageWindow *page, QPrivateSignal);
    void saveAsRequested(PageWindow *page, QPrivateSignal);
    // Save, as the Save command does it (a name asked for when the page has no file).
    void saveRequested(PageWindow *page, QPrivateSignal);
    // A page's close ran to its end; dialogs that act on pages go with it.
    void pageCloseCompleted(PageWindow *page, QPrivateSignal);
    // A page was written to path and its result shown; only after a successful save.
    void pageSaved(PageWindow *page, const QString &path, QPrivateSignal);
    // A page came back from a recovery copy (path, text, identity and origin set; not yet
    // shown): whoever opened pages of its origin takes it back.
    void pageRestored(PageWindow *page, QPrivateSignal);

private:
    Services m_services;
    std::unique_ptr<HostTrust> m_hostTrust;
    // Before the transfer queue: its workers may still ask while it winds down.
    std::unique_ptr<SessionPasswords> m_passwords;
    std::unique_ptr<TransferEngine> m_transfers;
    QMdiArea &m_area;
    QWidget &m_window;
    QLabel &m_lineLabel;
    QLabel &m_statusLabel;
    QPointer<QLabel> m_columnLabel;
    QString m_tempPath;
    int m_untitledCount = 0;
    bool m_hasPages = false;
    PageViewMode m_viewMode = PageViewMode::Windows;
};
