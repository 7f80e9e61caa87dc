#pragma once

#include <QList>
#include <QWidget>

class Workspace;
class QAbstractButton;

// The chart of the 216 web-safe colours: a click pastes the cell's quoted code into
// the active page (and leaves it on the clipboard) and closes the chart; Esc closes
// it without touching anything. Each opening starts afresh: the window deletes itself
// when it closes.
class ColorChartDialog : public QWidget
{
    Q_OBJECT

public:
    explicit ColorChartDialog(Workspace &workspace);

    void pickColor(int index);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // The cells by index (row * 12 + column).
    QList<QAbstractButton *> m_colorCells;

    Workspace &m_workspace;
};
