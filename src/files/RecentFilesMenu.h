#pragma once

#include <QObject>
#include <QPoint>
#include <QString>

class frmNotePad;
class frmChild;
class QMimeData;

// The recent-files entries of the File menu.
class RecentFilesMenu : public QObject
{
    Q_OBJECT

public:
    explicit RecentFilesMenu(frmNotePad &main);

    void loadRecentFiles();
    void addRecentFile(const QString &path);
    // Start-up with a command-line file that is now open: first-run mark or the list, then the entry.
    void startupWithFile(const QString &path);

private:
    frmNotePad &m_main;
};
