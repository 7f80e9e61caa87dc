#include "core/ftp/SiteRemoval.h"

#include "core/files/AppSettings.h"

namespace {

const QString kSites = QStringLiteral("FTP Sites");
const QString kNames = QStringLiteral("FTP Names");
const QString kPasses = QStringLiteral("FTP Passes");
const QString kMarker = QStringLiteral("99");
constexpr int kLastPosition = 11;

QString valueAt(const AppSettingPairs &pairs, qsizetype i)
{
    return i < pairs.size() ? pairs.at(i).second : QString();
}

} // namespace

SiteListAfterRemoval removeStoredSite(int p)
{
    // The marker lives among the user names; take it out before that section is read as the list.
    const QString marker = getAppSetting(kNames, kMarker);
    if (!marker.isEmpty())
        deleteAppSetting(kNames, kMarker);

    const AppSettingPairs sites = getAllAppSettings(kSites);
    const AppSettingPairs names = getAllAppSettings(kNames);
    const AppSettingPairs passes = getAllAppSettings(kPasses);
    const qsizetype n = sites.size();

    deleteAppSetting(kSites);
    deleteAppSetting(kNames);
    deleteAppSetting(kPasses);

    SiteListAfterRemoval result;
    auto writeAt = [&](qsizetype from, qsizetype to) {
        const QString key = QString::number(to);
        saveAppSetting(kSites, key, valueAt(sites, from));
        saveAppSetting(kNames, key, valueAt(names, from));
        saveAppSetting(kPasses, key, valueAt(passes, from));
        result.urls.append(valueAt(sites, from));
    };
    for (qsizetype q = 0; q < p && q < n; ++q)
        writeAt(q, q);
    for (qsizetype j = p + 1; j < n && j <= kLastPosition; ++j)
        writeAt(j, j - 1);

    if (!marker.isEmpty()) {
        bool numeric = false;
        int m = marker.toInt(&numeric);
        if (!numeric) {
            saveAppSetting(kNames, kMarker, marker); // not ours to judge; keep it as it was
        } else if (m != p) {
            if (m > p)
                --m;
            saveAppSetting(kNames, kMarker, QString::number(m));
            result.marker = m;
        }
    }
    return result;
}
