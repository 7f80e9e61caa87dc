#pragma once

#include <QString>

// Replaces find by replacement from the front, never searching inside a
// replacement already made; limit 0 means every occurrence. Pending window
// messages (paint, not input) run now and then on long texts.
QString replaceEvery(const QString &text, const QString &find, const QString &replacement, int limit);
