/*
 * Shows a small drawn picture above the other windows while a connection is made; open() and
 * shut() reuse the one window and switch its on-top state on and off.
 */
#include "ftp/ConnectionStatusWindow.h"

#include "shell/Workspace.h"
#include "ftp/WindowPlacement.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

namespace {
QPixmap statusPicture()
{
    QPixmap pm(300, 72);
    pm.fill(QColor(0x1f, 0x3b, 0x5c));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x9c, 0xd3, 0xff), 2));
    // Two machines and the line between them.
    p.drawRect(18, 22, 34, 26);
    p.drawRect(248, 22, 34, 26);
    p.setPen(QPen(QColor(0x9c, 0xd3, 0xff), 2, Qt::DashLine));
    // Runs midway down the boxes, 4 pixels clear of each: the left one ends at 18 + 34 = 52 and
    // the right one starts at 248.
    p.drawLine(56, 35, 244, 35);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(56, 40, 188, 28), Qt::AlignCenter, QStringLiteral("Connecting..."));
    return pm;
}
} // namespace

ConnectionStatusWindow::ConnectionStatusWindow(Workspace &workspace)
    : QWidget(&workspace.window(), Qt::Window | Qt::WindowStaysOnTopHint)
    , m_workspace(workspace)
{
    setObjectName(QStringLiteral("frmConnect"));
    setWindowTitle(tr("........STATUS") + QString(54, QLatin1Char('.')));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("Image1"));
    m_picture->setPixmap(statusPicture());
    m_picture->setScaledContents(true);
    layout->addWidget(m_picture);
    // The window takes the size of the picture, 300 by 72, and cannot be resized.
    setFixedSize(m_picture->pixmap().size());
}

void ConnectionStatusWindow::open()
{
    setKeptOnTop(*this, true);
    show();
    placeAtTopRightOf(*this, m_workspace.window());
    raise();
    // Lets the window appear before the caller goes on with its work.
    letWindowsPaint();
}

void ConnectionStatusWindow::shut()
{
    hide();
    setKeptOnTop(*this, false);
}
