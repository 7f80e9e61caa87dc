#pragma once

#include "core/files/RecoveryStore.h"

#include <QObject>

class PageWindow;
class Workspace;

// Keeps a recovery copy of every modified page a moment after typing stops, drops it when
// the page is saved or closed, and at start-up brings back the pages a program that ended
// without closing them (a crash, a kill, a power cut) left behind.
class PageRecovery : public QObject
{
    Q_OBJECT

public:
    // Watches every page the workspace adds from now on.
    PageRecovery(Workspace &workspace, QObject *parent, const QString &folder = RecoveryStore::defaultFolder());

    // How long after the last change a copy is written.
    static constexpr int kDelayMs = 2000;

    void watch(PageWindow *page);
    // Reopens every page left behind, modified and with its path; tells the user which.
    // Returns how many came back.
    int restoreLeftPages();

    RecoveryStore &store() { return m_store; }
    // Writes the copies of all modified pages now (tests, and the moment before a restart).
    void saveAllNow();

    // What the status line says while copies cannot be written.
    static QString unprotectedText(const QString &reason);

private:
    void saveNow(PageWindow *page);
    // A round of copies ended: "" when all were written.
    void copiesWritten(const QString &error);

    Workspace &m_workspace;
    RecoveryStore m_store;
    // The user has been told that the pages are not protected; told again only after a
    // copy has been written since.
    bool m_toldUnprotected = false;
};
