#pragma once

#include "editing/LivePreviewEngine.h"
#include "shell/PageWindow.h"

#include <QObject>
#include <QPointer>
#include <QString>

class LivePreviewPane;
class QMainWindow;
class QAction;
class QTimer;
class Workspace;

// The Window menu's Live Preview: a pane beside the pages that draws the active page as a
// browser does, unsaved edits included, about 300 ms after typing stops. A style sheet or
// script page redraws the HTML page shown last. The web engine comes from a module loaded
// the first time the pane opens; where it cannot be had, the menu entry says why.
class LivePreviewCommands : public QObject, private LivePreviewListener
{
    Q_OBJECT

public:
    LivePreviewCommands(Workspace &workspace, QMainWindow &window, QObject *parent);
    ~LivePreviewCommands() override;

    // "Live Preview": checked while the pane shows.
    QAction *action() const { return m_action; }
    // Opens the pane (loading the module the first time) or closes it; false when it cannot open.
    bool setOpen(bool open);
    bool isOpen() const;
    // The pane, once it has been opened.
    LivePreviewPane *pane() const { return m_pane; }
    // The page the pane shows, or nullptr.
    PageWindow *shownPage() const { return m_shown; }
    // The pause after the last change before the pane redraws.
    static constexpr int redrawDelay = 300;

signals:
    // A redraw of shownPage() has been drawn (ok) or failed to load.
    void redrawn(bool ok);

private:
    bool createPane();
    void unavailable(const QString &reason);
    // Follows page's edits (and no other page's).
    void watch(PageWindow *page);
    void scheduleRedraw();
    // Shows the page to show now; unless forced, not when it is what is shown already.
    void redraw(bool force);
    void goToMessage(const QUrl &source, int line);

    void consoleMessage(Level level, const QString &message, int line, const QUrl &source) override;
    void linkActivated(const QUrl &url) override;
    void shown(bool ok) override;
    void engineFailed(const QString &reason) override;
    bool unsavedText(const QString &path, QByteArray *utf8) override;

    Workspace &m_workspace;
    QMainWindow &m_window;
    QAction *m_action = nullptr;
    QTimer *m_timer = nullptr;
    LivePreviewPane *m_pane = nullptr;
    LivePreviewView *m_view = nullptr;
    QPointer<PageWindow> m_watched;
    QPointer<PageWindow> m_shown;
    QString m_shownPath;
    QString m_shownText;
    QMetaObject::Connection m_edits;
};
