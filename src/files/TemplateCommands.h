#pragma once

#include "core/files/Templates.h"

#include <QList>
#include <QObject>
#include <QString>

class EditorSettings;
class QAction;
class Workspace;
class PageWindow;

// The Templates submenu: the list rebuilt from the stored slots, opening a template
// as a new page, and the Add and Organize dialogs.
class TemplateCommands : public QObject
{
    Q_OBJECT

public:
    TemplateCommands(Workspace &workspace, QObject *parent);

    // The Templates menu: Add, Organize, a separator and the template entries.
    QList<QAction *> menuActions() const;
    // Where the template slots are stored.
    const EditorSettings &settings() const;

    // Compacts the stored slots and rebuilds the submenu from them.
    void loadTemplateList();

    // A new untitled page holding the template of slot; nullptr when it could not be opened.
    PageWindow *openTemplate(int slot);

    // The modal dialogs of the submenu.
    void showAdd();
    void showOrganize();

    // What Enter in the Add dialog does. False keeps the dialog open (a refusal or a failed
    // write, each already reported); page is the page to store.
    bool addTemplate(const QString &fileName, const QString &id, PageWindow *page);
    // What Enter in the Organize dialog does for list position slot; false keeps the dialog open.
    bool renameTemplate(int slot, const QString &newId);
    bool deleteTemplate(int slot);

private:
    void showEntries(const TemplateSlots &list);

    Workspace &m_workspace;
    QAction *m_add = nullptr;
    QAction *m_organize = nullptr;
    QAction *m_separator = nullptr;
    QList<QAction *> m_entries;
};
