#pragma once

#include "core/common/Prompter.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Records every call the program makes to the user and answers from prepared lists.
// With no prepared answer: a message gets the "safe" answer (Ok, or No for Yes/No),
// an input or a file dialog is cancelled.
class ScriptedPrompter : public Prompter
{
public:
    struct Call
    {
        enum Kind { Message, Input, File } kind = Message;
        QString title;
        QString text;                 // message text, or the prompt of an input
        MsgButtons buttons = MsgButtons::Ok;
        MsgIcon icon = MsgIcon::None;
        bool topmost = false;
        QString detail;
        InputRequest input;
        FileDialogRequest file;
    };

    MsgAnswer message(const QString &title, const QString &text, MsgButtons buttons, MsgIcon icon,
                      bool topmost, const QString &detail) override;
    std::optional<QString> input(const InputRequest &request) override;
    std::optional<QString> chooseFile(const FileDialogRequest &request) override;

    // Prepared answers, taken from the front.
    QList<MsgAnswer> messageAnswers;
    QList<std::optional<QString>> inputAnswers;
    QList<std::optional<QString>> fileAnswers;
    // Runs while a message is "shown" (for example to check state behind a modal box).
    std::function<void(const Call &)> onCall;

    QList<Call> calls;

    // Messages only, as (title, text) pairs, for compact assertions.
    QList<QPair<QString, QString>> messages() const;
    QStringList messageTexts() const;
    void clear();
};

// The prompter installed by the test main.
ScriptedPrompter &scriptedPrompter();
