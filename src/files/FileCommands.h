#pragma once

#include <QObject>
#include <QString>

class frmNotePad;
class frmChild;
class TxtPad;

// New, Open, Close, Save, Save As and Exit, and the one reader and writer of pages.
class FileCommands : public QObject
{
    Q_OBJECT

public:
    explicit FileCommands(frmNotePad &main);

    frmChild *newDocument();
    // The Open dialog (forOpen) or the Save As dialog for page (the active page when null).
    void showFileDialog(bool forOpen, frmChild *page = nullptr);
    void saveCurrentDocument();
    void closeActive();
    // What Open does after its dialog: the checks, messages and the new page.
    frmChild *openPath(const QString &path);

    // Reads the whole file into the control; false (and the control left empty) on failure.
    // The page holding the control remembers the file's encoding and line break.
    bool loadFileInto(const QString &path, TxtPad *control);
    // Writes the active page (or page) to path; clears its modified flag only when markSaved.
    bool writeDocument(const QString &path, bool markSaved, frmChild *page = nullptr);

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
    enum class WriteResult { Written, Failed, Declined };
    WriteResult writePage(const QString &path, bool markSaved, frmChild *page);
    // Asks before a save would replace a file another program changed since the page had it.
    static bool mayOverwriteChanged(frmChild *page, const QString &path);
    frmChild *pageFor(frmChild *page) const;
    void openFromDialog();
    void saveAsFromDialog(frmChild *page);
    // Save and Save As after their checks: the write, then the result or the failure message.
    bool saveTo(frmChild *page, const QString &path);
    static bool mayReplaceTrimmed(const QString &chosen, const QString &name, const QString &title);

    frmNotePad &m_main;
};
