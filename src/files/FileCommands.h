#pragma once

#include <QObject>
#include <QString>

class MainWindow;
class PageWindow;
class PageEditor;

// New, Open, Close, Save, Save As and Exit, and the one reader and writer of pages.
class FileCommands : public QObject
{
    Q_OBJECT

public:
    explicit FileCommands(MainWindow &main);

    PageWindow *newDocument();
    // The Open dialog (forOpen) or the Save As dialog for page (the active page when null).
    void showFileDialog(bool forOpen, PageWindow *page = nullptr);
    void saveCurrentDocument();
    void closeActive();
    // What Open does after its dialog: the checks, messages and the new page.
    PageWindow *openPath(const QString &path);

    // Reads the whole file into the control; false (and the control left empty) on failure.
    // The page holding the control remembers the file's encoding and line break.
    bool loadFileInto(const QString &path, PageEditor *control);
    // Writes the active page (or page) to path; clears its modified flag only when markSaved.
    bool writeDocument(const QString &path, bool markSaved, PageWindow *page = nullptr);

    // The Save As dialog of a download: the chosen local path, "" when cancelled.
    QString chooseDownloadTarget(const QString &fileName);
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
    static bool mayReplaceTrimmed(const QString &chosen, const QString &name, const QString &title);

    MainWindow &m_main;
};
