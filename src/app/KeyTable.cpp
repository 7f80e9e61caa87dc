/*
 * Gives menu and tool commands their keyboard shortcuts from one table that holds two key lists
 * per command. A checkable action picks the list, and its state is kept in the settings as "1" or
 * "0". The constructor reads the stored choice and applies it; later toggles apply the other list
 * at once and then store it.
 */
#include "app/KeyTable.h"

#include "core/common/Logging.h"
#include "core/files/EditorSettings.h"
#include "shell/Actions.h"
#include "shell/MainWindow.h"
#include "shell/Workspace.h"

#include <QAction>

namespace {

const QString kSection = QStringLiteral("Keys");
const QString kDesktopKeys = QStringLiteral("desktop_keys");

// Takes a plain int so that a modifier and a key can be joined with | before the conversion.
QKeySequence key(int k)
{
    return QKeySequence(k);
}

} // namespace

// Within one column no key may appear twice, or Qt finds the shortcut ambiguous and triggers
// neither action. Across columns a key can move: F5 belongs to mnuFileExit in one and toolReset in
// the other.
const QList<KeyTable::Binding> &KeyTable::bindings()
{
    const int ctrl = Qt::CTRL, shift = Qt::SHIFT, alt = Qt::ALT;
    static const QList<Binding> table = {
        {"mnuFileNew", {key(Qt::Key_F2), key(ctrl | Qt::Key_N)}, {key(Qt::Key_F2), key(ctrl | Qt::Key_N)}},
        {"mnuFileOpen", {key(Qt::Key_F3), key(ctrl | Qt::Key_O)}, {key(Qt::Key_F3), key(ctrl | Qt::Key_O)}},
        {"mnuFileClose", {key(Qt::Key_F6)}, {key(Qt::Key_F6), key(ctrl | Qt::Key_W)}},
        {"mnuFileSave", {key(Qt::Key_F7), key(ctrl | Qt::Key_S)}, {key(Qt::Key_F7), key(ctrl | Qt::Key_S)}},
        {"mnuFileSaveAs", {key(Qt::Key_F8), key(ctrl | shift | Qt::Key_S)}, {key(Qt::Key_F8), key(ctrl | shift | Qt::Key_S)}},
        {"mnuFileExit", {key(Qt::Key_F5), key(ctrl | Qt::Key_Q)}, {key(ctrl | Qt::Key_Q)}},
        {"mnuEditRedo", {key(ctrl | Qt::Key_Y), key(ctrl | shift | Qt::Key_Z)}, {key(ctrl | Qt::Key_Y), key(ctrl | shift | Qt::Key_Z)}},
        {"toolFind", {key(ctrl | Qt::Key_F)}, {key(ctrl | Qt::Key_F)}},
        {"toolReplace", {key(ctrl | Qt::Key_H)}, {key(ctrl | Qt::Key_H)}},
        {"mnuEditFindFiles", {key(ctrl | shift | Qt::Key_F)}, {key(ctrl | shift | Qt::Key_F)}},
        {"mnuEditReplaceFiles", {key(ctrl | shift | Qt::Key_H)}, {key(ctrl | shift | Qt::Key_H)}},
        {"toolReset", {}, {key(Qt::Key_F5)}},
        {"mnuOptWW", {key(ctrl | Qt::Key_W)}, {key(alt | Qt::Key_Z)}},
        {"mnuHelpCont", {key(Qt::Key_F1)}, {key(Qt::Key_F1)}},
        // Ctrl+P prints; the editing engine binds nothing to Ctrl+Shift+P.
        {"mnuWindowLivePreview", {key(ctrl | shift | Qt::Key_P)}, {key(ctrl | shift | Qt::Key_P)}},
        {"mnuWindowSitePanel", {key(ctrl | shift | Qt::Key_E)}, {key(ctrl | shift | Qt::Key_E)}},
    };
    return table;
}

KeyTable::KeyTable(MainWindow &main, Workspace &workspace)
    : QObject(&main)
    , m_main(main)
    , m_workspace(workspace)
{
    m_desktopKeys = Actions::create(this, QStringLiteral("mnuOptDesktopKeys"), tr("Desktop Keys"));
    m_desktopKeys->setCheckable(true);
    // Set before the connect below, so restoring the stored choice doesn't write it back.
    m_desktopKeys->setChecked(desktopKeys());
    connect(m_desktopKeys, &QAction::toggled, this, &KeyTable::setDesktopKeys);
    // Commands that sit on the tool strip only answer their keys through the window.
    for (const Binding &b : bindings())
        m_main.addAction(m_main.action(QString::fromLatin1(b.name)));
    apply(m_desktopKeys->isChecked());
}

bool KeyTable::desktopKeys() const
{
    return m_workspace.settings().value(kSection, kDesktopKeys, QStringLiteral("0")) == QLatin1String("1");
}

void KeyTable::setDesktopKeys(bool on)
{
    if (m_desktopKeys->isChecked() != on) {
        // With the box off and on true, the nested call finds both equal, applies and stores;
        // returning here avoids doing that twice.
        m_desktopKeys->setChecked(on);   // comes back here through toggled
        return;
    }
    apply(on);
    // If storing fails, the new keys stay in force for this run.
    if (!m_workspace.settings().setValue(kSection, kDesktopKeys, on ? QStringLiteral("1") : QStringLiteral("0")))
        qCWarning(lcFiles) << "the Desktop Keys choice could not be stored";
}

void KeyTable::apply(bool desktop)
{
    // setShortcuts replaces the whole list, so an empty one leaves the command without keys.
    for (const Binding &b : bindings())
        m_main.action(QString::fromLatin1(b.name))->setShortcuts(desktop ? b.desktopKeys : b.keys);
}
