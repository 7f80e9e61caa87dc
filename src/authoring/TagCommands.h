#pragma once

#include "core/authoring/TagCatalogue.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <memory>

class Workspace;
class PageWindow;
class ColorChartDialog;
class QAction;
class QMenu;
class QMimeData;

// The Tags and Scripts menus, image drops and the colour chart. Every insertion
// replaces the active page's selection (or goes in at the caret) and leaves the caret
// after the text; the page notices it as it notices typing.
class TagCommands : public QObject
{
    Q_OBJECT

public:
    // Fills the Tags and Scripts menus it is given.
    TagCommands(Workspace &workspace, QMenu &tagsMenu, QMenu &scriptsMenu, QObject *parent);

    // Shows the Tags menu as a pop-up at the given screen position.
    void popupTags(const QPoint &globalPos);
    // Opens the colour chart, or brings the open one forward.
    void showColors();
    // Files dropped on a page become image tags; anything else is refused.
    void handleDrop(PageWindow &page, const QMimeData *data);
    // One dropped file: its image tag with the real size, through the clipboard.
    void insertImageTag(PageWindow &page, const QString &path);

    // The items of a Tags array, by index (separators included).
    QList<QAction *> tagItems(TagCatalogue::TagList list) const { return m_lists.value(list); }
    QAction *imageAction = nullptr;
    QAction *anchorAction = nullptr;
    QAction *definitionListAction = nullptr;
    QAction *dateAction = nullptr;
    QList<QAction *> scriptTagActions;
    QList<QAction *> dropMenuActions;

    // Click handlers; an index outside the array does nothing.
    void tagListClicked(TagCatalogue::TagList list, int index);
    void scriptTagsClicked(int index);
    void scriptDropsClicked(int index);

    // The open colour chart, or nullptr.
    ColorChartDialog *colorChart() const;

private:
    void buildTagsMenu();
    void buildScriptsMenu();
    QMenu *addListMenu(const QString &caption, const char *menuName, TagCatalogue::TagList list);
    QAction *addSingle(const QString &caption, const char *name, void (TagCommands::*handler)());
    void insertText(const QString &text);
    void askFontSize();
    void insertImage() { insertText(TagCatalogue::imageTag()); }
    void insertAnchor() { insertText(TagCatalogue::anchorTag()); }
    void insertDefinitionList() { insertText(TagCatalogue::definitionListTag()); }
    void insertDate();

    Workspace &m_workspace;
    QMenu &m_tagsMenu;
    QMenu &m_scriptsMenu;
    QMap<TagCatalogue::TagList, QList<QAction *>> m_lists;
    QPointer<ColorChartDialog> m_colors;
};
