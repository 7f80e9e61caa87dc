#include "core/services/HelpLinks.h"

#include "core/files/EditorSettings.h"

namespace HelpLinks {

namespace {
QString setting(const char *key, const char *def)
{
    return EditorSettings().value(QStringLiteral("Help Links"), QString::fromLatin1(key), QString::fromLatin1(def));
}
} // namespace

QString onlineHelp()
{
    return setting("Online Help", "https://www.example.com/pelmora/Help/index.htm");
}

QString supportEmail()
{
    return setting("Support Email", "support@example.com");
}

QString homePage()
{
    return setting("Home Page", "https://www.example.com/pelmora/");
}

QString linkAddress(const QString &caption)
{
    if (caption.contains(QLatin1Char('@')))
        return QStringLiteral("mailto:") + caption.trimmed();
    return caption;
}

} // namespace HelpLinks
