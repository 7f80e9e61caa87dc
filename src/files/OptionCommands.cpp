#include "files/OptionCommands.h"

#include "shell/TxtPad.h"
#include "shell/frmChild.h"
#include "shell/frmNotePad.h"
#include "core/files/CRegSettings.h"
#include "files/frmTxtFonts.h"

#include <QAction>

namespace {
constexpr int kNoWrap = 1000000;
constexpr int kWrap = 1;
} // namespace

OptionCommands::OptionCommands(frmNotePad &main)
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
    CRegSettings().SaveRegSetting(QStringLiteral("Files"), QStringLiteral("default_Open"), fileTypeValue(entry));
}

void OptionCommands::setDefaultSave(int entry)
{
    CRegSettings().SaveRegSetting(QStringLiteral("Files"), QStringLiteral("default_Save"), fileTypeValue(entry));
}

void OptionCommands::setTabLength(int entry)
{
    const QString text = tabText(entry);
    CRegSettings().SaveRegSetting(QStringLiteral("Tabs"), QStringLiteral("Length"), text);
    if (m_main.docsOpen)
        if (frmChild *page = m_main.activeChild())
            page->setTab(text);
}

void OptionCommands::toggleWordWrap()
{
    // The item is checkable, so Qt has already flipped the mark: it is set here from the page.
    frmChild *page = m_main.activeChild();
    if (!page) {
        m_main.mnuOptWW->setChecked(!m_main.mnuOptWW->isChecked());
        return;
    }
    TxtPad *pad = page->txtPad();
    const bool wrapOn = pad->rightMargin() == kNoWrap;
    pad->setRightMargin(wrapOn ? kWrap : kNoWrap);
    m_main.mnuOptWW->setChecked(wrapOn);
}

void OptionCommands::showFonts()
{
    frmChild *page = m_main.docsOpen ? m_main.activeChild() : nullptr;
    frmTxtFonts dialog(page ? page->txtPad() : nullptr, &m_main);
    dialog.exec();
}
