#include "authoring/TagCommands.h"

#include "core/common/Helpers.h"
#include "core/common/Prompter.h"
#include "shell/PageEditor.h"
#include "shell/PageWindow.h"
#include "shell/MainWindow.h"
#include "core/common/Clock.h"
#include "core/authoring/ImageInfo.h"
#include "authoring/ColorChartDialog.h"
#include "core/authoring/ScriptSnippets.h"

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

const QString imageNoteTitle = QStringLiteral("Pelmora...OLE Note.");

// Menus read "&" as a mnemonic marker; captions show it as typed.
QString menuCaption(QString caption)
{
    return caption.replace(QLatin1Char('&'), QLatin1String("&&"));
}

QAction *namedAction(QMenu *menu, const QString &caption, const QString &name)
{
    QAction *a = menu->addAction(menuCaption(caption));
    a->setObjectName(name);
    a->setProperty("accessibleName", caption);
    return a;
}

QMenu *namedSubMenu(QMenu *parent, const QString &caption, const char *name)
{
    QMenu *m = parent->addMenu(menuCaption(caption));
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

TagCommands::TagCommands(MainWindow &main)
    : QObject(&main)
    , m_main(main)
    , m_clock(std::make_unique<SystemClock>())
{
    buildTagsMenu();
    buildScriptsMenu();
}

TagCommands::~TagCommands() = default;

void TagCommands::setClock(std::unique_ptr<Clock> clock)
{
    m_clock = clock ? std::move(clock) : std::make_unique<SystemClock>();
}

QMenu *TagCommands::addListMenu(const QString &caption, const char *menuName, TagList list)
{
    QMenu *menu = namedSubMenu(m_main.mnuTags, caption, menuName);
    const QString arrayName = TagCatalogue::listName(list);
    const QList<TagCatalogue::TagItem> items = TagCatalogue::items(list);
    QList<QAction *> actions;
    for (int i = 0; i < items.size(); ++i) {
        const QString name = arrayName + QLatin1Char('_') + QString::number(i);
        if (items.at(i).caption.isEmpty()) {
            actions.append(namedSeparator(menu, name));
            continue;
        }
        QAction *a = namedAction(menu, items.at(i).caption, name);
        connect(a, &QAction::triggered, this, [this, list, i] { tagListClicked(list, i); });
        actions.append(a);
    }
    m_lists.insert(list, actions);
    return menu;
}

QAction *TagCommands::addSingle(const QString &caption, const char *name, void (TagCommands::*handler)())
{
    QAction *a = namedAction(m_main.mnuTags, caption, QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, handler);
    return a;
}

void TagCommands::buildTagsMenu()
{
    QMenu *tags = m_main.mnuTags;
    int sep = 0;
    auto separator = [&] { namedSeparator(tags, QStringLiteral("mnuTagsSep%1").arg(++sep)); };

    addListMenu(QStringLiteral("Basic"), "mnuTagsBasic", TagList::Basic);
    addListMenu(QStringLiteral("Body Includes"), "mnuTagsBody", TagList::BodyInc);
    addListMenu(QStringLiteral("Text Modifiers"), "mnuTagsMod", TagList::Mod);
    addListMenu(QStringLiteral("Font Tags"), "mnuTagsFont", TagList::Font);
    separator();
    mnuTagsImg = addSingle(QStringLiteral("Image"), "mnuTagsImg", &TagCommands::insertImage);
    mnuTagsHref = addSingle(QStringLiteral("Anchor"), "mnuTagsHref", &TagCommands::insertAnchor);
    addListMenu(QStringLiteral("Rule"), "mnuTagsRule", TagList::Rule);
    addListMenu(QStringLiteral("Alignment"), "mnuTagsAlign", TagList::Align);
    separator();
    addListMenu(QStringLiteral("Table"), "mnutagsTable", TagList::Table);
    separator();
    addListMenu(QStringLiteral("FrameSet"), "mnuTagsFSet", TagList::FSet);
    addListMenu(QStringLiteral("Frame"), "mnuTagsFrame", TagList::Frame);
    separator();
    addListMenu(QStringLiteral("Form"), "mnuTagsForm", TagList::Form);
    addListMenu(QStringLiteral("Input"), "mnuTagsInput", TagList::Input);
    separator();
    addListMenu(QStringLiteral("List"), "mnuTagsLs", TagList::Ls);
    addListMenu(QStringLiteral("Ordered List"), "mnuTagsOl", TagList::Ol);
    mnutagsDLs = addSingle(QStringLiteral("Definition List"), "mnutagsDLs", &TagCommands::insertDefinitionList);
    separator();
    addListMenu(QStringLiteral("Special Characters"), "mnuTagsSpecial", TagList::SpecialChar);
    separator();
    mnuTagsDate = addSingle(QStringLiteral("Date"), "mnuTagsDate", &TagCommands::insertDate);
}

void TagCommands::buildScriptsMenu()
{
    QMenu *scriptTags = namedSubMenu(m_main.mnuScripts, QStringLiteral("Script Tags"), "mnuScriptsTags");
    const QStringList tagCaptions = {QStringLiteral("JavaScript"), QStringLiteral("VB Script"), QStringLiteral("Style"),
                                     QStringLiteral("Applet"), QStringLiteral("Object"), QStringLiteral("Embed")};
    for (int i = 0; i < tagCaptions.size(); ++i) {
        QAction *a = namedAction(scriptTags, tagCaptions.at(i), QStringLiteral("mnuScriptTags_%1").arg(i));
        connect(a, &QAction::triggered, this, [this, i] { scriptTagsClicked(i); });
        mnuScriptTags.append(a);
    }
    QMenu *drops = namedSubMenu(m_main.mnuScripts, QStringLiteral("Drop Menus"), "mnuScriptsDrops");
    const QStringList dropCaptions = {QStringLiteral("w/Redirect"), QStringLiteral("above w/ GO button"),
                                      QStringLiteral("w/ New Window Option"), QStringLiteral("Dynamic Duel-Combo")};
    for (int i = 0; i < dropCaptions.size(); ++i) {
        QAction *a = namedAction(drops, dropCaptions.at(i), QStringLiteral("mnuScriptDrops_%1").arg(i));
        connect(a, &QAction::triggered, this, [this, i] { scriptDropsClicked(i); });
        mnuScriptDrops.append(a);
    }
}

void TagCommands::insertText(const QString &text)
{
    if (text.isEmpty())
        return;
    if (PageWindow *page = m_main.activePage())
        page->editor()->setSelText(text);
}

void TagCommands::tagListClicked(TagList list, int index)
{
    if (list == TagList::Font && index == TagCatalogue::fontSizeIndex) {
        askFontSize();
        return;
    }
    insertText(TagCatalogue::text(list, index));
}

void TagCommands::askFontSize()
{
    InputRequest request;
    request.title = QStringLiteral("Font Size");
    request.prompt = QStringLiteral("Type in  number below between 1 and 7.");
    const QString answer = prompter().input(request).value_or(QString());
    switch (TagCatalogue::judgeFontSize(answer)) {
    case TagCatalogue::FontSizeVerdict::Empty:
        return;
    case TagCatalogue::FontSizeVerdict::Accepted:
        insertText(TagCatalogue::fontSizeTag(answer));
        return;
    case TagCatalogue::FontSizeVerdict::OutOfRange:
        prompter().message(QStringLiteral("Size out of range..."),
                           QStringLiteral("You will have to try again.\nRemember to enter a number between 1 and 7."),
                           MsgButtons::Ok, MsgIcon::Information);
        return;
    }
}

void TagCommands::insertDate()
{
    insertText(TagCatalogue::dateText(m_clock->now(), QLocale()));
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
    m_main.mnuTags->popup(globalPos);
}

void TagCommands::showColors()
{
    if (m_colors) {
        m_colors->raise();
        m_colors->activateWindow();
        return;
    }
    m_colors = new ColorChartDialog(m_main);
    m_colors->show();
    m_colors->activateWindow();
}

void TagCommands::handleDrop(PageWindow &page, const QMimeData *data)
{
    QStringList files;
    if (data && data->hasUrls()) {
        for (const QUrl &url : data->urls())
            if (url.isLocalFile())
                files.append(url.toLocalFile());
    }
    if (files.isEmpty()) {
        prompter().message(QStringLiteral("Pelmora"), QStringLiteral("Unknown Object"));
        return;
    }
    // One file after another, each with its own messages; stop if the page goes meanwhile.
    QPointer<PageWindow> guard(&page);
    for (const QString &path : files) {
        if (!guard)
            return;
        try {
            insertImageTag(page, path);
        } catch (const std::exception &) {
            // A failure with one file ends that file only; the next still gets its tag.
            prompter().message(QStringLiteral("Pelmora"), QStringLiteral("File Processing Error"));
        }
    }
}

void TagCommands::insertImageTag(PageWindow &page, const QString &path)
{
    PageEditor *pad = page.editor();
    ImageInfo info;
    info.setFileName(path);
    const qint32 type = info.type();
    const float height = info.height();
    const float width = info.width();
    const QFileInfo file(path);
    const QString name = fileNameOf(path);

    if (type == ImageInfo::Bitmap) {
        prompter().message(imageNoteTitle, QStringLiteral("File read as a BitMap. Try a GIF or a JPEG."));
        pad->setFocus();
        return;
    }
    // A JPEG or PNG whose size cannot be found gets no tag with a made-up size.
    const bool sized = type == ImageInfo::Gif || ((type == ImageInfo::Jpeg || type == ImageInfo::Png)
                                                     && width > 0 && height > 0);
    if (!sized) {
        prompter().message(imageNoteTitle, QStringLiteral("Unknown or unrecognized file type..."));
        pad->setFocus();
        return;
    }

    const QString tag = QStringLiteral("<img src=\"images/") + name + QStringLiteral("\" width=\"")
        + QString::number(qint64(width)) + QStringLiteral("\" height=\"") + QString::number(qint64(height))
        + QStringLiteral("\" border=\"0\">");
    // The tag goes in through the clipboard and stays there afterwards.
    QClipboard *clipboard = QApplication::clipboard();
    clipboard->setText(tag);
    QString fromClipboard = clipboard->text();
    if (fromClipboard != tag) {
        prompter().message(QStringLiteral("Pelmora"), QStringLiteral("File Processing Error"));
        // Never put something else into the page than the tag just built.
        fromClipboard = tag;
    }
    pad->setSelText(fromClipboard);

    if (file.exists())
        m_main.statusLabel->setText(name + QStringLiteral("    ") + QString::number(file.size()) + QStringLiteral(" bytes"));
    else
        prompter().message(QStringLiteral("Pelmora"), QStringLiteral("File Processing Error"));
    pad->setFocus();
}

ColorChartDialog *TagCommands::colorChart() const
{
    return m_colors;
}
