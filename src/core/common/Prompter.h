#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

// The one seam through which the program talks to the user: message boxes,
// Yes/No questions, one-line prompts and the Open/Save dialogs. The program
// installs the Qt implementation; tests install a scripted one that records
// every call and answers from a prepared list. It reaches the program through Services.

enum class MsgButtons {
    Ok,
    OkCancel,
    YesNo, // Escape and the window's close answer No
    YesNoCancel,
    // Yes and No for a question whose No destroys data: Escape and the window's close
    // answer Cancel, so only a click on No ever means No.
    YesNoEscapeCancels,
};
enum class MsgIcon { None, Information, Exclamation, Question, Critical };
enum class MsgAnswer { Ok, Cancel, Yes, No };

// A filter entry of an Open/Save dialog: description and ";"-separated patterns,
// e.g. {"HTML Files", "*.htm;*.html;*.shtml"}.
using FileFilter = QPair<QString, QString>;

struct FileDialogRequest
{
    bool forSave = false;
    QString title;
    QList<FileFilter> filters;
    int firstFilter = 0;        // 1-based index into filters; 0 means the first entry
    QString fileName;           // pre-filled name
    QString folder;             // start folder
    QString defaultSuffix;      // without the dot; empty for none
    bool confirmOverwrite = false;
    bool chooseFolder = false;  // a folder is chosen, not a file (filters do not apply)
};

struct InputRequest
{
    QString title;
    QString prompt;
    QString defaultText;
    bool password = false;      // echo "*" for every character
};

class Prompter
{
public:
    virtual ~Prompter() = default;

    // title is shown as given; callers pass the program title where a message has no title of its own.
    // detail: the reason behind a failure, offered as the box's detail text; "" for none.
    virtual MsgAnswer message(const QString &title, const QString &text,
                              MsgButtons buttons = MsgButtons::Ok, MsgIcon icon = MsgIcon::None,
                              bool topmost = false, const QString &detail = QString()) = 0;
    // A failure message with its reason as detail text.
    MsgAnswer failure(const QString &title, const QString &text, const QString &reason,
                      MsgButtons buttons = MsgButtons::Ok, MsgIcon icon = MsgIcon::None)
    {
        return message(title, text, buttons, icon, false, reason);
    }
    // nullopt when the user cancels.
    virtual std::optional<QString> input(const InputRequest &request) = 0;
    // The chosen path, or nullopt when the dialog was cancelled.
    virtual std::optional<QString> chooseFile(const FileDialogRequest &request) = 0;
};
