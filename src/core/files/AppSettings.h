#pragma once

#include <QList>
#include <QPair>
#include <QString>

class SettingsStore;

// The per-user application settings of "Pelmora": section / key / text value, in the
// application tree of the store it is given. Holds the recent-files list and the FTP site
// list. Values keep every character code 0 to 255 (scrambled passwords may contain code 0).

using AppSettingPairs = QList<QPair<QString, QString>>;

class AppSettings
{
public:
    explicit AppSettings(const SettingsStore &store)
        : m_store(store)
    {
    }

    const SettingsStore &store() const { return m_store; }

    // "" when the section or key does not exist.
    QString value(const QString &section, const QString &key) const;
    void setValue(const QString &section, const QString &key, const QString &value) const;
    // The section's pairs in the order their keys were first written; empty when none.
    AppSettingPairs values(const QString &section) const;
    // Deletes the whole section.
    void remove(const QString &section) const;
    void remove(const QString &section, const QString &key) const;

private:
    const SettingsStore &m_store;
};
