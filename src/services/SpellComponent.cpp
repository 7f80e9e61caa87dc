#include "services/SpellComponent.h"

#include "services/SpellDialog.h"
#include "core/services/SpellEngine.h"
#include "core/services/SpellSession.h"

#include <QApplication>
#include <QLocale>

SpellComponent::SpellComponent(QWidget *dialogParent)
    : dictionaryFolders(SpellEngine::defaultFolders())
    , personalList(SpellEngine::personalListPath())
    , m_parent(dialogParent)
{
}

std::optional<QString> SpellComponent::checkText(const QString &text)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::unique_ptr<SpellEngine> engine =
        SpellEngine::open(locale.isEmpty() ? QLocale::system().name() : locale, dictionaryFolders, personalList);
    if (!engine) {
        QApplication::restoreOverrideCursor();
        return std::nullopt;
    }
    SpellSession session(*engine, text);
    const bool anything = session.next();
    QApplication::restoreOverrideCursor();
    if (anything) {
        SpellDialog dialog(session, m_parent);
        dialog.exec();
    }
    return SpellSession::asParagraphs(session.text());
}
