#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The stored FTP sites: three parallel sections of the application settings, keyed by
// position ("0" = added last, up to "11"), and the last-used marker ("FTP Names" key "99").
namespace SiteList {

inline const QString sitesSection = QStringLiteral("FTP Sites");
inline const QString namesSection = QStringLiteral("FTP Names");
inline const QString passesSection = QStringLiteral("FTP Passes");
inline const QString markerKey = QStringLiteral("99");
constexpr int capacity = 12;
constexpr int menuSlots = 13;
constexpr int menuEntries = 11;     // positions 0-10 get a menu entry

struct UploadSite
{
    QString url;
    QString user;
    QString storedPassword;     // scrambled; "" when not saved
};

bool isEmpty();
UploadSite site(int position);
// "" when none.
QString marker();
void setMarker(int position);

// The URL box's text without its scheme: everything up to the first "://" goes.
QString stripScheme(const QString &url);
// A URL needs a "." to pass the check when leaving the URL box.
bool looksLikeHost(const QString &url);

enum class StoreResult { Stored, Duplicate };
// Puts a site at position 0 and moves the others down one (the one at position 11 drops
// out). The password is scrambled with key when save is set, else not kept. A URL that
// is already listed (exact comparison) changes nothing.
StoreResult storeNewSite(const QString &url, const QString &user, const QString &password, bool save,
                         const QString &key);

// What the Upload menu's 13 site slots show. nullopt when the list is empty: the slots
// then stay as they are.
struct MenuState
{
    QStringList captions;   // 13 entries
    QList<bool> visible;    // 13 entries
    int checked = -1;       // slot with the check mark, -1 for none
};
std::optional<MenuState> menuState();

} // namespace SiteList
