/*
 * Keeps a switch and a list of paths in one settings section, the list as a count and keys from
 * "Page_1" upwards. store() writes what stored() reads back, and both take the count as the end of
 * the list.
 */
#include "core/files/ReopenPages.h"

#include "core/files/EditorSettings.h"

namespace {
const QString kSection = QStringLiteral("Reopen Pages");
const QString kEnabled = QStringLiteral("Enabled");
const QString kCount = QStringLiteral("Count");

QString pageKey(int i)
{
    return QStringLiteral("Page_%1").arg(i);
}
} // namespace

namespace ReopenPages {

bool enabled(const EditorSettings &settings)
{
    // Anything but "1", a missing value too, means off.
    return settings.value(kSection, kEnabled, QString()) == QLatin1String("1");
}

void setEnabled(const EditorSettings &settings, bool on)
{
    settings.setValue(kSection, kEnabled, on ? QStringLiteral("1") : QStringLiteral("0"));
}

void store(const EditorSettings &settings, const QStringList &paths)
{
    // Keys above the new length are removed first: going from 5 paths to 3 drops Page_4 and
    // Page_5. A missing count converts to 0, so nothing is removed then.
    const int old = settings.value(kSection, kCount, QString()).toInt();
    for (int i = paths.size() + 1; i <= old; ++i)
        settings.remove(kSection, pageKey(i));
    for (int i = 0; i < paths.size(); ++i)
        settings.setValue(kSection, pageKey(i + 1), paths.at(i));
    settings.setValue(kSection, kCount, QString::number(paths.size()));
}

QStringList stored(const EditorSettings &settings)
{
    QStringList out;
    const int count = settings.value(kSection, kCount, QString()).toInt();
    for (int i = 1; i <= count; ++i) {
        const QString path = settings.value(kSection, pageKey(i), QString());
        if (!path.isEmpty())
            out.append(path);
    }
    return out;
}

} // namespace ReopenPages
