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
    bool loadFileInto(const QString &path, TxtPad *control);
    // Writes the active page (or page) to path; clears its modified flag only when markSaved.
    bool writeDocument(const QString &path, bool markSaved, frmChild *page = nullptr);

    static QString skeleton();

private:
    frmNotePad &m_main;
};
