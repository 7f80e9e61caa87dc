/*
 * Builds the option actions and connects them to the settings and the active page. An entry's
 * number ties its menu position to its value, so the captions and the value functions must keep
 * the same order. File types and the reopen choice are only stored, while the tab length is stored
 * and also given to the active page. Word wrap is not stored here: its state is read from the
 * page's right margin.
 */
#include "files/OptionCommands.h"

#include "shell/PageEditor.h"
#include "shell/PageWindow.h"
#include "shell/Actions.h"
#include "shell/Workspace.h"
#include "core/files/EditorSettings.h"
#include "core/files/ReopenPages.h"
#include "files/FontDialog.h"

#include <QAction>

namespace {
// toggleWordWrap() recognises an unwrapped page by exactly this margin, so code that turns
// wrapping off must set the same value.
constexpr int kNoWrap = 1000000;
constexpr int kWrap = 1;
} // namespace

OptionCommands::OptionCommands(Workspace &workspace, QObject *parent)
    : QObject(parent)
    , m_workspace(workspace)
{
    // Same order as the table in fileTypeValue(): entry 1 is ".txt" in both.
    const QStringList types = {QStringLiteral(".htm"), QStringLiteral(".txt"), QStringLiteral(".asp"),
                               tr("All Files")};
    for (int i = 0; i < 4; ++i) {
        m_defaultOpen.append(Actions::create(this, QStringLiteral("mnuOptDefOpenList_%1").arg(i), types.at(i)));
        // i is captured by value, because the loop variable is gone when the click comes.
        connect(m_defaultOpen.last(), &QAction::triggered, this, [this, i] { setDefaultOpen(i); });
        m_defaultSave.append(Actions::create(this, QStringLiteral("mnuOptDefSaveList_%1").arg(i), types.at(i)));
        connect(m_defaultSave.last(), &QAction::triggered, this, [this, i] { setDefaultSave(i); });
    }
    for (int i = 0; i < 6; ++i) {
        m_tabLengths.append(Actions::create(this, QStringLiteral("mnuOptTabsList_%1").arg(i), QString::number(i + 3)));
        connect(m_tabLengths.last(), &QAction::triggered, this, [this, i] { setTabLength(i); });
    }
    m_wordWrap = Actions::create(this, QStringLiteral("mnuOptWW"), tr("Word Wrap"),
                                 QKeySequence(Qt::CTRL | Qt::Key_W));
    m_wordWrap->setCheckable(true);
    connect(m_wordWrap, &QAction::triggered, this, &OptionCommands::toggleWordWrap);
    connect(Actions::create(this, QStringLiteral("mnuOptFont"), tr("Fonts")), &QAction::triggered, this,
            &OptionCommands::showFonts);
    QAction *reopen = Actions::create(this, QStringLiteral("mnuOptReopen"), tr("Reopen Pages at Start"));
    reopen->setCheckable(true);
    // Set before the connection below, so showing the stored state does not write it back.
    reopen->setChecked(ReopenPages::enabled(m_workspace.settings()));
    connect(reopen, &QAction::toggled, this, [this](bool on) { ReopenPages::setEnabled(m_workspace.settings(), on); });
}

QString OptionCommands::fileTypeValue(int entry)
{
    // Entry 3 and numbers out of range both give an empty string.
    static const QString values[] = {QStringLiteral(".htm"), QStringLiteral(".txt"), QStringLiteral(".asp"), QString()};
    return entry >= 0 && entry < 4 ? values[entry] : QString();
}

QString OptionCommands::tabText(int entry)
{
    return QString(entry + 3, QLatin1Char(' '));
}

void OptionCommands::setDefaultOpen(int entry)
{
    m_workspace.settings().setValue(QStringLiteral("Files"), QStringLiteral("default_Open"), fileTypeValue(entry));
}

void OptionCommands::setDefaultSave(int entry)
{
    m_workspace.settings().setValue(QStringLiteral("Files"), QStringLiteral("default_Save"), fileTypeValue(entry));
}

void OptionCommands::setTabLength(int entry)
{
    // The blanks themselves are stored, not their count: entry 1 stores four blanks.
    const QString text = tabText(entry);
    m_workspace.settings().setValue(QStringLiteral("Tabs"), QStringLiteral("Length"), text);
    if (m_workspace.hasPages())
        if (PageWindow *page = m_workspace.activePage())
            page->setTab(text);
}

void OptionCommands::toggleWordWrap()
{
    // The item is checkable, so Qt has already flipped the mark: it is set here from the page.
    PageWindow *page = m_workspace.activePage();
    if (!page) {
        // Takes back Qt's flip. setChecked() does not emit triggered, so this slot is not entered
        // again.
        m_wordWrap->setChecked(!m_wordWrap->isChecked());
        return;
    }
    PageEditor *pad = page->editor();
    // At margin 1000000 wrapping goes on: the margin becomes 1 and the item is checked. The next
    // click finds 1 and restores 1000000. Margins other than kNoWrap count as wrapped.
    const bool wrapOn = pad->rightMargin() == kNoWrap;
    pad->setRightMargin(wrapOn ? kWrap : kNoWrap);
    m_wordWrap->setChecked(wrapOn);
}

void OptionCommands::showFonts()
{
    // Without a page the dialog gets a null target and can still store a face and size.
    PageWindow *page = m_workspace.hasPages() ? m_workspace.activePage() : nullptr;
    FontDialog dialog(m_workspace.settings(), page ? page->editor() : nullptr, &m_workspace.window());
    dialog.exec();
}
