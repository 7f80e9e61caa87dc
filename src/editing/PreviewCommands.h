#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <memory>

class Workspace;
class PageWindow;
class QTimer;

// Preview in the browser and Reset of a page.
class PreviewCommands : public QObject
{
    Q_OBJECT

public:
    PreviewCommands(Workspace &workspace, QObject *parent);
    // Copies still waiting for their removal go now.
    ~PreviewCommands() override;

    // Shows the active page in the browser: a changed page through a "$$" copy beside its file.
    void preview();
    // The tool strip's Preview: on a page with text, the preview, then the caret back where it was.
    void previewKeepingCaret();
    // Throws the page's edits away (onto the clipboard) and reloads its file.
    void revertToSaved(PageWindow &page);

    // The file preview shows for page: "" when the page's path does not end in its caption.
    // changed: whether a "$$" copy is needed.
    static QString previewFileName(const QString &tag, const QString &caption, bool changed);

    // How long a copy stays after a launch (3 s); tests may change it.
    void setRemoveDelay(int ms) { m_removeDelay = ms; }
    // The "$$" copies written and not yet removed.
    QStringList pendingCopies() const { return m_pending.keys(); }

private:
    void initFailed();
    void removeCopy(const QString &path);

    Workspace &m_workspace;
    int m_removeDelay = 3000;
    QHash<QString, QTimer *> m_pending;
};
