#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

// The program's one record of the transfers running now, whoever runs them: a call that
// lets window events through while it waits (the one-file commands), or an engine's
// workers on their own threads. The close asks running() and cancelAll(); work that must
// not run in the middle of a call (a later copy's hand-over, a timer that opens a page)
// goes through whenIdle(). Built once by the program (a test builds its own) and handed
// to the windows through the services; everything happens on the thread it lives on.
class TransferActivity : public QObject
{
public:
    // How a transfer waits.
    enum class Kind {
        // Inside the caller's call, letting events through: whenIdle() work waits for it.
        InCall,
        // On another thread: nothing runs in the middle of it, so whenIdle() work need not wait.
        Background,
    };

    // One running transfer, counted while it lives. cancel (may be empty) is called by
    // cancelAll(); one that starts after cancelAll() starts cancelled.
    class Scope
    {
    public:
        Scope(TransferActivity &activity, Kind kind, std::function<void()> cancel = {});
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;
        bool cancelled() const { return m_cancelled; }

    private:
        friend class TransferActivity;
        TransferActivity &m_activity;
        Kind m_kind;
        std::function<void()> m_cancel;
        bool m_cancelled = false;
    };

    TransferActivity() = default;

    // Transfers running now, of either kind.
    int running() const { return int(m_scopes.size()); }
    // A call that lets events through runs now.
    bool inCall() const { return m_inCall > 0; }

    // Stops every running transfer and every one started until resumeAll(): the program
    // is closing.
    void cancelAll();
    // Transfers may run again (the close went ahead or was called off).
    void resumeAll() { m_stopping = false; }
    bool stopping() const { return m_stopping; }

    // Runs work now when no call is in progress, else once the last one has ended (from the
    // event loop, not inside the call's own unwinding). Dropped when context is gone by then.
    void whenIdle(QObject *context, std::function<void()> work);

    // Milliseconds before a call's progress panel appears (500 by default).
    int panelDelay() const { return m_panelDelay; }
    void setPanelDelay(int ms) { m_panelDelay = qMax(0, ms); }

private:
    struct Waiting
    {
        QPointer<QObject> context;
        std::function<void()> work;
    };
    void runWaiting();

    QList<Scope *> m_scopes;
    int m_inCall = 0;
    bool m_stopping = false;
    QList<Waiting> m_waiting;
    int m_panelDelay = 500;
};
