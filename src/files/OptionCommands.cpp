#include "files/OptionCommands.h"

#include "shell/PageEditor.h"
#include "shell/PageWindow.h"
#include "shell/MainWindow.h"
#include "core/files/EditorSettings.h"
#include "files/FontDialog.h"

#include <QAction>

namespace {
constexpr int kNoWrap = 1000000;
constexpr int kWrap = 1;
} // namespace

OptionCommands::OptionCommands(MainWindow &main)
    : QObject(&main)
    , m_main(main)
{
    for (int i = 0; i < 4; ++i) {
        connect(m_main.mnuOptDefOpenList[i], &QAction::triggered, this, [this, i] { setDefaultOpen(i); });
        connect(m_main.mnuOptDefSaveList[i], &QAction::triggered, this, [this, i] { setDefaultSave(i); });
    }
    for (int i = 0; i < 6; ++i)
        connect(m_main.mnuOptTabsList[i], &QAction::triggered, this, [this, i] { setTabLength(i); });
    connect(m_main.mnuOptWW, &QAction::triggered, this, &OptionCommands::toggleWordWrap);
    connect(m_main.mnuOptFont, &QAction::triggered, this, &OptionCommands::showFonts);
}

QString OptionCommands::fileTypeValue(int entry)
{
    static const QString values[] = {QStringLiteral(".htm"), QStringLiteral(".txt"), QStringLiteral(".asp"), QString()};
    return entry >= 0 && entry < 4 ? values[entry] : QString();
}

QString OptionCommands::tabText(int entry)
{
    return QString(entry + 3, QLatin1Char(' '));
}

void OptionCommands::setDefaultOpen(int entry)
{
    EditorSettings().setValue(QStringLiteral("Files"), QStringLiteral("default_Open"), fileTypeValue(entry));
}

void OptionCommands::setDefaultSave(int entry)
{
    EditorSettings().setValue(QStringLiteral("Files"), QStringLiteral("default_Save"), fileTypeValue(entry));
}

void OptionCommands::setTabLength(int entry)
{
    const QString text = tabText(entry);
    EditorSettings().setValue(QStringLiteral("Tabs"), QStringLiteral("Length"), text);
    if (m_main.docsOpen)
        if (PageWindow *page = m_main.activePage())
            page->setTab(text);
}

void OptionCommands::toggleWordWrap()
{
    // The item is checkable, so Qt has already flipped the mark: it is set here from the page.
    PageWindow *page = m_main.activePage();
    if (!page) {
        m_main.mnuOptWW->setChecked(!m_main.mnuOptWW->isChecked());
        return;
    }
    PageEditor *pad = page->editor();
    const bool wrapOn = pad->rightMargin() == kNoWrap;
    pad->setRightMargin(wrapOn ? kWrap : kNoWrap);
    m_main.mnuOptWW->setChecked(wrapOn);
}

void OptionCommands::showFonts()
{
    PageWindow *page = m_main.docsOpen ? m_main.activePage() : nullptr;
    FontDialog dialog(page ? page->editor() : nullptr, &m_main);
    dialog.exec();
}
