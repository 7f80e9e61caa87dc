#pragma once

#include <QList>
#include <QPair>
#include <QString>

// The per-user application settings of "Pelmora": section / key / text value.
// Holds the recent-files list and the FTP site list. Values keep every character
// code 0 to 255 (scrambled passwords may contain code 0).

using AppSettingPairs = QList<QPair<QString, QString>>;

// "" when the section or key does not exist.
QString getAppSetting(const QString &section, const QString &key);
void saveAppSetting(const QString &section, const QString &key, const QString &value);
// The section's pairs in the order their keys were first written; empty when none.
AppSettingPairs getAllAppSettings(const QString &section);
// Deletes the whole section.
void deleteAppSetting(const QString &section);
void deleteAppSetting(const QString &section, const QString &key);
