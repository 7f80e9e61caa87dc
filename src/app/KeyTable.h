#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>

class MainWindow;
class QAction;
class Workspace;

// The program's keys and the desktop's usual ones side by side. Each command keeps its own
// key first (that is the one its menu shows) and also answers the desktop key where that
// key is free. "Desktop Keys" gives the colliding keys to the desktop's meaning instead.
class KeyTable : public QObject
{
    Q_OBJECT

public:
    struct Binding {
        const char *name;
        QList<QKeySequence> keys;
        // With Desktop Keys on.
        QList<QKeySequence> desktopKeys;
    };
    static const QList<Binding> &bindings();

    KeyTable(MainWindow &main, Workspace &workspace);

    // The checkable Options item, its state read from the option store.
    QAction *desktopKeysAction() const { return m_desktopKeys; }
    bool desktopKeys() const;
    void setDesktopKeys(bool on);

private:
    void apply(bool desktop);

    MainWindow &m_main;
    Workspace &m_workspace;
    QAction *m_desktopKeys = nullptr;
};
