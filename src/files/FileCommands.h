#pragma once

#include <QObject>
#include <QString>

class PageWindow;
class RecentFilesMenu;
class Workspace;

// New, Open, Close, Save, Save As and Exit, and the one reader and writer of pages.
class FileCommands : public QObject
{
    Q_OBJECT

public:
    FileCommands(Workspace &workspace, RecentFilesMenu &recentFiles, QObject *parent);

    PageWindow *newDocument();
    // The Open dialog (forOpen) or the Save As dialog for page (the active page when null).
    void showFileDialog(bool forOpen, PageWindow *page = nullptr);
    void saveCurrentDocument();
    // Save of one page, active or not.
    void saveDocument(PageWindow *page);
    void closeActive();
    // What Open does after its dialog: the checks, messages and the new page.
    PageWindow *openPath(const QString &path);

    // The folder Open and Save As start in, from the active page.
    QString dialogStartFolder() const;
    // 1-based indexes of the file-type list chosen first by Open and by Save As.
    int defaultOpenFilter() const;
    int defaultSaveFilter() const;
    static void setFileReadOnly(const QString &path, bool on);

    static QString skeleton();

private:
    PageWindow *pageFor(PageWindow *page) const;
    void openFromDialog();
    void saveAsFromDialog(PageWindow *page);
    // Save and Save As after their checks: the write, then the result or the failure message.
    bool saveTo(PageWindow *page, const QString &path);

    Workspace &m_workspace;
    RecentFilesMenu &m_recentFiles;
};
