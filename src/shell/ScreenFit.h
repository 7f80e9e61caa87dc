#pragma once

#include <QRect>

class QWidget;

// Keeps windows whole on the screen: a window's frame, title bar included, lies inside the
// available area (panels excluded) of the screen the main window is on.
namespace ScreenFit {

// frame moved in, and made smaller where it is larger than area.
QRect fitted(const QRect &frame, const QRect &area);
// The available area of the screen the program's main window (the one given to
// watchApplication) is on, or of w's own screen when there is none.
QRect availableArea(const QWidget &w);
// The frame the window has or, before the window system has framed it, will have: the
// main window's frame margins are the best guess then.
QRect expectedFrame(const QWidget &window);
// Moves the window in (and shrinks it, down to its minimum size) so its frame fits.
void keepOnScreen(QWidget &window);
// From now on every window and dialog of the program is kept on the screen when it shows,
// on the screen of mainWindow.
void watchApplication(const QWidget &mainWindow);

} // namespace ScreenFit
