#include "files/RecentFilesMenu.h"

#include "app/frmNotePad.h"

RecentFilesMenu::RecentFilesMenu(frmNotePad &main)
    : QObject(&main)
    , m_main(main)
{
}

void RecentFilesMenu::loadRecentFiles()
{
}

void RecentFilesMenu::addRecentFile(const QString &path)
{
}

void RecentFilesMenu::startupWithFile(const QString &path)
{
}
