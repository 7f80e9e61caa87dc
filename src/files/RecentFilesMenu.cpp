/*
 * Shows the stored list of recent files as menu entries and opens the file behind a clicked one.
 * The actions are created once; refreshEntries() later changes only their caption, data and
 * visibility. The list is read anew through recentFiles() each time, so changes go to RecentFiles
 * first and the menu is refreshed afterwards. A successful open leads back to addRecentFile(),
 * which updates both.
 */
#include "files/RecentFilesMenu.h"

#include "core/common/Helpers.h"
#include "core/common/Prompter.h"
#include "core/common/Services.h"
#include "shell/PageEditor.h"
#include "shell/PageWindow.h"
#include "shell/Actions.h"
#include "shell/PageOpening.h"
#include "shell/Workspace.h"
#include "core/files/RecentFiles.h"

#include <QCoreApplication>
#include <QAction>
#include <exception>

namespace {
QString noteTitle()
{
    return QCoreApplication::translate("RecentFilesMenu", "Pelmora Note:");
}

// A path shown as a menu caption: "&" would otherwise be taken for a mnemonic.
QString captionFor(const QString &path)
{
    // "R&D.htm" becomes "R&&D.htm", which the menu draws with a single "&". The caption is
    // therefore no usable path.
    QString c = path;
    return c.replace(QLatin1Char('&'), QStringLiteral("&&"));
}
} // namespace

RecentFilesMenu::RecentFilesMenu(Workspace &workspace, QObject *parent)
    : QObject(parent)
    , m_workspace(workspace)
{
    for (int i = 0; i <= RecentFiles::RECENT_MAX; ++i)
        m_entries.append(Actions::slot(this, QStringLiteral("mnuFileMRU_%1").arg(i)));
    // Starts at 1 because entry 0 is never shown and opens nothing.
    for (int i = 1; i <= RecentFiles::RECENT_MAX; ++i)
        connect(m_entries.at(i), &QAction::triggered, this, [this, i] { openEntry(i); });
}

QString RecentFilesMenu::welcomeTitle()
{
    return QStringLiteral("WELCOME TO THE PELMORA!");
}

QString RecentFilesMenu::welcomeText()
{
    // Lines end with the platform's line break, as in every other message.
    return tr("Start working, fast! \n"
                          "The help menu includes toolbar and feature descriptions,\n"
                          "and Online Help is linked through the menu.\n"
                          "\n"
                          "           ... ENJOY!");
}

// Builds a new object for each call, so nothing may be kept in it between calls; what has to last
// belongs in the store.
RecentFiles RecentFilesMenu::recentFiles() const
{
    return RecentFiles(m_workspace.services().store, m_workspace.tempPath());
}

void RecentFilesMenu::refreshEntries()
{
    const QStringList paths = recentFiles().entries();
    m_entries[0]->setVisible(false);
    for (int i = 1; i <= RecentFiles::RECENT_MAX; ++i) {
        QAction *entry = m_entries[i];
        // Entry i shows path i - 1. With three stored paths, entries 1 to 3 take paths 0 to 2, and
        // entries 4 to 7 get an empty path, which clears what they showed before and hides them.
        const QString path = i <= paths.size() ? paths.at(i - 1) : QString();
        entry->setText(captionFor(path));
        entry->setData(path);
        // A missing file only hides its entry; the others keep their numbers and the stored list
        // is unchanged.
        entry->setVisible(!path.isEmpty() && fileExists(path));
    }
}

void RecentFilesMenu::loadRecentFiles()
{
    if (recentFiles().isFirstRun()) {
        recentFiles().markFirstRunDone();
        m_workspace.prompter().message(welcomeTitle(), welcomeText());
        // The entries are not filled on this path and stay as the constructor left them.
        return;
    }
    refreshEntries();
}

void RecentFilesMenu::addRecentFile(const QString &path)
{
    if (recentFiles().add(path))
        refreshEntries();
}

void RecentFilesMenu::pruneRecentFiles()
{
    recentFiles().prune();
    refreshEntries();
}

void RecentFilesMenu::startupWithFile(const QString &path)
{
    // Opening a file at the first start is greeting enough: no welcome message.
    if (recentFiles().isFirstRun())
        recentFiles().markFirstRunDone();
    else
        loadRecentFiles();
    // Runs after the list is loaded; at a first start it is the only step here that can fill the
    // entries.
    addRecentFile(path);
}

void RecentFilesMenu::openEntry(int index)
{
    if (index < 1 || index > RecentFiles::RECENT_MAX)
        return;
    // Takes the path from the action's data, since the caption may hold doubled ampersands.
    openPath(m_entries[index]->data().toString());
}

void RecentFilesMenu::openPath(const QString &path)
{
    // A gone file's entry stays until the next add prunes it.
    const PageOpening::Result opened =
        PageOpening::open(m_workspace, path,
                          {tr("File appears to have been moved or deleted."), tr("That file is already open."),
                           tr("Unable to open File")});
    // Records the path the page itself reports, and only after a successful open, so a failed one
    // does not reorder the list.
    if (opened.opened())
        addRecentFile(opened.page->filePath());
}
