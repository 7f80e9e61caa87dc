#pragma once

#include <QIcon>
#include <QList>
#include <QString>
#include <QWidget>

class QAbstractButton;

// A strip of 17 x 17 picture buttons with etched group separators, a raised frame
// under the pointer and a sunken look while pressed. Used by the main window's
// toolbar and the help window's button strip.
class ToolStrip : public QWidget
{
    Q_OBJECT

public:
    struct Button
    {
        int leftTwips;
        QString toolTip;
        QIcon icon;
    };

    // separatorTwips: the shadow line of each group separator.
    ToolStrip(const QList<Button> &buttons, const QList<int> &separatorTwips, QWidget *parent = nullptr);

    // The main window's toolbar: its 17 buttons and the shadow lines of its separators.
    static QList<Button> mainButtons();
    static QList<int> mainSeparators();

    int count() const { return int(m_buttons.size()); }
    QWidget *button(int index) const;
    void setButtonEnabled(int index, bool enabled);
    bool isButtonEnabled(int index) const;

    // Index of the button with a drawn frame, 100 when none.
    int hotButton() const { return m_hotButton; }
    QPoint frameOrigin() const { return {m_frameX, m_frameY}; }
    bool isPressed(int index) const { return m_pressed == index; }

    // The frame routines, also driven by the mouse handlers.
    void hover(int index);
    void press(int index);
    void release(int index);

signals:
    void buttonReleased(int index);
    // The pointer crossed the strip between buttons.
    void stripHovered();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int indexOf(QObject *o) const;

    QList<QAbstractButton *> m_buttons;
    QList<QPoint> m_homes;
    QList<int> m_separators;
    int m_hotButton = 100;
    int m_frameX = 0;
    int m_frameY = 0;
    int m_pressed = -1;
};
