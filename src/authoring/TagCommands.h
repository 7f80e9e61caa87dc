#pragma once

#include "core/authoring/TagCatalogue.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <memory>

class MainWindow;
class PageWindow;
class ColorChartDialog;
class Clock;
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
    explicit TagCommands(MainWindow &main);
    ~TagCommands() override;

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
    QAction *mnuTagsImg = nullptr;
    QAction *mnuTagsHref = nullptr;
    QAction *mnutagsDLs = nullptr;
    QAction *mnuTagsDate = nullptr;
    QList<QAction *> mnuScriptTags;
    QList<QAction *> mnuScriptDrops;

    // Click handlers; an index outside the array does nothing.
    void tagListClicked(TagCatalogue::TagList list, int index);
    void scriptTagsClicked(int index);
    void scriptDropsClicked(int index);

    // Where the Date entry takes today from; the system clock unless a test sets another.
    void setClock(std::unique_ptr<Clock> clock);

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

    MainWindow &m_main;
    QMap<TagCatalogue::TagList, QList<QAction *>> m_lists;
    std::unique_ptr<Clock> m_clock;
    QPointer<ColorChartDialog> m_colors;
};
