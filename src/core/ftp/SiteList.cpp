#include "core/ftp/SiteList.h"

#include "core/files/AppSettings.h"
#include "core/ftp/Scrambler.h"

namespace SiteList {

bool isEmpty()
{
    return AppSettings::value(sitesSection, QStringLiteral("0")).isEmpty();
}

UploadSite site(int position)
{
    const QString key = QString::number(position);
    return {AppSettings::value(sitesSection, key), AppSettings::value(namesSection, key), AppSettings::value(passesSection, key)};
}

QString marker()
{
    return AppSettings::value(namesSection, markerKey);
}

void setMarker(int position)
{
    AppSettings::setValue(namesSection, markerKey, QString::number(position));
}

QString stripScheme(const QString &url)
{
    const qsizetype p = url.indexOf(QLatin1String("://"));
    return p < 0 ? url : url.mid(p + 3);
}

bool looksLikeHost(const QString &url)
{
    return url.contains(QLatin1Char('.'));
}

StoreResult storeNewSite(const QString &url, const QString &user, const QString &password, bool save,
                         const QString &key)
{
    const QString stored = save ? scramblePassword(password, key) : QString();
    const QString zero = QStringLiteral("0");
    if (isEmpty()) {
        AppSettings::setValue(sitesSection, zero, url);
        AppSettings::setValue(namesSection, zero, user);
        AppSettings::setValue(passesSection, zero, stored);
        return StoreResult::Stored;
    }

    // The marker shares the user-name section; it is set aside while that section is
    // read as the site list.
    const QString oldMarker = marker();
    if (!oldMarker.isEmpty())
        AppSettings::remove(namesSection, markerKey);
    const AppSettingPairs sites = AppSettings::values(sitesSection);
    const AppSettingPairs names = AppSettings::values(namesSection);
    const AppSettingPairs passes = AppSettings::values(passesSection);

    for (const auto &p : sites) {
        if (p.second == url) {
            if (!oldMarker.isEmpty())
                AppSettings::setValue(namesSection, markerKey, oldMarker);
            return StoreResult::Duplicate;
        }
    }

    AppSettings::setValue(sitesSection, zero, url);
    AppSettings::setValue(namesSection, zero, user);
    AppSettings::setValue(passesSection, zero, stored);
    const auto shift = [](const QString &section, const AppSettingPairs &pairs, qsizetype j) {
        if (j >= pairs.size())
            return;
        bool ok = false;
        const int k = pairs[j].first.toInt(&ok);
        if (ok)
            AppSettings::setValue(section, QString::number(k + 1), pairs[j].second);
    };
    for (qsizetype j = 0; j < sites.size() && j <= menuEntries - 1; ++j) {
        shift(sitesSection, sites, j);
        shift(namesSection, names, j);
        shift(passesSection, passes, j);
    }

    if (!oldMarker.isEmpty()) {
        bool ok = false;
        const int m = oldMarker.toInt(&ok);
        if (!ok)
            AppSettings::setValue(namesSection, markerKey, oldMarker);
        else if (m + 1 < capacity)
            AppSettings::setValue(namesSection, markerKey, QString::number(m + 1));
        // A marker whose site just dropped out of the list names nothing: it goes.
    }
    return StoreResult::Stored;
}

std::optional<MenuState> menuState()
{
    const QString mark = marker();
    if (isEmpty())
        return std::nullopt;
    MenuState s;
    for (int i = 0; i < menuSlots; ++i) {
        s.captions.append(QString());
        s.visible.append(false);
    }
    const AppSettingPairs sites = AppSettings::values(sitesSection);
    s.captions[0] = AppSettings::value(sitesSection, QStringLiteral("0"));
    s.visible[0] = true;
    for (qsizetype i = 1; i < sites.size() && i < menuEntries; ++i) {
        if (!sites[i].second.isEmpty()) {
            s.captions[i] = sites[i].second;
            s.visible[i] = true;
        }
    }
    if (!mark.isEmpty()) {
        bool ok = false;
        const int m = mark.toInt(&ok);
        if (ok && m >= 0 && m < menuSlots)
            s.checked = m;
    }
    return s;
}

} // namespace SiteList
