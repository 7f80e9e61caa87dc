#include "core/ftp/SiteRemoval.h"

#include "core/ftp/SiteList.h"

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

SiteListAfterRemoval removeStoredSite(SiteList &list, int p)
{
    // A password kept in the keyring goes with its site; the details move up with the list.
    list.forgetKeyringPassword(list.site(p));
    list.removeDetailsAt(p);

    // The marker lives among the user names; take it out before that section is read as the list.
    const QString marker = AppSettings::value(kNames, kMarker);
    if (!marker.isEmpty())
        AppSettings::remove(kNames, kMarker);

    const AppSettingPairs sites = AppSettings::values(kSites);
    const AppSettingPairs names = AppSettings::values(kNames);
    const AppSettingPairs passes = AppSettings::values(kPasses);
    const qsizetype n = sites.size();

    AppSettings::remove(kSites);
    AppSettings::remove(kNames);
    AppSettings::remove(kPasses);

    SiteListAfterRemoval result;
    auto writeAt = [&](qsizetype from, qsizetype to) {
        const QString key = QString::number(to);
        AppSettings::setValue(kSites, key, valueAt(sites, from));
        AppSettings::setValue(kNames, key, valueAt(names, from));
        AppSettings::setValue(kPasses, key, valueAt(passes, from));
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
            AppSettings::setValue(kNames, kMarker, marker); // not ours to judge; keep it as it was
        } else if (m != p) {
            if (m > p)
                --m;
            AppSettings::setValue(kNames, kMarker, QString::number(m));
            result.marker = m;
        }
    }
    return result;
}
