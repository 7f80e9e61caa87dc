#pragma once

class QWidget;
class Workspace;

// Puts a window's top-right corner on the main window's top-right corner, moved in as
// far as needed to keep it whole on the screen.
void placeAtTopRightOf(QWidget &window, const QWidget &main);
// Gives the keyboard focus back to the main window's active page, when there is one.
void focusActivePage(Workspace &workspace);
// Keeps a top-level window above the others, or stops doing so, without moving it.
void setKeptOnTop(QWidget &window, bool onTop);
// Lets pending paint and timer events run once; user input waits, so nothing can
// start a second FTP call meanwhile.
void letWindowsPaint();
// The busy pointer over one window only (nested calls count): while a transfer runs the
// other windows stay usable and keep their own pointer.
void setWindowBusy(QWidget &window, bool busy);
