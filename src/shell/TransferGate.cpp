/*
 * Holds work back while any Scope lives: whenIdle queues it, and the end of the last Scope
 * schedules the queue to run from the event loop.
 */
#include "shell/TransferGate.h"

#include <QList>
#include <QPointer>
#include <QTimer>

namespace TransferGate {
namespace {

int g_running = 0;

struct Waiting
{
    QPointer<QObject> context;
    std::function<void()> work;
};

QList<Waiting> &waiting()
{
    static QList<Waiting> list;
    return list;
}

void runWaiting()
{
    // Work may start another transfer: what is left waits for that one too.
    while (g_running == 0 && !waiting().isEmpty()) {
        // Taken off the list first, because the work may itself add to the list.
        const Waiting next = waiting().takeFirst();
        if (next.context)
            next.work();
    }
}

} // namespace

Scope::Scope()
{
    ++g_running;
}

Scope::~Scope()
{
    if (--g_running == 0 && !waiting().isEmpty())
        QTimer::singleShot(0, [] { runWaiting(); });
}

bool transferRunning()
{
    return g_running > 0;
}

void whenIdle(QObject *context, std::function<void()> work)
{
    // A queue not yet emptied also makes new work wait, so it cannot overtake older work.
    if (g_running == 0 && waiting().isEmpty()) {
        work();
        return;
    }
    waiting().append({context, std::move(work)});
}

} // namespace TransferGate
