#pragma once

#include <QString>
#include <optional>

// The spell-check component: it receives a text, lets the user correct it, and
// returns the corrected text with CR (13) between paragraphs and one final
// paragraph mark; nullopt when it cannot start.
class SpellChecker
{
public:
    virtual ~SpellChecker() = default;
    virtual std::optional<QString> checkText(const QString &text) = 0;
    // Why the last checkText could not start; "" when unknown.
    virtual QString failureReason() const { return {}; }
};
