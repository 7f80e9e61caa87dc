/*
 * Reads and writes settings in the Registry tree of SettingsStore, below a path made of the
 * company and application names. Set both names before any access, since each call builds its path
 * from their current values.
 */
#include "core/files/CRegSettings.h"

#include "core/files/SettingsStore.h"

namespace {
// The unnamed value of a section is stored under the empty key name.
QString valueName(const QString &key)
{
    // So "*" reaches the unnamed value in reading, saving and deleting alike.
    return key == QLatin1String("*") ? QString() : key;
}
} // namespace

void CRegSettings::setCompany(const QString &company)
{
    m_company = company.isEmpty() ? QStringLiteral("Kelvarn") : company.trimmed();
}

void CRegSettings::setAppName(const QString &appName)
{
    m_appName = appName.isEmpty() ? QStringLiteral("Pelmora") : appName.trimmed();
}

QString CRegSettings::keyPath(const QString &section) const
{
    // An empty section means the application's own key: Software\Kelvarn\Pelmora with the fallback
    // names.
    QString path = QStringLiteral("Software\\") + m_company + QLatin1Char('\\') + m_appName;
    if (!section.isEmpty())
        path += QLatin1Char('\\') + section;
    return path;
}

QString CRegSettings::GetRegSetting(const QString &section, const QString &key, const QString &def) const
{
    const QByteArray value = SettingsStore::read(SettingsStore::Tree::Registry, keyPath(section), valueName(key));
    // A stored empty text cannot be told from a missing one; both give def.
    if (value.isEmpty())
        return def;
    return QString::fromUtf8(value);
}

bool CRegSettings::SaveRegSetting(const QString &section, const QString &key, const QString &value) const
{
    return SettingsStore::write(SettingsStore::Tree::Registry, keyPath(section), valueName(key), value.toUtf8());
}

bool CRegSettings::DeleteSetting(const QString &section, const QString &key) const
{
    // An empty key removes the whole section; to delete just the unnamed value, pass "*".
    if (key.isEmpty())
        return SettingsStore::removeSection(SettingsStore::Tree::Registry, keyPath(section));
    return SettingsStore::remove(SettingsStore::Tree::Registry, keyPath(section), valueName(key));
}
