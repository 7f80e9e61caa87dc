/*
 * Stores the sites as three parallel settings sections (address, user name, password) in which the
 * same number belongs to the same site. A new site goes in at 0 and the others move up by one. The
 * marker, the position of the site used last, lives among the user names, so it has to be taken
 * out before that section is read as a list and must move along with its site.
 */
#include "ftp/SiteList.h"

#include "files/AppSettings.h"
#include "files/SettingsStore.h"
#include "ftp/Scrambler.h"

int siteIndex = 0;

namespace SiteList {

bool isEmpty()
{
    // Position 0 is filled whenever there are sites, so it alone tells whether the list is empty.
    return getAppSetting(sitesSection, QStringLiteral("0")).isEmpty();
}

UploadSite site(int position)
{
    const QString key = QString::number(position);
    return {getAppSetting(sitesSection, key), getAppSetting(namesSection, key), getAppSetting(passesSection, key)};
}

QString marker()
{
    return getAppSetting(namesSection, markerKey);
}

void setMarker(int position)
{
    saveAppSetting(namesSection, markerKey, QString::number(position));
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
    // Without save an empty password is stored, which keeps the three sections at the same
    // numbers.
    const QString stored = save ? scramblePassword(password, key) : QString();
    const QString zero = QStringLiteral("0");
    // The whole shift or none of it: a list cut off halfway loses a site and the marker.
    SettingsStore::Transaction transaction;
    if (isEmpty()) {
        saveAppSetting(sitesSection, zero, url);
        saveAppSetting(namesSection, zero, user);
        saveAppSetting(passesSection, zero, stored);
        transaction.commit();
        return StoreResult::Stored;
    }

    // The marker shares the user-name section; it is set aside while that section is
    // read as the site list.
    const QString oldMarker = marker();
    if (!oldMarker.isEmpty())
        deleteAppSetting(namesSection, markerKey);
    // All three lists are read before anything is written, since position 0 is about to be
    // overwritten and its old values are still needed for 1.
    const AppSettingPairs sites = getAllAppSettings(sitesSection);
    const AppSettingPairs names = getAllAppSettings(namesSection);
    const AppSettingPairs passes = getAllAppSettings(passesSection);

    for (const auto &p : sites) {
        // The whole address must match exactly, and the user name is not looked at: the same
        // address under another user is also a duplicate.
        if (p.second == url) {
            if (!oldMarker.isEmpty())
                saveAppSetting(namesSection, markerKey, oldMarker);
            return StoreResult::Duplicate;
        }
    }

    saveAppSetting(sitesSection, zero, url);
    saveAppSetting(namesSection, zero, user);
    saveAppSetting(passesSection, zero, stored);
    // Moves one entry up: key 2 is written again as key 3. The values come from the lists read
    // earlier, so going upwards overwrites nothing that is still needed. A section with fewer
    // entries is passed over, and so is a key that is not a number.
    const auto shift = [](const QString &section, const AppSettingPairs &pairs, qsizetype j) {
        if (j >= pairs.size())
            return;
        bool ok = false;
        const int k = pairs[j].first.toInt(&ok);
        if (ok)
            saveAppSetting(section, QString::number(k + 1), pairs[j].second);
    };
    for (qsizetype j = 0; j < sites.size() && j <= menuEntries - 1; ++j) {
        shift(sitesSection, sites, j);
        shift(namesSection, names, j);
        shift(passesSection, passes, j);
    }

    if (!oldMarker.isEmpty()) {
        bool ok = false;
        // The marked site has moved up too, so marker 2 becomes 3. A marker that is not a number
        // is put back as it was.
        const int m = oldMarker.toInt(&ok);
        if (!ok)
            saveAppSetting(namesSection, markerKey, oldMarker);
        else if (m + 1 < capacity)
            saveAppSetting(namesSection, markerKey, QString::number(m + 1));
        // A marker whose site just dropped out of the list names nothing: it goes.
    }
    transaction.commit();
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
    const AppSettingPairs sites = getAllAppSettings(sitesSection);
    s.captions[0] = getAppSetting(sitesSection, QStringLiteral("0"));
    s.visible[0] = true;
    // Starts at 1 because slot 0 was read by its key above. An entry with an empty address leaves
    // its slot hidden.
    for (qsizetype i = 1; i < sites.size() && i < menuEntries; ++i) {
        if (!sites[i].second.isEmpty()) {
            s.captions[i] = sites[i].second;
            s.visible[i] = true;
        }
    }
    if (!mark.isEmpty()) {
        bool ok = false;
        const int m = mark.toInt(&ok);
        // A marker outside the slots, or one that is not a number, leaves checked at its initial
        // value.
        if (ok && m >= 0 && m < menuSlots)
            s.checked = m;
    }
    return s;
}

} // namespace SiteList
