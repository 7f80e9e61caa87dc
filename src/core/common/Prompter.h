#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

// The one seam through which the program talks to the user: message boxes,
// Yes/No questions, one-line prompts and the Open/Save dialogs. The program
// installs the Qt implementation; tests install a scripted one that records
// every call and answers from a prepared list.

enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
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

    // title is shown as given; callers pass the program title where a Part says so.
    virtual MsgAnswer message(const QString &title, const QString &text,
                              MsgButtons buttons = MsgButtons::Ok, MsgIcon icon = MsgIcon::None,
                              bool topmost = false) = 0;
    // nullopt when the user cancels.
    virtual std::optional<QString> input(const InputRequest &request) = 0;
    // The chosen path, or nullopt when the dialog was cancelled.
    virtual std::optional<QString> chooseFile(const FileDialogRequest &request) = 0;
};

// The program-wide prompter. Defaults to none: the UI layer installs the Qt one at start-up.
Prompter &prompter();
void setPrompter(Prompter *p);
