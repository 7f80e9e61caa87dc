#pragma once

#include <QObject>
#include <functional>

// A transfer lets window events through (repaints, its Cancel) while it runs; work that
// could open a page or show a message (a later copy's hand-over, a timer) would then run
// in the middle of it. Such work goes through whenIdle and waits for the transfer's end.
namespace TransferGate {

// A transfer runs while one lives.
class Scope
{
public:
    Scope();
    ~Scope();
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;
};

bool transferRunning();

// Runs work now when no transfer runs, else once the last one has ended (from the event
// loop, not inside the transfer's own unwinding). Dropped when context is gone by then.
void whenIdle(QObject *context, std::function<void()> work);

} // namespace TransferGate
