#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include "core/files/DisplayOptions.h"

class QAction;
class Workspace;

// The Options menu: default file types, tab length, word wrap, fonts and the page's display aids.
class OptionCommands : public QObject
{
    Q_OBJECT

public:
    OptionCommands(Workspace &workspace, QObject *parent);

    // ".htm", ".txt", ".asp", "All Files" of the Default File Open and Save menus.
    QList<QAction *> defaultOpenActions() const { return m_defaultOpen; }
    QList<QAction *> defaultSaveActions() const { return m_defaultSave; }
    // The display aids' check items, in DisplayAid order.
    QList<QAction *> displayActions() const { return m_display; }
    // "3" to "8" of the Tab Length menu.
    QList<QAction *> tabLengthActions() const { return m_tabLengths; }

    // The stored value of type entry i (0 to 3): ".htm", ".txt", ".asp", "" for all files.
    static QString fileTypeValue(int entry);
    // The Tab text of tab entry i (0 to 5): i + 3 blanks.
    static QString tabText(int entry);

    void setDefaultOpen(int entry);
    void setDefaultSave(int entry);
    void setTabLength(int entry);
    void toggleWordWrap();
    void showFonts();
    // Stores the aid's state and shows every page with it.
    void setDisplayAid(DisplayAid aid, bool on);

private:
    Workspace &m_workspace;
    QList<QAction *> m_defaultOpen, m_defaultSave, m_tabLengths, m_display;
    QAction *m_wordWrap = nullptr;
};
