/*
 * Passes section, key and text to the store and keeps no copy, so each read asks the store again;
 * values are UTF-8 bytes there and text here.
 */
#include "core/files/AppSettings.h"

#include "core/files/SettingsStore.h"

namespace {
constexpr auto kTree = SettingsStore::Tree::Application;

// Sections live below the application's name, as in the settings tree they stand for.
QString sectionPath(const QString &section)
{
    // The escaped backslash is one character: section "A" gives "Pelmora\A".
    return QStringLiteral("Pelmora\\") + section;
}
} // namespace

QString AppSettings::value(const QString &section, const QString &key) const
{
    return QString::fromUtf8(m_store.read(kTree, sectionPath(section), key));
}

void AppSettings::setValue(const QString &section, const QString &key, const QString &value) const
{
    // Codes 128 to 255 take two bytes each: U+00E9 is stored as C3 A9, which value() and values()
    // decode again.
    m_store.write(kTree, sectionPath(section), key, value.toUtf8());
}

AppSettingPairs AppSettings::values(const QString &section) const
{
    AppSettingPairs pairs;
    const auto raw = m_store.readSection(kTree, sectionPath(section));
    pairs.reserve(raw.size());
    // Appending keeps the store's order; only the value needs decoding.
    for (const auto &p : raw)
        pairs.append({p.first, QString::fromUtf8(p.second)});
    return pairs;
}

void AppSettings::remove(const QString &section) const
{
    m_store.removeSection(kTree, sectionPath(section));
}

void AppSettings::remove(const QString &section, const QString &key) const
{
    m_store.remove(kTree, sectionPath(section), key);
}
