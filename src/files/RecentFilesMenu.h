#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QAction;
class RecentFiles;
class Workspace;

// The recent-files entries of the File menu: entries 1 to 7 show the stored list,
// entry 0 stays hidden. The list itself is kept by RecentFiles.
class RecentFilesMenu : public QObject
{
    Q_OBJECT

public:
    RecentFilesMenu(Workspace &workspace, QObject *parent);

    // The eight entries, hidden until filled.
    QList<QAction *> recentFileActions() const { return m_entries; }

    // Fills the entries from the store; on the very first run greets the user instead.
    void loadRecentFiles();
    // Puts path on top of the list, unless it lies inside the temp folder.
    void addRecentFile(const QString &path);
    // Drops entries whose files are gone.
    void pruneRecentFiles();
    // Start-up with a command-line file that is now open: first-run mark or the list, then the entry.
    void startupWithFile(const QString &path);
    // What a click on entry index (1 to 7) does.
    void openEntry(int index);

    static QString welcomeTitle();
    static QString welcomeText();

private:
    RecentFiles recentFiles() const;
    // Makes the entries show the stored list.
    void refreshEntries();
    void openPath(const QString &path);

    Workspace &m_workspace;
    QList<QAction *> m_entries;
};
