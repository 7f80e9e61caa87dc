#pragma once

#include <QString>

// The 216 web-safe colours as the colour chart lays them out: 18 rows of 12 cells,
// cell index = row * 12 + column.
namespace WebColors {

inline constexpr int rows = 18;
inline constexpr int columns = 12;
inline constexpr int cellCount = rows * columns;

struct Rgb
{
    int red = 0;
    int green = 0;
    int blue = 0;
};

// The colour of a cell; black for an index outside 0..215.
Rgb cellColor(int index);
// The code a cell pastes: a double quote, "#", RRGGBB in upper-case hex, a double quote.
QString cellCode(int index);

// Cell geometry in twips.
inline constexpr int cellSizeTwips = 285;
inline constexpr int chartWidthTwips = 3750;
inline constexpr int chartHeightTwips = 5400;
inline constexpr int cellLeftTwips(int column) { return 315 * column; }
inline constexpr int cellTopTwips(int row) { return 15 + 300 * row; }

} // namespace WebColors
