#pragma once

#include <QString>

// The addresses of the help window, the About box and Online Help. They are
// settings (section "Help Links") so that a site move needs no new program.
namespace HelpLinks {

QString onlineHelp();
QString supportEmail();
QString homePage();

// What a click on a link caption opens: a mail address (any caption with "@")
// as "mailto:" plus the trimmed caption, anything else as it stands.
QString linkAddress(const QString &caption);

} // namespace HelpLinks
