/*
 * Each of the three prompts follows one path: fill a Call, append it to calls, run onCall, then
 * take the front of its own answer list or fall back to a default. No dialog opens, so answers
 * must be queued before the prompt returns. The record stays in calls, in the order asked, until
 * clear().
 */
#include "support/ScriptedPrompter.h"

MsgAnswer ScriptedPrompter::message(const QString &title, const QString &text, MsgButtons buttons, MsgIcon icon,
                                    bool topmost, const QString &detail)
{
    Call c;
    c.kind = Call::Message;
    c.title = title;
    c.text = text;
    c.buttons = buttons;
    c.icon = icon;
    c.topmost = topmost;
    c.detail = detail;
    calls.append(c);
    // Runs after recording but before an answer is taken, so the hook can still queue the answer
    // to this very message.
    if (onCall)
        onCall(c);
    if (!messageAnswers.isEmpty())
        return messageAnswers.takeFirst();
    switch (buttons) {
    // As a click on No: the answer most tests of a question want.
    case MsgButtons::YesNo:
    case MsgButtons::YesNoEscapeCancels: return MsgAnswer::No;
    case MsgButtons::YesNoCancel:
    case MsgButtons::OkCancel: return MsgAnswer::Cancel;
    case MsgButtons::Ok: break;
    }
    return MsgAnswer::Ok;
}

std::optional<QString> ScriptedPrompter::input(const InputRequest &request)
{
    Call c;
    c.kind = Call::Input;
    c.title = request.title;
    c.text = request.prompt;
    c.input = request;
    calls.append(c);
    if (onCall)
        onCall(c);
    // A queued std::nullopt is a scripted cancel and is used up like other answers.
    if (!inputAnswers.isEmpty())
        return inputAnswers.takeFirst();
    return std::nullopt;
}

std::optional<QString> ScriptedPrompter::chooseFile(const FileDialogRequest &request)
{
    Call c;
    c.kind = Call::File;
    c.title = request.title;
    c.file = request;
    calls.append(c);
    if (onCall)
        onCall(c);
    if (!fileAnswers.isEmpty())
        return fileAnswers.takeFirst();
    return std::nullopt;
}

QList<QPair<QString, QString>> ScriptedPrompter::messages() const
{
    QList<QPair<QString, QString>> out;
    for (const Call &c : calls)
        if (c.kind == Call::Message)
            out.append({c.title, c.text});
    return out;
}

QStringList ScriptedPrompter::messageTexts() const
{
    QStringList out;
    for (const Call &c : calls)
        if (c.kind == Call::Message)
            out << c.text;
    return out;
}

void ScriptedPrompter::clear()
{
    // Unused answers and the hook go too, so they cannot affect later prompts.
    calls.clear();
    messageAnswers.clear();
    inputAnswers.clear();
    fileAnswers.clear();
    onCall = nullptr;
}
