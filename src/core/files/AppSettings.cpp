/*
 * Keeps section, key and text settings in the Application tree of SettingsStore. Each call
 * prefixes the section in the same way and converts between QString and the store's UTF-8 bytes,
 * so reading and writing must keep using the same pair of conversions.
 */
#include "core/files/AppSettings.h"

#include "core/files/SettingsStore.h"

namespace {
// Sections live below the application's name, as in the settings tree they stand for.
QString sectionPath(const QString &section)
{
    // Section "Files" becomes Pelmora\Files. Changing the prefix would leave settings already
    // stored out of reach.
    return QStringLiteral("Pelmora\\") + section;
}
} // namespace

QString AppSettings::value(const QString &section, const QString &key)
{
    return QString::fromUtf8(SettingsStore::read(SettingsStore::Tree::Application, sectionPath(section), key));
}

void AppSettings::setValue(const QString &section, const QString &key, const QString &value)
{
    SettingsStore::write(SettingsStore::Tree::Application, sectionPath(section), key, value.toUtf8());
}

AppSettingPairs AppSettings::values(const QString &section)
{
    AppSettingPairs pairs;
    const auto raw = SettingsStore::readSection(SettingsStore::Tree::Application, sectionPath(section));
    pairs.reserve(raw.size());
    // The store's order is kept.
    for (const auto &p : raw)
        pairs.append({p.first, QString::fromUtf8(p.second)});
    return pairs;
}

void AppSettings::remove(const QString &section)
{
    SettingsStore::removeSection(SettingsStore::Tree::Application, sectionPath(section));
}

void AppSettings::remove(const QString &section, const QString &key)
{
    SettingsStore::remove(SettingsStore::Tree::Application, sectionPath(section), key);
}
