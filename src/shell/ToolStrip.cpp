/*
 * Shows a row of picture buttons and paints their hover and pressed frames itself, so the buttons
 * draw only icons. The event filter takes each button's mouse events and turns them into hover,
 * press and release calls. These set the shared frame origin, hot index and pressed index, then
 * ask for a repaint. Index 100 means no hot button and -1 means none pressed. A finished click
 * leaves as buttonReleased, carrying the button's index in the list given to the constructor.
 */
#include "shell/ToolStrip.h"

#include "shell/Actions.h"

#include <QAbstractButton>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int kTwipsPerPixel = 15;
constexpr int kButtonTop = 6;
constexpr int kButtonSize = 17;

// A picture button. The strip handles its mouse events (the frames are the strip's);
// being a button lets an accessibility client find it by name and press it.
class StripButton : public QAbstractButton
{
public:
    using QAbstractButton::QAbstractButton;

protected:
    // Paints the icon alone, with no background or border, so the strip's frame around the button
    // is the only sign of hover or press.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        icon().paint(&p, rect(), Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
    }
};
} // namespace

ToolStrip::ToolStrip(const QList<Button> &buttons, const QList<int> &separatorTwips, QWidget *parent)
    : QWidget(parent)
    , m_separators(separatorTwips)
{
    setObjectName(QStringLiteral("Picture2"));
    // 450 / 15 gives 30 pixels: room for a frame that spans y = 1 to 26 around buttons whose top
    // is at 6.
    setFixedHeight(450 / kTwipsPerPixel);
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    // Copies the active window colour to every colour group, so the strip keeps one background
    // when its window is inactive or disabled.
    pal.setColor(QPalette::Window, pal.color(QPalette::Active, QPalette::Window));
    setPalette(pal);
    for (int i = 0; i < buttons.size(); ++i) {
        auto *b = new StripButton(this);
        b->setObjectName(QStringLiteral("Picture1_%1").arg(i));
        b->setFixedSize(kButtonSize, kButtonSize);
        b->setIcon(buttons.at(i).icon);
        b->setIconSize(QSize(16, 16));
        // A click on a button must not take keyboard focus from the widget that has it.
        b->setFocusPolicy(Qt::NoFocus);
        b->setToolTip(buttons.at(i).toolTip);
        b->setAccessibleName(buttons.at(i).toolTip);
        // Without tracking, moves arrive only while a mouse button is held, and the filter would
        // never see a plain hover.
        b->setMouseTracking(true);
        b->installEventFilter(this);
        // Mouse clicks never get here (the strip takes them); an accessibility press does.
        connect(b, &QAbstractButton::clicked, this, [this, i] { emit buttonReleased(i); });
        // The resting place, kept in m_homes so that press and release can work from it. A left of
        // 525 twips gives x = 35.
        const QPoint home(buttons.at(i).leftTwips / kTwipsPerPixel, kButtonTop);
        b->move(home);
        m_buttons.append(b);
        m_homes.append(home);
    }
}

QWidget *ToolStrip::button(int index) const
{
    return m_buttons.at(index);
}

void ToolStrip::setButtonEnabled(int index, bool enabled)
{
    m_buttons.at(index)->setEnabled(enabled);
}

bool ToolStrip::isButtonEnabled(int index) const
{
    return m_buttons.at(index)->isEnabled();
}

// Gives -1 for an object that is not one of the buttons, which eventFilter uses to pass the event
// on.
int ToolStrip::indexOf(QObject *o) const
{
    for (int i = 0; i < m_buttons.size(); ++i)
        if (m_buttons.at(i) == o)
            return i;
    return -1;
}

// Makes index the hot button, or none with 100. Moves within the same button return early and cost
// no repaint; 100 leaves the old frame origin in place, as nothing is drawn from it.
void ToolStrip::hover(int index)
{
    if (index == m_hotButton)
        return;
    if (index != 100 && index >= 0 && index < m_buttons.size()) {
        const QPoint p = m_buttons.at(index)->pos();
        // The frame starts 4 pixels left of and 5 above the button: a button at (35, 6) gets a
        // frame at (31, 1).
        m_frameX = p.x() - 4;
        m_frameY = p.y() - 5;
    }
    m_hotButton = index;
    update();
}

void ToolStrip::press(int index)
{
    if (index == 100 || index < 0 || index >= m_buttons.size())
        return;
    m_pressed = index;
    m_frameX = m_homes.at(index).x() - 4;
    m_frameY = m_homes.at(index).y() - 5;
    // The shift is counted from home, not from the current place, so a second press before a
    // release cannot push the button further.
    m_buttons.at(index)->move(m_homes.at(index) + QPoint(1, 1));
    update();
}

void ToolStrip::release(int index)
{
    if (index == 100 || index < 0 || index >= m_buttons.size())
        return;
    m_pressed = -1;
    m_buttons.at(index)->move(m_homes.at(index));
    const QPoint p = m_homes.at(index);
    m_frameX = p.x() - 4;
    m_frameY = p.y() - 5;
    // The button stays hot, so the next paint shows the raised frame where the sunken one was.
    m_hotButton = index;
    update();
}

void ToolStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor shadow = palette().color(QPalette::Dark);
    const QColor highlight = palette().color(QPalette::Light);
    for (int i = 0; i < m_separators.size(); ++i) {
        const int x = m_separators.at(i) / kTwipsPerPixel;
        // The first separator runs from y = 2 to 27, the others from 1 to 26.
        const int top = (i == 0 ? 30 : 15) / kTwipsPerPixel;
        const int bottom = (i == 0 ? 405 : 390) / kTwipsPerPixel;
        painter.setPen(shadow);
        painter.drawLine(x, top, x, bottom);
        painter.setPen(highlight);
        // The light line right beside the dark one gives the etched look.
        painter.drawLine(x + 1, top, x + 1, bottom);
    }
    // press leaves the hot index alone, so a pressed button needs its frame even when that index
    // is 100.
    if (m_hotButton == 100 && m_pressed < 0)
        return;
    const int x = m_frameX;
    const int y = m_frameY;
    const bool sunken = m_pressed >= 0;
    painter.setPen(sunken ? shadow : highlight);
    // Draws all four sides in one colour, then the two lines below repaint the right and bottom
    // sides in the other. A width of 25 puts the right side at x + 25.
    painter.drawRect(x, y, 25, 25);
    painter.setPen(sunken ? highlight : shadow);
    painter.drawLine(x + 25, y, x + 25, y + 25);
    painter.drawLine(x, y + 25, x + 25, y + 25);
}

// Reached only from the gaps, since the filter keeps moves over a button.
void ToolStrip::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() == Qt::NoButton) {
        hover(100);
        emit stripHovered();
    }
}

void ToolStrip::leaveEvent(QEvent *)
{
    hover(100);
}

bool ToolStrip::eventFilter(QObject *watched, QEvent *event)
{
    const int i = indexOf(watched);
    if (i < 0)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove:
        if (static_cast<QMouseEvent *>(event)->buttons() == Qt::NoButton)
            hover(i);
        // Returning true keeps the event from QAbstractButton, which would otherwise emit clicked
        // as well and report one click twice.
        return true;
    case QEvent::MouseButtonPress:
    // Qt sends a double click in place of the second press, so without this case the second of two
    // quick clicks would show no pressed look.
    case QEvent::MouseButtonDblClick:
        press(i);
        return true;
    case QEvent::MouseButtonRelease: {
        release(i);
        const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
        // The position is relative to the button, so letting go outside its rectangle cancels the
        // click. A disabled button reports nothing.
        if (m_buttons.at(i)->isEnabled() && m_buttons.at(i)->rect().contains(at))
            emit buttonReleased(i);
        return true;
    }
    default:
        return QWidget::eventFilter(watched, event);
    }
}

QList<ToolStrip::Button> ToolStrip::mainButtons()
{
    using Actions::themeIcon;
    // The order sets the indexes that signals and setButtonEnabled use: New is 0 and Help is 16.
    return {
        {120, tr("New"), themeIcon("document-new")},
        {525, tr("Open"), themeIcon("document-open")},
        {1155, tr("Close"), themeIcon("window-close")},
        {1575, tr("Save"), themeIcon("document-save")},
        {1980, tr("Save As"), themeIcon("document-save-as")},
        {2640, tr("Cut"), themeIcon("edit-cut")},
        {3075, tr("Copy"), themeIcon("edit-copy")},
        {3495, tr("Paste"), themeIcon("edit-paste")},
        {3915, tr("Undo Cut/Paste"), themeIcon("edit-undo")},
        {4530, tr("Find"), themeIcon("edit-find")},
        {4950, tr("Replace"), themeIcon("edit-find-replace")},
        {5550, tr("Reset"), themeIcon("document-revert")},
        {5970, tr("Preview"), themeIcon("document-print-preview")},
        {6615, tr("Spelling"), themeIcon("tools-check-spelling")},
        {7050, tr("Print"), themeIcon("document-print")},
        {7470, tr("Color"), themeIcon("color-picker")},
        {7875, tr("Help"), themeIcon("help-contents")},
    };
}

QList<int> ToolStrip::mainSeparators()
{
    // Each line falls in a gap between groups: 945 is x = 63, between Open, which ends at 51, and
    // Close, which starts at 77.
    return {945, 2400, 4320, 5355, 6405};
}
