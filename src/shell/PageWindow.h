#pragma once

#include "core/files/DocumentFile.h"

#include <QMdiSubWindow>

#include <optional>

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
    // The page is coloured by the path's file type.
    void setFilePath(const QString &path);

    bool modified() const;
    void setModified(bool on);

    // How the page's file is encoded and broken into lines; written back the same way.
    DocumentFormat format() const { return m_format; }
    void setFormat(const DocumentFormat &format) { m_format = format; }
    // The file this page was last read from or saved to ("" for a new or template page).
    QString savedPath() const { return m_savedPath; }
    void setSavedPath(const QString &path) { m_savedPath = path; }
    // The file as it was when this page last read or wrote it.
    FileIdentity fileIdentity() const { return m_identity; }
    // Also ends a change notice: the page and its file agree again.
    void setFileIdentity(const FileIdentity &identity);
    // True while the page's path is not a file it came from or was saved to: Save asks for a name.
    bool neverSaved() const { return m_savedPath.isEmpty() || m_savedPath != m_filePath; }

    // Where the page's file came from when that is not the local disk (a server), in the
    // words of whoever opened it; "" for a local file. Recovery copies keep it.
    QString origin() const { return m_origin; }
    void setOrigin(const QString &origin) { m_origin = origin; }

    // While a reason is set (an upload of the page runs), the page does not close: a
    // close tells the reason instead. "" lifts it.
    void setCloseBlocked(const QString &reason) { m_closeBlocked = reason; }
    QString closeBlocked() const { return m_closeBlocked; }

    QString tabText() const { return m_tabText; }
    void setTab(const QString &text) { m_tabText = text; }

    // Compares the file on disk with what the page last read or wrote: another program's
    // change shows the bar above the text (Reload, Ignore); a deleted file marks the page
    // modified. Runs when the page becomes the active one.
    void checkFileOnDisk();
    // The bar, while it shows (for tests and assistive tools: `fileChangedBar`).
    QWidget *fileChangedBar() const;

    void undo();
    void redo();
    void cut();
    void copy();
    void paste();
    void clear();
    void revertToSaved();

    // The display aids from the option store (the Options menu changed them).
    void applyDisplayOptions();
    // The caption as its tab shows it: with the mark while the page is modified.
    void showModifiedMark();

signals:
    // Emitted as the window goes away (the final close).
    void pageClosed(PageWindow *page);

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applySettings();
    void onKeyDown(QKeyEvent *event, bool *consumed);
    void onMouseUp(Qt::MouseButton button, const QPoint &globalPos);
    void onDropped(const QMimeData *data);
    // The close question and its Save As; false when the page must stay open.
    bool runCloseRequest();

    void reloadFromDisk();
    void hideFileChangedBar();

    Workspace &m_workspace;
    QWidget *m_changedBar = nullptr;
    // A change on disk the user chose to ignore: not shown again.
    std::optional<FileIdentity> m_seenOnDisk;
    PageEditor *m_editor = nullptr;
    QString m_filePath;
    QString m_savedPath;
    DocumentFormat m_format;
    FileIdentity m_identity;
    QString m_origin;
    QString m_closeBlocked;
    QString m_tabText = QStringLiteral("    ");
    // Given its first place and size in the page area.
    bool m_placed = false;
    QObject *m_watchedArea = nullptr;
};
