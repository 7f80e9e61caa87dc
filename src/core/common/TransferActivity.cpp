/*
 * Tracks running transfers through Scope objects, which register when built and leave when
 * destroyed. cancelAll() cancels those listed, and a scope made afterwards starts out cancelled.
 * whenIdle() holds work back while InCall scopes exist; the last of them to go schedules
 * runWaiting().
 */
#include "core/common/TransferActivity.h"

#include <QTimer>

TransferActivity::Scope::Scope(TransferActivity &activity, Kind kind, std::function<void()> cancel)
    : m_activity(activity)
    , m_kind(kind)
    , m_cancel(std::move(cancel))
    , m_cancelled(activity.m_stopping)
{
    activity.m_scopes.append(this);
    if (kind == Kind::InCall)
        ++activity.m_inCall;
}

TransferActivity::Scope::~Scope()
{
    m_activity.m_scopes.removeOne(this);
    if (m_kind == Kind::InCall && --m_activity.m_inCall == 0 && !m_activity.m_waiting.isEmpty()) {
        TransferActivity *activity = &m_activity;
        // Runs from the event loop rather than inside this destructor, and not at all if the
        // activity is gone by then.
        QTimer::singleShot(0, activity, [activity] { activity->runWaiting(); });
    }
}

void TransferActivity::cancelAll()
{
    m_stopping = true;
    // A canceller may end its transfer at once, and its scope with it.
    const QList<Scope *> scopes = m_scopes;
    for (Scope *s : scopes) {
        if (!m_scopes.contains(s))
            continue;
        s->m_cancelled = true;
        if (s->m_cancel)
            s->m_cancel();
    }
}

void TransferActivity::whenIdle(QObject *context, std::function<void()> work)
{
    // New work also queues behind work already waiting, which keeps the order of the calls.
    if (m_inCall == 0 && m_waiting.isEmpty()) {
        work();
        return;
    }
    m_waiting.append({context, std::move(work)});
}

void TransferActivity::runWaiting()
{
    // Work may start another call: what is left waits for that one too.
    while (m_inCall == 0 && !m_waiting.isEmpty()) {
        // Taken off the list before it runs, so a nested call cannot start it twice.
        const Waiting next = m_waiting.takeFirst();
        if (next.context)
            next.work();
    }
}
