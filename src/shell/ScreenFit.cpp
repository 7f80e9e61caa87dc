#include "shell/ScreenFit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QVariant>
#include <QGuiApplication>
#include <QMargins>
#include <QPointer>
#include <QScreen>
#include <QWidget>

namespace {

// The window the program's other windows are placed by, given by watchApplication.
QPointer<const QWidget> &mainWindowSlot()
{
    static QPointer<const QWidget> main;
    return main;
}

const QWidget *mainWindow()
{
    return mainWindowSlot().data();
}

QMargins frameMargins(const QWidget &w)
{
    const QRect f = w.frameGeometry(), g = w.geometry();
    return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
}

bool isPlaced(const QWidget &w)
{
    if (!w.isWindow() || w.isMaximized() || w.isFullScreen() || w.isMinimized())
        return false;
    const Qt::WindowType type = w.windowType();
    // Menus, tips and the like place themselves.
    return type == Qt::Window || type == Qt::Dialog || type == Qt::Tool || type == Qt::Sheet;
}

// How long after a window shows its frame may still change: the window system frames it
// only once it is on the screen, and the frame can push its title bar off.
constexpr qint64 kSettleMs = 1500;
const char kFitUntil[] = "pelmoraFitUntil";

QElapsedTimer &clock()
{
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer;
}

class ShowWatch : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if ((type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize) && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            if (type == QEvent::Show && isPlaced(*w)) {
                w->setProperty(kFitUntil, clock().elapsed() + kSettleMs);
                ScreenFit::keepOnScreen(*w);
            } else if (type != QEvent::Show && w->isWindow() && w->isVisible()) {
                // Once framed, a window placed by a guess at its frame is checked again.
                const QVariant until = w->property(kFitUntil);
                if (until.isValid() && clock().elapsed() < until.toLongLong() && isPlaced(*w))
                    ScreenFit::keepOnScreen(*w);
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

QRect ScreenFit::fitted(const QRect &frame, const QRect &area)
{
    if (!area.isValid())
        return frame;
    const QSize size = frame.size().boundedTo(area.size());
    const int x = qBound(area.left(), frame.left(), area.left() + area.width() - size.width());
    const int y = qBound(area.top(), frame.top(), area.top() + area.height() - size.height());
    return QRect(QPoint(x, y), size);
}

QRect ScreenFit::availableArea(const QWidget &w)
{
    const QWidget *main = mainWindow();
    const QScreen *screen = nullptr;
    if (main && main != &w && main->isVisible())
        screen = main->screen();
    else
        // The main window itself: the screen its place lies on (a stored place may be on
        // another monitor), else the one it is given.
        screen = QGuiApplication::screenAt(QRect(w.pos(), w.size()).center());
    if (!screen)
        screen = w.screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QRect ScreenFit::expectedFrame(const QWidget &window)
{
    // pos() is where the frame's corner goes, even while a move() waits for the window to
    // show; the frame, before the window system has made one, will be as thick as the
    // main window's.
    const QMargins own = frameMargins(window);
    if (!own.isNull())
        return QRect(window.pos(), window.frameGeometry().size());
    QMargins m;
    if (const QWidget *main = mainWindow(); main && main != &window && main->isVisible())
        m = frameMargins(*main);
    return QRect(window.pos(), window.size().grownBy(m));
}

void ScreenFit::keepOnScreen(QWidget &window)
{
    const QRect area = availableArea(window);
    const QRect frame = expectedFrame(window);
    QRect fit = fitted(frame, area);
    if (fit == frame)
        return;
    if (fit.size() != frame.size()) {
        const QSize border = frame.size() - window.size();
        window.resize(fit.size() - border);
        // A window that cannot be made that small still starts at the area's corner.
        fit = fitted(QRect(fit.topLeft(), window.size() + border), area);
    }
    window.move(fit.topLeft());
}

void ScreenFit::watchApplication(const QWidget &mainWindow)
{
    mainWindowSlot() = &mainWindow;
    static ShowWatch *watch = nullptr;
    if (watch || !qApp)
        return;
    watch = new ShowWatch(qApp);
    qApp->installEventFilter(watch);
}
