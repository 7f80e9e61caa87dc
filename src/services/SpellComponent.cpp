/*
 * Runs one spell check from start to finish: it opens a dictionary, steps through the text in a
 * session and, if that finds something, shows a modal dialog on it. Dialog and session work on the
 * same text, so the result is read from the session after the dialog has closed.
 */
#include "services/SpellComponent.h"

#include "services/SpellDialog.h"
#include "core/services/SpellEngine.h"
#include "core/services/SpellSession.h"
#include "core/common/Logging.h"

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
    m_reason.clear();
    // An empty locale stands for the system's own, in a form such as en_GB.
    const QString language = locale.isEmpty() ? QLocale::system().name() : locale;
    std::unique_ptr<SpellEngine> engine = SpellEngine::open(language, dictionaryFolders, personalList);
    if (!engine) {
        // Override cursors stack, so each path must take this one off exactly once; the other path
        // does so before the dialog opens, which then has a normal pointer.
        QApplication::restoreOverrideCursor();
        m_reason = QCoreApplication::translate("SpellComponent", "No dictionary for %1 was found in %2.")
                       .arg(language, dictionaryFolders.join(QStringLiteral(", ")));
        qCWarning(lcServices) << "spell check could not start:" << m_reason;
        return std::nullopt;
    }
    SpellSession session(*engine, text);
    // False means there is nothing to ask about: no dialog appears and the text is still returned
    // as paragraphs.
    const bool anything = session.next();
    QApplication::restoreOverrideCursor();
    if (anything) {
        SpellDialog dialog(session, m_parent);
        dialog.exec();
    }
    return SpellSession::asParagraphs(session.text());
}
