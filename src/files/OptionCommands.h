#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QAction;
class Workspace;

// The Options menu: default file types, tab length, word wrap and fonts.
class OptionCommands : public QObject
{
    Q_OBJECT

public:
    OptionCommands(Workspace &workspace, QObject *parent);

    // ".htm", ".txt", ".asp", "All Files" of the Default File Open and Save menus.
    QList<QAction *> defaultOpenActions() const { return m_defaultOpen; }
    QList<QAction *> defaultSaveActions() const { return m_defaultSave; }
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

private:
    Workspace &m_workspace;
    QList<QAction *> m_defaultOpen, m_defaultSave, m_tabLengths;
    QAction *m_wordWrap = nullptr;
};
