/*
 * Reads the help addresses from the "Help Links" section of the editor settings, each with a
 * built-in default passed along, and turns a clicked caption into what is to be opened.
 */
#include "core/services/HelpLinks.h"

#include "core/files/EditorSettings.h"

namespace HelpLinks {

namespace {
QString setting(const EditorSettings &settings, const char *key, const char *def)
{
    return settings.value(QStringLiteral("Help Links"), QString::fromLatin1(key), QString::fromLatin1(def));
}
} // namespace

QString onlineHelp(const EditorSettings &settings)
{
    return setting(settings, "Online Help", "https://www.example.com/pelmora/Help/index.htm");
}

QString supportEmail(const EditorSettings &settings)
{
    return setting(settings, "Support Email", "support@example.com");
}

QString homePage(const EditorSettings &settings)
{
    return setting(settings, "Home Page", "https://www.example.com/pelmora/");
}

QString linkAddress(const QString &caption)
{
    // Only mail captions are trimmed: " x@y " gives "mailto:x@y", other captions keep their
    // blanks.
    if (caption.contains(QLatin1Char('@')))
        return QStringLiteral("mailto:") + caption.trimmed();
    return caption;
}

} // namespace HelpLinks
