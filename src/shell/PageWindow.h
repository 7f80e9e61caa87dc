#pragma once

#include "core/files/DocumentFile.h"

#include <QMdiSubWindow>

class PageEditor;
class Workspace;
class QMimeData;

// One open page: the text control, the page's full path, caption, modified flag and
// the Tab text, with the editing operations the commands call by name. Created by the
// workspace (Workspace::addPage).
class PageWindow : public QMdiSubWindow
{
    Q_OBJECT

public:
    explicit PageWindow(Workspace &workspace);
    ~PageWindow() override;

    PageEditor *editor() const { return m_editor; }

    QString filePath() const { return m_filePath; }
    void setFilePath(const QString &path) { m_filePath = path; }

    bool modified() const;
    void setModified(bool on);

    // How the page's file is encoded and broken into lines; written back the same way.
    DocumentFormat format() const { return m_format; }
    void setFormat(const DocumentFormat &format) { m_format = format; }
    // The file this page was last read from or saved to ("" for a new or template page).
    QString savedPath() const { return m_savedPath; }
    void setSavedPath(const QString &path) { m_savedPath = path; }
    // True while the page's path is not a file it came from or was saved to: Save asks for a name.
    bool neverSaved() const { return m_savedPath.isEmpty() || m_savedPath != m_filePath; }

    QString tabText() const { return m_tabText; }
    void setTab(const QString &text) { m_tabText = text; }

    void undo();
    void redo();
    void cut();
    void copy();
    void paste();
    void clear();
    void revertToSaved();

signals:
    // Emitted as the window goes away (the final close).
    void pageClosed(PageWindow *page);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void applySettings();
    void onKeyDown(QKeyEvent *event, bool *consumed);
    void onMouseUp(Qt::MouseButton button, const QPoint &globalPos);
    void onDropped(const QMimeData *data);
    void runCloseRequest();

    Workspace &m_workspace;
    PageEditor *m_editor = nullptr;
    QString m_filePath;
    QString m_savedPath;
    DocumentFormat m_format;
    QString m_tabText = QStringLiteral("    ");
};
