#include "ftp/WindowPlacement.h"

#include "app/TxtPad.h"
#include "app/frmChild.h"
#include "app/frmNotePad.h"

#include <QCoreApplication>
#include <QWidget>

void placeAtTopRightOf(QWidget &window, const QWidget &main)
{
    // With its native window made, the frame is known even before the window shows.
    window.winId();
    const QRect m = main.frameGeometry();
    const int width = window.frameGeometry().width();
    window.move(m.left() + m.width() - width, m.top());
}

void focusActivePage(frmNotePad &main)
{
    if (frmChild *page = main.activeChild()) {
        main.activateWindow();
        page->txtPad()->setFocus();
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
