#include "files/TemplateCommands.h"

#include "core/common/Prompter.h"
#include "shell/PageEditor.h"
#include "shell/PageWindow.h"
#include "shell/MainWindow.h"
#include "core/files/EditorSettings.h"
#include "files/FileCommands.h"
#include "files/AddTemplateDialog.h"
#include "files/OrganizeTemplatesDialog.h"

#include <QAction>
#include <QFile>

namespace {

const QString kNote = QStringLiteral("Pelmora Note:");

// An ID is shown as it is: "&" would otherwise mark a shortcut letter.
QString menuCaption(const QString &id)
{
    QString c = id;
    return c.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

TemplateCommands::TemplateCommands(MainWindow &main)
    : QObject(&main)
    , m_main(main)
{
    connect(m_main.mnuOptsTempAdd, &QAction::triggered, this, &TemplateCommands::showAdd);
    connect(m_main.mnuOptsTempOrg, &QAction::triggered, this, &TemplateCommands::showOrganize);
    for (int i = 0; i < TEMPLATE_SLOTS; ++i)
        connect(m_main.mnuOptsTempList[i], &QAction::triggered, this, [this, i] { openTemplate(i); });
}

void TemplateCommands::showEntries(const TemplateSlots &list)
{
    bool any = false;
    for (int i = 0; i < TEMPLATE_SLOTS; ++i) {
        QAction *entry = m_main.mnuOptsTempList[i];
        entry->setText(menuCaption(list[i].id));
        entry->setVisible(!list[i].id.isEmpty());
        any = any || !list[i].id.isEmpty();
    }
    m_main.mnuOptsTempOrg->setVisible(any);
    m_main.mnuOptsTempSep->setVisible(any);
}

void TemplateCommands::loadTemplateList()
{
    showEntries(Templates::compact());
}

PageWindow *TemplateCommands::openTemplate(int slot)
{
    if (slot < 0 || slot >= TEMPLATE_SLOTS) {
        prompter().message(kNote, QStringLiteral("Error with Template List"));
        return nullptr;
    }
    const TemplateSlot t = Templates::readSlot(slot);
    if (!t.inUse()) {
        prompter().message(kNote, QStringLiteral("Error with Template List"));
        return nullptr;
    }
    const QString path = Templates::filePath(t.fileName);
    auto *page = new PageWindow(m_main);
    if (path.isEmpty() || !m_main.fileCommands()->loadFileInto(path, page->editor())) {
        // The empty window made for the file holds nothing: it goes again.
        page->setModified(false);
        page->close();
        prompter().message(kNote, QStringLiteral("Unable to open Template"));
        return nullptr;
    }
    m_main.showLineNumber(1);
    page->setWindowTitle(t.id);
    // A path in the temp folder: Save asks for a name and the page stays out of the recent files.
    page->setFilePath(m_main.tempPath + t.id);
    page->show();
    page->editor()->setFocus();
    page->setModified(false);
    return page;
}

void TemplateCommands::showAdd()
{
    PageWindow *page = m_main.activePage();
    // Nothing to store without a page.
    if (!page)
        return;
    AddTemplateDialog dialog(*this, page, &m_main);
    dialog.exec();
}

void TemplateCommands::showOrganize()
{
    OrganizeTemplatesDialog dialog(*this, &m_main);
    dialog.exec();
}

bool TemplateCommands::addTemplate(const QString &fileName, const QString &id, PageWindow *page)
{
    const TemplateSlot t{fileName, id};
    const Templates::AddProblem problem = Templates::checkNew(t);
    if (problem != Templates::AddProblem::None) {
        prompter().message(kNote, Templates::problemText(problem));
        return false;
    }
    if (!page)
        return false;
    // The file is written before any slot moves, so a failed write costs no template.
    // A folder that cannot be made fails the write below, which reports it.
    Templates::ensureFolder();
    const QString path = Templates::filePath(fileName);
    if (!m_main.fileCommands()->writeDocument(path, false, page))
        return false;
    FileCommands::setFileReadOnly(path, true);

    std::array<bool, TEMPLATE_SLOTS> listed{};
    for (int i = 0; i < TEMPLATE_SLOTS; ++i)
        listed[i] = !m_main.mnuOptsTempList[i]->text().isEmpty();
    showEntries(Templates::pushFront(t, listed));
    return true;
}

bool TemplateCommands::renameTemplate(int slot, const QString &newId)
{
    if (slot < 0 || slot >= TEMPLATE_SLOTS)
        return false;
    EditorSettings().setValue(QStringLiteral("templateIDs"), QString::number(slot), newId);
    loadTemplateList();
    return true;
}

bool TemplateCommands::deleteTemplate(int slot)
{
    if (slot < 0 || slot >= TEMPLATE_SLOTS)
        return false;
    const TemplateSlot t = Templates::readSlot(slot);
    const QString path = Templates::filePath(t.fileName);
    if (path.isEmpty())
        return false;
    // The trash stands in for a deletion the user can undo; the question comes first.
    const MsgAnswer answer = prompter().message(
        QStringLiteral("Pelmora"),
        QStringLiteral("Are you sure you want to move the template file \"") + t.fileName
            + QStringLiteral("\" to the trash?"),
        MsgButtons::YesNo, MsgIcon::Question);
    if (answer != MsgAnswer::Yes)
        return false;
    FileCommands::setFileReadOnly(path, false);
    if (!QFile::moveToTrash(path)) {
        FileCommands::setFileReadOnly(path, true);
        prompter().message(kNote, QStringLiteral("The template file \"") + t.fileName
                                      + QStringLiteral("\" could not be moved to the trash."),
                           MsgButtons::Ok, MsgIcon::Exclamation);
        return false;
    }
    loadTemplateList();
    return true;
}
