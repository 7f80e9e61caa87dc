/*
 * Shows a floating grid of colour cells and delivers the chosen cell's code to the clipboard and
 * the active page's editor. The constructor builds the cells from WebColors, and a cell's click
 * runs pickColor with its index. pickColor ends by closing the window, and closeEvent then returns
 * the keyboard to the page. The cells share the dialog's m_colorCells list, through which the
 * arrow keys find a neighbour by index.
 */
#include "authoring/ColorChartDialog.h"

#include "shell/PageEditor.h"
#include "shell/PageWindow.h"
#include "shell/Workspace.h"
#include "core/authoring/WebColors.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QStyleOptionFocusRect>

namespace {

// At 96 pixels per inch, 1440 twips make 96 pixels, so 15 twips are one; integer division drops
// any remainder.
constexpr int twipsPerPixel = 15;

// One cell: its colour and nothing else; mouse click, Space or Enter choose it, the
// arrow keys move through the grid.
class ColorCell : public QAbstractButton
{
public:
    // The list is held by reference: the cells built first must also see those appended after
    // them.
    ColorCell(const QColor &color, int index, QList<QAbstractButton *> &grid, QWidget *parent)
        : QAbstractButton(parent)
        , m_color(color)
        , m_index(index)
        , m_grid(grid)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), m_color);
        if (hasFocus()) {
            // Contrasting dotted frame so the keyboard position shows on every colour.
            p.setPen(QPen(m_color.lightness() > 127 ? Qt::black : Qt::white, 1, Qt::DotLine));
            // An outline covers one pixel more than its width: in a 16-pixel cell this draws
            // pixels 1 to 14, one inside each edge.
            p.drawRect(rect().adjusted(1, 1, -2, -2));
        }
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        int step = 0;
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            click();
            return;
        case Qt::Key_Left: step = -1; break;
        case Qt::Key_Right: step = 1; break;
        case Qt::Key_Up: step = -WebColors::columns; break;
        case Qt::Key_Down: step = WebColors::columns; break;
        default:
            // The base class handles Space; Escape on a cell not held down passes on to the
            // dialog.
            QAbstractButton::keyPressEvent(event);
            return;
        }
        const int target = m_index + step;
        // Up from the top row gives a negative target and focus stays put, while Right from a
        // row's end enters the next row.
        if (target >= 0 && target < m_grid.size())
            m_grid.at(target)->setFocus(Qt::OtherFocusReason);
    }

private:
    QColor m_color;
    int m_index;
    QList<QAbstractButton *> &m_grid;
};

} // namespace

ColorChartDialog::ColorChartDialog(Workspace &workspace)
    : QWidget(&workspace.window(), Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                         | Qt::WindowCloseButtonHint)
    , m_workspace(workspace)
{
    // Closing deletes the dialog, so it must be created with new and not used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("frmColors"));
    setWindowTitle(tr("Click for Color Tag..."));
    setFixedSize(WebColors::chartWidthTwips / twipsPerPixel, WebColors::chartHeightTwips / twipsPerPixel);

    const int side = WebColors::cellSizeTwips / twipsPerPixel;
    for (int i = 0; i < WebColors::cellCount; ++i) {
        const WebColors::Rgb rgb = WebColors::cellColor(i);
        auto *cell = new ColorCell(QColor(rgb.red, rgb.green, rgb.blue), i, m_colorCells, this);
        const int row = i / WebColors::columns;
        const int column = i % WebColors::columns;
        cell->setObjectName(QStringLiteral("Text1_%1").arg(i));
        cell->setAccessibleName(WebColors::cellCode(i).mid(1, 7));
        cell->setGeometry(WebColors::cellLeftTwips(column) / twipsPerPixel, WebColors::cellTopTwips(row) / twipsPerPixel,
                          side, side);
        connect(cell, &QAbstractButton::clicked, this, [this, i] { pickColor(i); });
        m_colorCells.append(cell);
    }

    // Near the top right corner of the screen.
    const QScreen *screen = workspace.window().screen() ? workspace.window().screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect s = screen->geometry();
        const int margin = 120 / twipsPerPixel;
        // Needs the fixed size set above; the margin is 120 / 15 = 8 pixels.
        move(s.x() + s.width() - width() - margin, s.y() + margin);
    }
}

void ColorChartDialog::pickColor(int index)
{
    const QString code = WebColors::cellCode(index);
    // Copied before the page test, so the code can be pasted even with no page open.
    QApplication::clipboard()->setText(code);
    if (m_workspace.hasPages()) {
        if (PageWindow *page = m_workspace.activePage()) {
            page->editor()->setSelText(code);
            page->editor()->setFocus();
        }
    }
    // Deletion is deferred to the event loop, so the clicked cell outlives its own signal.
    close();
}

void ColorChartDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ColorChartDialog::closeEvent(QCloseEvent *event)
{
    if (PageWindow *page = m_workspace.activePage()) {
        m_workspace.window().activateWindow();
        page->editor()->setFocus();
    }
    event->accept();
}
