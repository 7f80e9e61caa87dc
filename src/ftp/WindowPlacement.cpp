#include "ftp/WindowPlacement.h"

#include "shell/PageEditor.h"
#include "shell/PageWindow.h"
#include "shell/Workspace.h"

#include <QCoreApplication>
#include <QScreen>
#include <QWidget>

void placeAtTopRightOf(QWidget &window, const QWidget &main)
{
    // With its native window made, the frame is known even before the window shows.
    window.winId();
    const QRect m = main.frameGeometry();
    const QSize size = window.frameGeometry().size();
    QPoint at(m.left() + m.width() - size.width(), m.top());
    // Beside a narrow or half-hidden main window that corner can lie off the screen;
    // the window then moves in just far enough to be seen whole.
    if (const QScreen *screen = main.screen()) {
        const QRect avail = screen->availableGeometry();
        at.setX(qBound(avail.left(), at.x(), qMax(avail.left(), avail.right() + 1 - size.width())));
        at.setY(qBound(avail.top(), at.y(), qMax(avail.top(), avail.bottom() + 1 - size.height())));
    }
    window.move(at);
}

void focusActivePage(Workspace &workspace)
{
    if (PageWindow *page = workspace.activePage()) {
        workspace.window().activateWindow();
        page->editor()->setFocus();
    }
}

void setKeptOnTop(QWidget &window, bool onTop)
{
    if (window.windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop)
        return;
    const bool visible = window.isVisible();
    const QPoint pos = window.pos();
    window.setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    window.move(pos);
    if (visible)
        window.show();   // changing the flags hides a window
}

void letWindowsPaint()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void setWindowBusy(QWidget &window, bool busy)
{
    const char *depthKey = "pelmoraBusyDepth";
    const int depth = qMax(0, window.property(depthKey).toInt() + (busy ? 1 : -1));
    window.setProperty(depthKey, depth);
    if (depth > 0)
        window.setCursor(Qt::WaitCursor);
    else
        window.unsetCursor();
}
