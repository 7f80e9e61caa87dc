#pragma once

#include "core/common/Prompter.h"

class QWidget;

// Message boxes, input prompts and file dialogs through Qt's standard dialogs.
class QtPrompter : public Prompter
{
public:
    MsgAnswer message(const QString &title, const QString &text, MsgButtons buttons, MsgIcon icon,
                      bool topmost, const QString &detail = QString()) override;
    std::optional<QString> input(const InputRequest &request) override;
    std::optional<QString> chooseFile(const FileDialogRequest &request) override;

    // Qt filter strings ("HTML Files (*.htm *.html *.shtml)") for a request.
    static QStringList qtFilters(const QList<FileFilter> &filters);

private:
    static QWidget *owner();
};
