/*
 * Reads and writes options in the Registry tree of a SettingsStore. Each access builds its key
 * path from the current company and program name, so changing either redirects later calls and
 * leaves earlier values where they were. Text is handed over as UTF-8 bytes.
 */
#include "core/files/EditorSettings.h"

#include "core/files/SettingsStore.h"

namespace {
// The unnamed value of a section is stored under the empty key name.
QString valueName(const QString &key)
{
    return key == QLatin1String("*") ? QString() : key;
}
} // namespace

void EditorSettings::setCompany(const QString &company)
{
    m_company = company.isEmpty() ? QStringLiteral("Kelvarn") : company.trimmed();
}

void EditorSettings::setAppName(const QString &appName)
{
    m_appName = appName.isEmpty() ? QStringLiteral("Pelmora") : appName.trimmed();
}

QString EditorSettings::keyPath(const QString &section) const
{
    // Section "Files" under the default names gives Software\Kelvarn\Pelmora\Files; an empty
    // section gives the program's own key.
    QString path = QStringLiteral("Software\\") + m_company + QLatin1Char('\\') + m_appName;
    if (!section.isEmpty())
        path += QLatin1Char('\\') + section;
    return path;
}

QString EditorSettings::value(const QString &section, const QString &key, const QString &def) const
{
    const QByteArray value = m_store.read(SettingsStore::Tree::Registry, keyPath(section), valueName(key));
    if (value.isEmpty())
        return def;
    return QString::fromUtf8(value);
}

bool EditorSettings::setValue(const QString &section, const QString &key, const QString &value) const
{
    return m_store.write(SettingsStore::Tree::Registry, keyPath(section), valueName(key), value.toUtf8());
}

bool EditorSettings::remove(const QString &section, const QString &key) const
{
    // Key "*" removes just the unnamed value; an empty key with an empty section aims at the
    // program's root path.
    if (key.isEmpty())
        return m_store.removeSection(SettingsStore::Tree::Registry, keyPath(section));
    return m_store.remove(SettingsStore::Tree::Registry, keyPath(section), valueName(key));
}
