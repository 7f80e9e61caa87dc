#pragma once

#include <QString>

// The "Save File As..." dialog of a download, seeded with name: the chosen local path,
// or "" when cancelled.
QString askDownloadTarget(const QString &name);
