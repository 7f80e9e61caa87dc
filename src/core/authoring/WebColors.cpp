#include "core/authoring/WebColors.h"

namespace WebColors {

Rgb cellColor(int index)
{
    if (index < 0 || index >= cellCount)
        return {};
    const int r = index / columns;
    const int c = index % columns;
    // Three bands of six rows; each band's left and right halves carry two red levels.
    const int redLevel = 2 * (r / 6) + (c / 6);
    return {51 * redLevel, 51 * (r % 6), 51 * (c % 6)};
}

QString cellCode(int index)
{
    const Rgb rgb = cellColor(index);
    auto hex = [](int v) { return QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper(); };
    return QStringLiteral("\"#") + hex(rgb.red) + hex(rgb.green) + hex(rgb.blue) + QLatin1Char('"');
}

} // namespace WebColors
