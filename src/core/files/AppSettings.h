#pragma once

#include <QList>
#include <QPair>
#include <QString>

// The per-user application settings of "Pelmora": section / key / text value.
// Holds the recent-files list and the FTP site list. Values keep every character
// code 0 to 255 (scrambled passwords may contain code 0).

using AppSettingPairs = QList<QPair<QString, QString>>;

namespace AppSettings {

// "" when the section or key does not exist.
QString value(const QString &section, const QString &key);
void setValue(const QString &section, const QString &key, const QString &value);
// The section's pairs in the order their keys were first written; empty when none.
AppSettingPairs values(const QString &section);
// Deletes the whole section.
void remove(const QString &section);
void remove(const QString &section, const QString &key);

} // namespace AppSettings
