#pragma once

#include <QString>

class SettingsStore;

// The editor's option store: sections under "Software\<Company>\<AppName>".
// Holds the default file types, tab text, font and the template slots, in the registry tree
// of the store it is given.
class EditorSettings
{
public:
    explicit EditorSettings(const SettingsStore &store)
        : m_store(store)
    {
    }

    const SettingsStore &store() const { return m_store; }

    QString company() const { return m_company; }
    // An empty text restores "Kelvarn"; anything else is kept trimmed.
    void setCompany(const QString &company);
    QString appName() const { return m_appName; }
    // An empty text restores the program title; anything else is kept trimmed.
    void setAppName(const QString &appName);

    // A missing or empty value gives def. The key "*" is the section's unnamed value.
    QString value(const QString &section, const QString &key, const QString &def) const;
    bool setValue(const QString &section, const QString &key, const QString &value) const;
    // An empty key deletes the whole section.
    bool remove(const QString &section, const QString &key) const;

    QString keyPath(const QString &section) const;

private:
    const SettingsStore &m_store;
    QString m_company = QStringLiteral("Kelvarn");
    QString m_appName = QStringLiteral("Pelmora");
};
