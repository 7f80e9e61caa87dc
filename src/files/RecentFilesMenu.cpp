#include "files/RecentFilesMenu.h"

#include "core/common/Helpers.h"
#include "core/common/Prompter.h"
#include "shell/PageEditor.h"
#include "shell/PageWindow.h"
#include "shell/MainWindow.h"
#include "files/FileCommands.h"
#include "core/files/RecentFiles.h"

#include <QAction>
#include <exception>

namespace {
const QString kPelmora = QStringLiteral("Pelmora");
const QString kNote = QStringLiteral("Pelmora Note:");

// A path shown as a menu caption: "&" would otherwise be taken for a mnemonic.
QString captionFor(const QString &path)
{
    QString c = path;
    return c.replace(QLatin1Char('&'), QStringLiteral("&&"));
}
} // namespace

RecentFilesMenu::RecentFilesMenu(MainWindow &main)
    : QObject(&main)
    , m_main(main)
{
    for (int i = 1; i <= RecentFiles::RECENT_MAX; ++i)
        connect(m_main.mnuFileMRU[i], &QAction::triggered, this, [this, i] { openEntry(i); });
}

QString RecentFilesMenu::welcomeTitle()
{
    return QStringLiteral("WELCOME TO THE PELMORA!");
}

QString RecentFilesMenu::welcomeText()
{
    // Lines end with the platform's line break, as in every other message.
    return QStringLiteral("Start working, fast! \n"
                          "The help menu includes toolbar and feature descriptions,\n"
                          "and Online Help is linked through the menu.\n"
                          "\n"
                          "           ... ENJOY!");
}

QString RecentFilesMenu::tempFolderNow() const
{
    // tempPath is set at start-up; before that the folder it will hold still counts.
    return m_main.tempPath.isEmpty() ? tempFolder() : m_main.tempPath;
}

void RecentFilesMenu::refreshEntries()
{
    const QStringList paths = RecentFiles::entries();
    m_main.mnuFileMRU[0]->setVisible(false);
    for (int i = 1; i <= RecentFiles::RECENT_MAX; ++i) {
        QAction *entry = m_main.mnuFileMRU[i];
        const QString path = i <= paths.size() ? paths.at(i - 1) : QString();
        entry->setText(captionFor(path));
        entry->setData(path);
        entry->setVisible(!path.isEmpty() && fileExists(path));
    }
}

void RecentFilesMenu::loadRecentFiles()
{
    if (RecentFiles::isFirstRun()) {
        RecentFiles::markFirstRunDone();
        prompter().message(welcomeTitle(), welcomeText());
        return;
    }
    refreshEntries();
}

void RecentFilesMenu::addRecentFile(const QString &path)
{
    if (RecentFiles(tempFolderNow()).add(path))
        refreshEntries();
}

void RecentFilesMenu::pruneRecentFiles()
{
    RecentFiles::prune();
    refreshEntries();
}

void RecentFilesMenu::startupWithFile(const QString &path)
{
    // Opening a file at the first start is greeting enough: no welcome message.
    if (RecentFiles::isFirstRun())
        RecentFiles::markFirstRunDone();
    else
        loadRecentFiles();
    addRecentFile(path);
}

void RecentFilesMenu::openEntry(int index)
{
    try {
        if (index < 1 || index > RecentFiles::RECENT_MAX)
            return;
        openPath(m_main.mnuFileMRU[index]->data().toString());
    } catch (const std::exception &) {
        prompter().message(kNote, QStringLiteral("Error with MRU List"));
    }
}

void RecentFilesMenu::openPath(const QString &path)
{
    if (!fileExists(path)) {
        // The entry stays until the next add prunes it.
        prompter().message(kPelmora, QStringLiteral("File appears to have been moved or deleted."), MsgButtons::Ok,
                           MsgIcon::Exclamation);
        return;
    }
    if (m_main.isFileOpen(path)) {
        prompter().message(kPelmora, QStringLiteral("That file is already open."), MsgButtons::Ok,
                           MsgIcon::Exclamation);
        return;
    }
    auto *page = new PageWindow(m_main);
    if (!m_main.fileCommands()->loadFileInto(path, page->editor())) {
        // A click that fails changes nothing: the empty window goes again without a question.
        page->setModified(false);
        page->close();
        prompter().message(kNote, QStringLiteral("Unable to open File"));
        return;
    }
    m_main.showLineNumber(1);
    page->setFilePath(path);
    page->setWindowTitle(fileNameOf(path));
    page->show();
    page->editor()->setFocus();
    page->setModified(false);
    addRecentFile(path);
}
