#pragma once

#include "core/files/AppSettings.h"

#include <QString>
#include <QStringList>

// The recent-files list as stored in the application settings: "File Count"/"Count"
// holds how many entries there are ("" before the first run), "Recent Files"/"1".."7"
// the full paths, "1" the most recent. No widgets: the File menu mirrors entries().
class RecentFiles
{
public:
    static constexpr int RECENT_MAX = 7;

    // The list in store; tempFolder: the program's temp folder, files inside it never enter the list.
    RecentFiles(const SettingsStore &store, const QString &tempFolder);

    // True when the list was never written (the first run of the program).
    bool isFirstRun() const;
    // Writes the count "0", which ends the first run.
    void markFirstRunDone() const;

    // The stored count, 0 to RECENT_MAX (anything unreadable counts as 0).
    int count() const;
    // The stored paths of positions 1 to count; a position without a pair is "".
    QStringList entries() const;

    // Puts path at position 1 (moving it there when already listed); drops missing files first.
    // Returns false when path lies inside the temp folder and was therefore left out.
    bool add(const QString &path) const;
    // Drops entries whose files no longer exist and renumbers the rest. When none of them
    // exists, nothing changes.
    void prune() const;

    // True when path lies inside folder (a prefix test on whole path components, exact case).
    static bool isInsideFolder(const QString &path, const QString &folder);

private:
    void store(const QStringList &paths) const;

    AppSettings m_settings;
    QString m_tempFolder;
};
