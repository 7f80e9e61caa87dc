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

    const AppSettings &settings = list.settings();
    // The marker lives among the user names; take it out before that section is read as the list.
    const QString marker = settings.value(kNames, kMarker);
    if (!marker.isEmpty())
        settings.remove(kNames, kMarker);

    const AppSettingPairs sites = settings.values(kSites);
    const AppSettingPairs names = settings.values(kNames);
    const AppSettingPairs passes = settings.values(kPasses);
    const qsizetype n = sites.size();

    settings.remove(kSites);
    settings.remove(kNames);
    settings.remove(kPasses);

    SiteListAfterRemoval result;
    auto writeAt = [&](qsizetype from, qsizetype to) {
        const QString key = QString::number(to);
        settings.setValue(kSites, key, valueAt(sites, from));
        settings.setValue(kNames, key, valueAt(names, from));
        settings.setValue(kPasses, key, valueAt(passes, from));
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
            settings.setValue(kNames, kMarker, marker); // not ours to judge; keep it as it was
        } else if (m != p) {
            if (m > p)
                --m;
            settings.setValue(kNames, kMarker, QString::number(m));
            result.marker = m;
        }
    }
    return result;
}
