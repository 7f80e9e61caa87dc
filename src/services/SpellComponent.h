#pragma once

#include "core/services/SpellChecker.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

// The program's spell-check component: the dictionary of the user's language
// (en_US when there is none) and the spell dialog.
class SpellComponent : public SpellChecker
{
public:
    explicit SpellComponent(QWidget *dialogParent = nullptr);

    std::optional<QString> checkText(const QString &text) override;
    QString failureReason() const override { return m_reason; }

    QStringList dictionaryFolders;
    QString locale;        // the system's when empty
    QString personalList;  // the personal word list file

private:
    QPointer<QWidget> m_parent;
    QString m_reason;
};
