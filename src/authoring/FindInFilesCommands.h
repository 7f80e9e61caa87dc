#pragma once

#include "core/authoring/FolderSearch.h"

#include <QObject>

class FindInFilesPanel;
class QAction;
class QDockWidget;
class QTreeWidgetItem;
class Workspace;

// Find in Files and Replace in Files (Edit menu): a folder's pages searched off the
// window's thread, the results streaming into a panel under the pages; a result opens
// its page at the match. Replace shows what each line becomes first, asks with the count,
// then changes open pages in their windows (one Undo step each) and writes the others.
class FindInFilesCommands : public QObject
{
    Q_OBJECT

public:
    FindInFilesCommands(Workspace &workspace, QObject *parent);

    QAction *findAction() const { return m_findAction; }
    QAction *replaceAction() const { return m_replaceAction; }
    // The panel, placed by the main window (hidden until first used).
    QDockWidget *panel() const { return m_dock; }
    FindInFilesPanel *form() const { return m_form; }
    FolderSearch &search() const { return *m_search; }

    // The commands: the panel shown with the focus in its Find box.
    void showFind();
    void showReplace();
    // Searches with the panel's query; with preview, each result tells what it becomes.
    void startSearch(bool preview);
    void cancel();
    // Replaces what the last preview showed, after asking.
    void replaceAll();
    // Opens the page of a result row at its match.
    void openResult(QTreeWidgetItem *row);

    // Where a search looks first: the local folder of the active page's site (or of the
    // site used last), else the active page's folder, else the home folder.
    QString defaultFolder() const;

private:
    void showPanel(bool replace);
    void browse();
    void addResults();
    void searchFinished();
    void showTally(const QString &lead);
    void previewOutdated();

    Workspace &m_workspace;
    QAction *m_findAction = nullptr;
    QAction *m_replaceAction = nullptr;
    QDockWidget *m_dock = nullptr;
    FindInFilesPanel *m_form = nullptr;
    FolderSearch *m_search = nullptr;
    // What the search running or last run was asked.
    FolderQuery m_query;
    QList<FileResult> m_found;
    bool m_previewReady = false;
};
