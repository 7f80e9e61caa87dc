#pragma once

#include <QString>

// The addresses of the help window, the About box and Online Help. They are
// settings (section "Help Links") so that a site move needs no new program.
class EditorSettings;

namespace HelpLinks {

QString onlineHelp(const EditorSettings &settings);
QString supportEmail(const EditorSettings &settings);
QString homePage(const EditorSettings &settings);

// What a click on a link caption opens: a mail address (any caption with "@")
// as "mailto:" plus the trimmed caption, anything else as it stands.
QString linkAddress(const QString &caption);

} // namespace HelpLinks
