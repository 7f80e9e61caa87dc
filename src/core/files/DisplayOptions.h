#pragma once

#include <QString>

class EditorSettings;

// The page display aids of the Options menu, each on unless the store says "0".
enum class DisplayAid {
    Colors,
    LineNumbers,
    CurrentLine,
    Brackets,
    TagPairs,
    Folding,
};
inline constexpr int displayAidCount = 6;

struct DisplayOptions
{
    bool on[displayAidCount] = {true, true, true, true, true, true};

    bool operator[](DisplayAid aid) const { return on[int(aid)]; }
    bool operator==(const DisplayOptions &) const = default;

    static DisplayOptions load(const EditorSettings &settings);
};

// The store's key of an aid, in section "Display".
QString displayAidKey(DisplayAid aid);
bool setDisplayAid(const EditorSettings &settings, DisplayAid aid, bool on);

// How the page area shows its pages: as sub-windows (the default) or as tabs.
enum class PageViewMode { Windows, Tabs };
PageViewMode storedViewMode(const EditorSettings &settings);
bool storeViewMode(const EditorSettings &settings, PageViewMode mode);
