#pragma once

#include "core/files/AppSettings.h"
#include "core/ftp/FtpClient.h"

#include <QString>
#include <QStringList>
#include <optional>

class Keyring;
class SettingsStore;

// The stored FTP sites: three parallel sections of the application settings, keyed by
// position ("0" = added last, up to "11"), and the last-used marker ("FTP Names" key "99").
// Passwords the user saves go to the keyring it is given when one runs; a keyring's failure
// is logged with its reason (pelmora.ftp) and the password is then kept scrambled.
class SiteList
{
public:
    // The list in store's application settings.
    SiteList(const SettingsStore &store, const Keyring &keyring);

    const Keyring &keyring() const { return m_keyring; }
    const AppSettings &settings() const { return m_settings; }

    static inline const QString sitesSection = QStringLiteral("FTP Sites");
    static inline const QString namesSection = QStringLiteral("FTP Names");
    static inline const QString passesSection = QStringLiteral("FTP Passes");
    static inline const QString markerKey = QStringLiteral("99");
    // How each site is reached, beside the three sections above and keyed the same way. A
    // site stored before these existed has none of them and gets the defaults.
    static inline const QString protocolsSection = QStringLiteral("FTP Protocols");
    static inline const QString portsSection = QStringLiteral("FTP Ports");
    static inline const QString modesSection = QStringLiteral("FTP Modes");
    static inline const QString foldersSection = QStringLiteral("FTP Folders");
    // "1" where the site's password is in the desktop keyring rather than in "FTP Passes".
    static inline const QString keyringSection = QStringLiteral("FTP Keyring");
    // The local folder that mirrors the start folder, and "1" where every save under it is
    // uploaded as well.
    static inline const QString localFoldersSection = QStringLiteral("FTP Local Folders");
    static inline const QString uploadOnSaveSection = QStringLiteral("FTP Upload On Save");
    // SFTP: a private key file the site logs in with, tried before the user's usual ones.
    static inline const QString keyFilesSection = QStringLiteral("FTP Key Files");
    // How many connections the site's transfers may open at once ("" for the default), and
    // what folder transfers skip, one pattern a line (no key: the default list).
    static inline const QString connectionsSection = QStringLiteral("FTP Connections");
    static inline const QString exclusionsSection = QStringLiteral("FTP Exclusions");
    static inline const QStringList detailSections = {protocolsSection,    portsSection,       modesSection,
                                                      foldersSection,      keyringSection,     localFoldersSection,
                                                      uploadOnSaveSection, keyFilesSection,    connectionsSection,
                                                      exclusionsSection};
    static constexpr int defaultConnections = 2;
    static constexpr int maxConnections = 10;
    static constexpr int capacity = 12;
    static constexpr int menuSlots = 13;
    static constexpr int menuEntries = 11; // positions 0-10 get a menu entry

    struct SiteDetails
    {
        RemoteProtocol protocol = RemoteProtocol::Ftp;
        int port = 0;               // 0: the protocol's own
        bool passive = true;
        QString startFolder;        // "" for the login folder
        QString localFolder;        // "" for none
        bool uploadOnSave = false;
        QString keyFile;            // SFTP: "" for the user's usual keys only
        int connections = defaultConnections;
        // What folder transfers skip; nullopt for the transfer queue's default list.
        std::optional<QStringList> exclusions;
    };

    struct UploadSite
    {
        QString url;
        QString user;
        QString storedPassword;     // scrambled; "" when not saved
        SiteDetails details;
        bool passwordInKeyring = false;
    };

    // The names the protocols are stored and shown with.
    static QString protocolName(RemoteProtocol protocol);
    static RemoteProtocol protocolFromName(const QString &name);
    // The protocol a scheme in front of a typed address chooses ("sftp://", "ftps://";
    // "ftp://" is plain FTP); nullopt when there is no scheme.
    static std::optional<RemoteProtocol> protocolOfScheme(const QString &url);

    bool isEmpty() const;
    UploadSite site(int position) const;
    // "" when none.
    QString marker() const;
    void setMarker(int position);

    // The URL box's text without its scheme: everything up to the first "://" goes.
    static QString stripScheme(const QString &url);
    // A URL needs a "." to pass the check when leaving the URL box.
    static bool looksLikeHost(const QString &url);

    enum class StoreResult { Stored, Duplicate };
    // Puts a site at position 0 and moves the others down one (the one at position 11 drops
    // out). When save is set the password goes to the desktop keyring when one runs, else it
    // is stored scrambled with key; otherwise it is not kept. A URL that is already listed
    // (exact comparison) changes nothing.
    StoreResult storeNewSite(const QString &url, const QString &user, const QString &password, bool save,
                             const QString &key, const SiteDetails &details);
    // With the default details.
    StoreResult storeNewSite(const QString &url, const QString &user, const QString &password, bool save,
                             const QString &key);

    // The plain password of the site at position, from the keyring or unscrambled; "" when
    // none is stored or the keyring cannot be read. A scrambled one is moved into the keyring
    // when one runs (and removed from the settings).
    QString storedPasswordOf(int position, const QString &key);
    // Whether a typed password is the one stored for the site (keyring or scrambled).
    bool isStoredPassword(int position, const QString &typed, const QString &key) const;
    // The site at position has a stored password (keyring or scrambled).
    bool hasStoredPassword(int position) const;

    // Every detail of a listed site, as Edit Site changes it. The site keeps its position.
    struct SiteEdit
    {
        QString url;
        QString user;
        enum class Password { Keep, Replace, Forget } password = Password::Keep;
        QString newPassword;        // with Replace
        SiteDetails details;
    };
    enum class UpdateResult { Updated, Duplicate, NoSuchSite };
    // Duplicate when another listed site has the new URL (exact comparison); nothing
    // changes then. A kept password follows the site to its new address and user.
    UpdateResult updateSite(int position, const SiteEdit &edit, const QString &key);

    // Changes the local folder and the Upload on Save choice of a listed site.
    void setPublishing(int position, const QString &localFolder, bool uploadOnSave);

    // The site whose local folder holds the file at localPath (the innermost one when folders
    // nest), with the file's path relative to that folder ("/"-separated); nullopt for none.
    struct LocalMatch
    {
        int position = -1;
        QString relativePath;
    };
    std::optional<LocalMatch> siteForLocalFile(const QString &localPath) const;

    // The detail sections after the site at position p left the list (later keys move up).
    void removeDetailsAt(int p);
    // A password the site kept in the keyring is deleted there (a failure is logged).
    void forgetKeyringPassword(const UploadSite &site);

    // What the Upload menu's 13 site slots show. nullopt when the list is empty: the slots
    // then stay as they are.
    struct MenuState
    {
        QStringList captions;   // 13 entries
        QList<bool> visible;    // 13 entries
        int checked = -1;       // slot with the check mark, -1 for none
    };
    std::optional<MenuState> menuState() const;

private:
    QString storePassword(const QString &url, const QString &user, const QString &password, bool save,
                          const QString &key, bool *inKeyring);
    // The site's password from the keyring; nullopt (with the reason logged) when it has none.
    std::optional<QString> keyringPassword(const UploadSite &site) const;

    AppSettings m_settings;
    const Keyring &m_keyring;
};
