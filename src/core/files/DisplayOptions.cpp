/*
 * Loads and stores the page display choices as short texts in one settings section. Reading is
 * lenient: an absent or unknown text gives the default, so load and storedViewMode have no failure
 * to report, while the two storing functions pass on the store's result.
 */
#include "core/files/DisplayOptions.h"

#include "core/files/EditorSettings.h"

namespace {
const QString kSection = QStringLiteral("Display");
}

QString displayAidKey(DisplayAid aid)
{
    // There is no default case, so a compiler can warn when a new aid has no key. These texts are
    // what is stored; renaming one loses the user's choice.
    switch (aid) {
    case DisplayAid::Colors: return QStringLiteral("Colors");
    case DisplayAid::LineNumbers: return QStringLiteral("LineNumbers");
    case DisplayAid::CurrentLine: return QStringLiteral("CurrentLine");
    case DisplayAid::Brackets: return QStringLiteral("Brackets");
    case DisplayAid::TagPairs: return QStringLiteral("TagPairs");
    case DisplayAid::Folding: return QStringLiteral("Folding");
    }
    return QString();
}

DisplayOptions DisplayOptions::load(const EditorSettings &settings)
{
    DisplayOptions options;
    // The cast needs the enumerators to run from 0 without gaps and displayAidCount to match them.
    for (int i = 0; i < displayAidCount; ++i)
        options.on[i] = settings.value(kSection, displayAidKey(DisplayAid(i)), QStringLiteral("1")) != QLatin1String("0");
    return options;
}

bool setDisplayAid(const EditorSettings &settings, DisplayAid aid, bool on)
{
    return settings.setValue(kSection, displayAidKey(aid), on ? QStringLiteral("1") : QStringLiteral("0"));
}

PageViewMode storedViewMode(const EditorSettings &settings)
{
    // Just the exact text "Tabs" selects tabs.
    return settings.value(kSection, QStringLiteral("View"), QString()) == QLatin1String("Tabs") ? PageViewMode::Tabs
                                                                                                : PageViewMode::Windows;
}

bool storeViewMode(const EditorSettings &settings, PageViewMode mode)
{
    return settings.setValue(kSection, QStringLiteral("View"),
                             mode == PageViewMode::Tabs ? QStringLiteral("Tabs") : QStringLiteral("Windows"));
}
