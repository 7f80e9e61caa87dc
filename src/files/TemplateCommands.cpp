/*
 * Keeps the Templates submenu in step with the slots in the settings and turns a slot into a new
 * page. The constructor creates one action per slot, and showEntries() later only relabels, shows
 * or hides them. The two dialogs call back into addTemplate(), renameTemplate() and
 * deleteTemplate(), which change the stored state first and then rebuild the menu. A page made
 * from a template gets a path in the temp folder instead of the template file's own.
 */
#include "core/common/Helpers.h"
#include "files/TemplateCommands.h"

#include "core/common/Prompter.h"
#include "shell/PageEditor.h"
#include "shell/PageWindow.h"
#include "shell/Actions.h"
#include "shell/PageFiles.h"
#include "shell/Workspace.h"
#include "core/files/EditorSettings.h"
#include "core/files/DocumentFile.h"
#include "core/files/LocalTreeOps.h"
#include "core/authoring/TagCatalogue.h"
#include "files/AddTemplateDialog.h"
#include "files/OrganizeTemplatesDialog.h"

#include <QCoreApplication>
#include <QAction>
#include <QFile>

namespace {

// A free function has no tr() of its own, so the context is named by hand to match the strings of
// the class.
QString noteTitle()
{
    return QCoreApplication::translate("TemplateCommands", "Pelmora Note:");
}

// An ID is shown as it is: "&" would otherwise mark a shortcut letter.
QString menuCaption(const QString &id)
{
    QString c = id;
    return c.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

TemplateCommands::TemplateCommands(Workspace &workspace, QObject *parent)
    : QObject(parent)
    , m_workspace(workspace)
{
    m_add = Actions::create(this, QStringLiteral("mnuOptsTempAdd"), tr("Add  Current Page"));
    m_organize = Actions::create(this, QStringLiteral("mnuOptsTempOrg"), tr("Organize Templates"));
    m_separator = Actions::separator(this, QStringLiteral("mnuOptsTempSep"));
    connect(m_add, &QAction::triggered, this, &TemplateCommands::showAdd);
    connect(m_organize, &QAction::triggered, this, &TemplateCommands::showOrganize);
    // Each action keeps its slot number for good, so entry i must always show slot i;
    // showEntries() relies on the same match.
    for (int i = 0; i < TEMPLATE_SLOTS; ++i) {
        m_entries.append(Actions::slot(this, QStringLiteral("mnuOptsTempList_%1").arg(i)));
        connect(m_entries.last(), &QAction::triggered, this, [this, i] { openTemplate(i); });
    }
    m_builtInSeparator = Actions::separator(this, QStringLiteral("mnuOptsTempBuiltInSep"));
    m_html5Page = Actions::create(this, QStringLiteral("mnuOptsTempHtml5"), tr("HTML5 Page"));
    connect(m_html5Page, &QAction::triggered, this, &TemplateCommands::openHtml5Page);
}

PageWindow *TemplateCommands::openHtml5Page()
{
    const QString id = tr("HTML5 Page");
    auto *page = m_workspace.addPage();
    // Coloured before the text goes in, as every HTML page.
    page->editor()->setLanguage(PageLanguage::Html);
    page->editor()->setText(TagCatalogue::html5Page());
    // Comes after setText(), so Undo cannot take the new page back to an empty one.
    page->editor()->clearUndo();
    m_workspace.showLineNumber(1);
    page->setWindowTitle(id);
    // A path in the temp folder, as every template's: Save asks for a name.
    page->setFilePath(m_workspace.tempPath() + id);
    page->editor()->setLanguage(PageLanguage::Html);
    page->show();
    page->editor()->setFocus();
    // Done last, because filling and setting up the page may have marked it as changed.
    page->setModified(false);
    return page;
}

// Hidden entries are included, so a menu built once from this list follows later changes through
// the actions' visibility.
QList<QAction *> TemplateCommands::menuActions() const
{
    return QList<QAction *>{m_add, m_organize, m_separator} + m_entries;
}

const EditorSettings &TemplateCommands::settings() const
{
    return m_workspace.settings();
}

void TemplateCommands::showEntries(const TemplateSlots &list)
{
    bool any = false;
    for (int i = 0; i < TEMPLATE_SLOTS; ++i) {
        QAction *entry = m_entries[i];
        // An unused slot gets an empty caption. That matters beyond the display: addTemplate()
        // reads the captions back to tell which slots are listed.
        entry->setText(menuCaption(list[i].id));
        entry->setVisible(!list[i].id.isEmpty());
        any = any || !list[i].id.isEmpty();
    }
    // Without a single template there is nothing to organize, so the command and the separator
    // below it disappear and Add remains.
    m_organize->setVisible(any);
    m_separator->setVisible(any);
}

// Runs after a rename or a deletion too. Compacting closes gaps, so menu positions and slot
// numbers agree again.
void TemplateCommands::loadTemplateList()
{
    showEntries(Templates::compact(m_workspace.settings()));
}

PageWindow *TemplateCommands::openTemplate(int slot)
{
    if (slot < 0 || slot >= TEMPLATE_SLOTS) {
        m_workspace.prompter().message(noteTitle(), tr("Error with Template List"));
        return nullptr;
    }
    // Read from the settings at the time of the click, not taken from the caption, which has its
    // ampersands doubled.
    const TemplateSlot t = Templates::readSlot(m_workspace.settings(), slot);
    if (!t.inUse()) {
        m_workspace.prompter().message(noteTitle(), tr("Error with Template List"));
        return nullptr;
    }
    const QString path = Templates::filePath(t.fileName);
    auto *page = m_workspace.addPage();
    // This text is reported when the slot yields no path, as load() is then skipped. Otherwise
    // load() receives the pointer and can put its own reason there.
    QString reason = tr("The template has no file.");
    if (path.isEmpty() || !PageFiles::load(*page, path, &reason)) {
        // The empty window made for the file holds nothing: it goes again.
        page->setModified(false);
        page->close();
        m_workspace.prompter().failure(noteTitle(), tr("Unable to open Template"), reason);
        return nullptr;
    }
    m_workspace.showLineNumber(1);
    // Title and path are set after load(), so the ID replaces whatever loading the file put there.
    // The path is joined without a separator and relies on tempPath() ending with one.
    page->setWindowTitle(t.id);
    // A path in the temp folder: Save asks for a name and the page stays out of the recent files.
    page->setFilePath(m_workspace.tempPath() + t.id);
    // Templates are pages of the web, whatever their file's name says.
    if (page->editor()->language() == PageLanguage::Plain)
        page->editor()->setLanguage(PageLanguage::Html);
    page->show();
    page->editor()->setFocus();
    page->setModified(false);
    return page;
}

void TemplateCommands::showAdd()
{
    PageWindow *page = m_workspace.activePage();
    // Nothing to store without a page.
    if (!page)
        return;
    AddTemplateDialog dialog(*this, page, &m_workspace.window());
    dialog.exec();
}

void TemplateCommands::showOrganize()
{
    OrganizeTemplatesDialog dialog(*this, &m_workspace.window());
    dialog.exec();
}

// The order is check, write, protect, then store the slot. Each failure returns before the
// settings change, so the list never gains an entry for a file that was not written.
bool TemplateCommands::addTemplate(const QString &fileName, const QString &id, PageWindow *page)
{
    const TemplateSlot t{fileName, id};
    const Templates::AddProblem problem = Templates::checkNew(m_workspace.settings(), t);
    if (problem != Templates::AddProblem::None) {
        m_workspace.prompter().message(noteTitle(), Templates::problemText(problem));
        return false;
    }
    if (!page)
        return false;
    // The file is written before any slot moves, so a failed write costs no template.
    // A folder that cannot be made fails the write below, which reports it.
    Templates::ensureFolder();
    const QString path = Templates::filePath(fileName);
    if (!PageFiles::write(m_workspace.prompter(), page, path, false))
        return false;
    // Set only after the write, which it would otherwise block; deleteTemplate() lifts it again.
    DocumentFile::setFileReadOnly(path, true);

    // Marks the slots that have a caption in the menu: with two templates shown, the first two
    // flags are true and the rest false. pushFront() gets these flags along with the new slot.
    std::array<bool, TEMPLATE_SLOTS> listed{};
    for (int i = 0; i < TEMPLATE_SLOTS; ++i)
        listed[i] = !m_entries[i]->text().isEmpty();
    showEntries(Templates::pushFront(m_workspace.settings(), t, listed));
    return true;
}

bool TemplateCommands::renameTemplate(int slot, const QString &newId)
{
    if (slot < 0 || slot >= TEMPLATE_SLOTS)
        return false;
    // Only the ID stored under the slot's number changes, so slot 2 writes key "2"; the file name
    // and the file stay as they are.
    m_workspace.settings().setValue(QStringLiteral("templateIDs"), QString::number(slot), newId);
    loadTemplateList();
    return true;
}

bool TemplateCommands::deleteTemplate(int slot)
{
    if (slot < 0 || slot >= TEMPLATE_SLOTS)
        return false;
    const TemplateSlot t = Templates::readSlot(m_workspace.settings(), slot);
    const QString path = Templates::filePath(t.fileName);
    // Without a path there is no file to move, so it ends before the question is asked.
    if (path.isEmpty())
        return false;
    // The trash stands in for a deletion the user can undo; the question comes first.
    const MsgAnswer answer = m_workspace.prompter().message(
        programTitle(),
        tr("Are you sure you want to move the template file \"") + t.fileName
            + tr("\" to the trash?"),
        MsgButtons::YesNo, MsgIcon::Question);
    // Any answer other than Yes counts as No and leaves file and slot untouched.
    if (answer != MsgAnswer::Yes)
        return false;
    // addTemplate() made the file read-only, which can stop a move on some platforms. If the move
    // fails, the flag is set again so the remaining template stays protected.
    DocumentFile::setFileReadOnly(path, false);
    if (!LocalTreeOps::moveToTrash(path).ok) {
        DocumentFile::setFileReadOnly(path, true);
        m_workspace.prompter().message(noteTitle(), tr("The template file \"") + t.fileName
                                      + tr("\" could not be moved to the trash."),
                           MsgButtons::Ok, MsgIcon::Exclamation);
        return false;
    }
    // No slot is cleared here; dropping the entry is left to the compacting done by this reload.
    loadTemplateList();
    return true;
}
