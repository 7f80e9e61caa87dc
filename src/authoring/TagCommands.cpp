/*
 * Fills the Tags and Scripts menus and puts the chosen snippet, date or image tag into a page.
 * Menu items carry a list and an index; the click handlers turn these into text from TagCatalogue
 * or ScriptSnippets and pass it to insertText, which works on the active page. Dropped files take
 * another path: handleDrop collects the local ones and insertImageTag writes a tag for each into
 * the page that received the drop. The positions in the menus are the keys into the catalogues, so
 * the order of items matters throughout.
 */
#include "authoring/TagCommands.h"

#include "core/common/Helpers.h"
#include "core/common/Prompter.h"
#include "shell/PageEditor.h"
#include "shell/PageWindow.h"
#include "shell/Actions.h"
#include "shell/Workspace.h"
#include "core/common/Clock.h"
#include "core/authoring/ImageInfo.h"
#include "authoring/ColorChartDialog.h"
#include "core/authoring/ScriptSnippets.h"
#include "core/authoring/TypingHelp.h"

#include <QCoreApplication>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

#include <exception>

using TagCatalogue::TagList;

namespace {

QString imageNoteTitle()
{
    return QCoreApplication::translate("TagCommands", "Pelmora...OLE Note.");
}

// Menus read "&" as a mnemonic marker; captions show it as typed.
QString menuCaption(QString caption)
{
    // A caption "Q&A" goes in as "Q&&A" and is displayed as "Q&A"; left alone, it would lose the
    // sign and underline the A.
    return caption.replace(QLatin1Char('&'), QLatin1String("&&"));
}

QAction *namedAction(QMenu *menu, const QString &caption, const QString &name)
{
    QAction *a = menu->addAction(menuCaption(caption));
    a->setObjectName(name);
    // Holds the caption without the doubled signs, as the user sees it.
    a->setProperty("accessibleName", caption);
    return a;
}

QMenu *namedSubMenu(QMenu *parent, const QString &caption, const char *name)
{
    QMenu *m = parent->addMenu(menuCaption(caption));
    // The menu and its action share one name, so a lookup by name has to state which type it
    // wants.
    m->setObjectName(QString::fromLatin1(name));
    m->menuAction()->setObjectName(QString::fromLatin1(name));
    m->menuAction()->setProperty("accessibleName", caption);
    return m;
}

QAction *namedSeparator(QMenu *menu, const QString &name)
{
    QAction *a = menu->addSeparator();
    a->setObjectName(name);
    return a;
}

} // namespace

TagCommands::TagCommands(Workspace &workspace, QMenu &tagsMenu, QMenu &scriptsMenu, QObject *parent)
    : QObject(parent)
    , m_workspace(workspace)
    , m_tagsMenu(tagsMenu)
    , m_scriptsMenu(scriptsMenu)
{
    // Both menus are held by reference and have to outlive this object.
    buildTagsMenu();
    buildScriptsMenu();
    connect(Actions::create(this, QStringLiteral("toolColor"), tr("Color")), &QAction::triggered, this,
            &TagCommands::showColors);
    connect(&m_workspace, &Workspace::tagsMenuRequested, this, &TagCommands::popupTags);
    connect(&m_workspace, &Workspace::colorChartRequested, this, &TagCommands::showColors);
    // The page is dereferenced without a check, so the signal must be sent with a real page.
    connect(&m_workspace, &Workspace::dropReceived, this,
            [this](PageWindow *page, const QMimeData *data) { handleDrop(*page, data); });
}

QMenu *TagCommands::addListMenu(const QString &caption, const char *menuName, TagList list)
{
    QMenu *menu = namedSubMenu(&m_tagsMenu, caption, menuName);
    const QString arrayName = TagCatalogue::listName(list);
    const QList<TagCatalogue::TagItem> items = TagCatalogue::items(list);
    QList<QAction *> actions;
    // Separators use up an index as well, which keeps the names, the stored actions and the
    // catalogue in step. With the items A, a separator and B, choosing B reports index 2 and its
    // name ends in _2.
    for (int i = 0; i < items.size(); ++i) {
        const QString name = arrayName + QLatin1Char('_') + QString::number(i);
        if (items.at(i).caption.isEmpty()) {
            actions.append(namedSeparator(menu, name));
            continue;
        }
        QAction *a = namedAction(menu, items.at(i).caption, name);
        // The list and index are captured by value because the loop variable is gone by the time
        // the item is clicked.
        connect(a, &QAction::triggered, this, [this, list, i] { tagListClicked(list, i); });
        actions.append(a);
    }
    m_lists.insert(list, actions);
    return menu;
}

QAction *TagCommands::addSingle(const QString &caption, const char *name, void (TagCommands::*handler)())
{
    QAction *a = namedAction(&m_tagsMenu, caption, QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, handler);
    return a;
}

void TagCommands::buildTagsMenu()
{
    QMenu *tags = &m_tagsMenu;
    int sep = 0;
    // The counter goes up before use, so the names run from mnuTagsSep1 to mnuTagsSep7 in menu
    // order. Another call in the middle would rename those after it.
    auto separator = [&] { namedSeparator(tags, QStringLiteral("mnuTagsSep%1").arg(++sep)); };

    addListMenu(tr("Basic"), "mnuTagsBasic", TagList::Basic);
    addListMenu(tr("Body Includes"), "mnuTagsBody", TagList::BodyInc);
    addListMenu(tr("Text Modifiers"), "mnuTagsMod", TagList::Mod);
    addListMenu(tr("Font Tags"), "mnuTagsFont", TagList::Font);
    separator();
    imageAction = addSingle(tr("Image"), "mnuTagsImg", &TagCommands::insertImage);
    anchorAction = addSingle(tr("Anchor"), "mnuTagsHref", &TagCommands::insertAnchor);
    addListMenu(tr("Rule"), "mnuTagsRule", TagList::Rule);
    addListMenu(tr("Alignment"), "mnuTagsAlign", TagList::Align);
    separator();
    // Object names are compared by exact case, so lookups need the lower-case t in this one and in
    // mnutagsDLs.
    addListMenu(tr("Table"), "mnutagsTable", TagList::Table);
    separator();
    addListMenu(tr("FrameSet"), "mnuTagsFSet", TagList::FSet);
    addListMenu(tr("Frame"), "mnuTagsFrame", TagList::Frame);
    separator();
    addListMenu(tr("Form"), "mnuTagsForm", TagList::Form);
    addListMenu(tr("Input"), "mnuTagsInput", TagList::Input);
    separator();
    addListMenu(tr("List"), "mnuTagsLs", TagList::Ls);
    addListMenu(tr("Ordered List"), "mnuTagsOl", TagList::Ol);
    definitionListAction = addSingle(tr("Definition List"), "mnutagsDLs", &TagCommands::insertDefinitionList);
    separator();
    addListMenu(tr("Special Characters"), "mnuTagsSpecial", TagList::SpecialChar);
    separator();
    dateAction = addSingle(tr("Date"), "mnuTagsDate", &TagCommands::insertDate);
    // Named apart from the counter, so the numbered separators keep their names.
    namedSeparator(tags, QStringLiteral("mnuTagsSepHtml5"));
    addListMenu(tr("HTML5"), "mnuTagsHtml5", TagList::Html5);
}

void TagCommands::buildScriptsMenu()
{
    QMenu *scriptTags = namedSubMenu(&m_scriptsMenu, QStringLiteral("Script Tags"), "mnuScriptsTags");
    const QStringList tagCaptions = {tr("JavaScript"), tr("VB Script"), tr("Style"),
                                     tr("Applet"), tr("Object"), tr("Embed")};
    // The position is what scriptTagText receives, from 0 for JavaScript to 5 for Embed.
    // Reordering the captions alone would make items insert the wrong snippet.
    for (int i = 0; i < tagCaptions.size(); ++i) {
        QAction *a = namedAction(scriptTags, tagCaptions.at(i), QStringLiteral("mnuScriptTags_%1").arg(i));
        connect(a, &QAction::triggered, this, [this, i] { scriptTagsClicked(i); });
        scriptTagActions.append(a);
    }
    QMenu *drops = namedSubMenu(&m_scriptsMenu, tr("Drop Menus"), "mnuScriptsDrops");
    const QStringList dropCaptions = {tr("w/Redirect"), tr("above w/ GO button"),
                                      tr("w/ New Window Option"), tr("Dynamic Duel-Combo")};
    // Here too the position selects the script: it is turned into a kind by dropMenuKind when the
    // item is clicked.
    for (int i = 0; i < dropCaptions.size(); ++i) {
        QAction *a = namedAction(drops, dropCaptions.at(i), QStringLiteral("mnuScriptDrops_%1").arg(i));
        connect(a, &QAction::triggered, this, [this, i] { scriptDropsClicked(i); });
        dropMenuActions.append(a);
    }
}

void TagCommands::insertText(const QString &text)
{
    // Without this check, an empty text would reach setSelText and wipe out the selection.
    if (text.isEmpty())
        return;
    PageWindow *page = m_workspace.activePage();
    if (!page)
        return;
    // A pair of tags goes around the selection (or around the caret) instead of replacing it.
    if (const auto pair = TypingHelp::splitTagPair(text))
        page->editor()->wrapSelection(pair->open, pair->close);
    else
        page->editor()->setSelText(text);
}

void TagCommands::tagListClicked(TagList list, int index)
{
    // This one entry needs a number from the user, so it opens a prompt instead of inserting
    // catalogue text.
    if (list == TagList::Font && index == TagCatalogue::fontSizeIndex) {
        askFontSize();
        return;
    }
    insertText(TagCatalogue::text(list, index));
}

void TagCommands::askFontSize()
{
    InputRequest request;
    request.title = tr("Font Size");
    request.prompt = tr("Type in  number below between 1 and 7.");
    // A prompt that returns no value is treated like an empty answer and ends without a message.
    const QString answer = m_workspace.prompter().input(request).value_or(QString());
    switch (TagCatalogue::judgeFontSize(answer)) {
    case TagCatalogue::FontSizeVerdict::Empty:
        return;
    case TagCatalogue::FontSizeVerdict::Accepted:
        insertText(TagCatalogue::fontSizeTag(answer));
        return;
    case TagCatalogue::FontSizeVerdict::OutOfRange:
        // The prompt does not come back by itself; the user has to choose the command again.
        m_workspace.prompter().message(tr("Size out of range..."),
                           tr("You will have to try again.\nRemember to enter a number between 1 and 7."),
                           MsgButtons::Ok, MsgIcon::Information);
        return;
    }
}

void TagCommands::insertDate()
{
    // The time comes from the workspace's clock service, not straight from the system, and the
    // default locale is passed along for the format.
    insertText(TagCatalogue::dateText(m_workspace.services().clock.now(), QLocale()));
}

void TagCommands::scriptTagsClicked(int index)
{
    insertText(ScriptSnippets::scriptTagText(index));
}

void TagCommands::scriptDropsClicked(int index)
{
    insertText(ScriptSnippets::dropMenuScript(ScriptSnippets::dropMenuKind(index)));
}

void TagCommands::popupTags(const QPoint &globalPos)
{
    m_tagsMenu.popup(globalPos);
}

void TagCommands::showColors()
{
    // A chart that already exists is brought to the front, so repeated requests do not pile up
    // windows.
    if (m_colors) {
        m_colors->raise();
        m_colors->activateWindow();
        return;
    }
    m_colors = new ColorChartDialog(m_workspace);
    m_colors->show();
    m_colors->activateWindow();
}

void TagCommands::handleDrop(PageWindow &page, const QMimeData *data)
{
    QStringList files;
    if (data && data->hasUrls()) {
        // Web addresses are skipped. A drop with one link and one local file handles the file; a
        // drop with links alone ends in the message below, as does one without data.
        for (const QUrl &url : data->urls())
            if (url.isLocalFile())
                files.append(url.toLocalFile());
    }
    if (files.isEmpty()) {
        m_workspace.prompter().message(programTitle(), tr("Unknown Object"));
        return;
    }
    // One file after another, each with its own messages; stop if the page goes meanwhile.
    QPointer<PageWindow> guard(&page);
    for (const QString &path : files) {
        if (!guard)
            return;
        insertImageTag(page, path);
    }
}

void TagCommands::insertImageTag(PageWindow &page, const QString &path)
{
    PageEditor *pad = page.editor();
    ImageInfo info;
    info.setFileName(path);
    const qint32 type = info.type();
    const quint32 height = info.height();
    const quint32 width = info.width();
    const QFileInfo file(path);
    const QString name = fileNameOf(path);

    // Bitmaps are recognized but refused, with a message that suggests other formats instead of
    // calling the type unknown.
    if (type == ImageInfo::Bitmap) {
        m_workspace.prompter().message(imageNoteTitle(), tr("File read as a BitMap. Try a GIF or a JPEG."));
        pad->setFocus();
        return;
    }
    // A JPEG or PNG whose size cannot be found gets no tag with a made-up size.
    const bool sized = type == ImageInfo::Gif || ((type == ImageInfo::Jpeg || type == ImageInfo::Png)
                                                     && width > 0 && height > 0);
    if (!sized) {
        m_workspace.prompter().message(imageNoteTitle(), tr("Unknown or unrecognized file type..."));
        pad->setFocus();
        return;
    }

    // The source is the folder images plus the bare file name, wherever the dropped file lay. A
    // file logo.gif from any folder, 120 by 60, gives images/logo.gif with width 120 and height
    // 60. The file itself is not copied here.
    const QString tag = QStringLiteral("<img src=\"images/") + name + QStringLiteral("\" width=\"")
        + QString::number(width) + QStringLiteral("\" height=\"") + QString::number(height)
        + QStringLiteral("\" border=\"0\">");
    // The tag goes in through the clipboard and stays there afterwards.
    QClipboard *clipboard = QApplication::clipboard();
    clipboard->setText(tag);
    // Reading the text back shows whether the clipboard took it. A mismatch brings up a message,
    // but the tag still goes into the page.
    QString fromClipboard = clipboard->text();
    if (fromClipboard != tag) {
        m_workspace.prompter().message(programTitle(), tr("File Processing Error"));
        // Never put something else into the page than the tag just built.
        fromClipboard = tag;
    }
    // The tag takes the place of the selection, whereas insertText wraps a pair of tags around it.
    pad->setSelText(fromClipboard);

    // By now the tag is in the page; a file that no longer exists changes only what the user is
    // told.
    if (file.exists())
        m_workspace.showStatus(name + tr("    ") + QString::number(file.size()) + tr(" bytes"));
    else
        m_workspace.prompter().message(programTitle(), tr("File Processing Error"));
    pad->setFocus();
}

ColorChartDialog *TagCommands::colorChart() const
{
    return m_colors;
}
