/*
 * Keeps the list of upload sites in the application settings, one section per field, with a site's
 * position as the key in each of them. site() gathers one position into a struct, and an empty url
 * there means that no site is listed. Storing a new site shifts the others down one, so the
 * sections and the last-used marker have to move together, which is why this runs inside a
 * settings transaction. Passwords pass through storePassword(), which tries the keyring first and
 * falls back to the scrambled form; a flag per site records which of the two holds it.
 */
#include "core/ftp/SiteList.h"

#include "core/common/Logging.h"
#include "core/files/AppSettings.h"
#include "core/files/SettingsStore.h"
#include "core/ftp/Keyring.h"
#include "core/ftp/Scrambler.h"

#include <QDir>
#include <QMap>
#include <functional>

// The keyring is held by reference and must outlive the list.
SiteList::SiteList(const SettingsStore &store, const Keyring &keyring)
    : m_settings(store)
    , m_keyring(keyring)
{
}

bool SiteList::isEmpty() const
{
    // Position 0 stands for the whole list: new sites go in there, so an empty entry at "0" means
    // there are none.
    return m_settings.value(sitesSection, QStringLiteral("0")).isEmpty();
}

// Does no range check. A position with nothing stored comes back with an empty url and default
// details, and callers test the url to see whether a site is there.
SiteList::UploadSite SiteList::site(int position) const
{
    const QString key = QString::number(position);
    UploadSite s{m_settings.value(sitesSection, key), m_settings.value(namesSection, key),
                 m_settings.value(passesSection, key), {}, false};
    s.details.protocol = protocolFromName(m_settings.value(protocolsSection, key));
    s.details.port = m_settings.value(portsSection, key).toInt();
    // Only the exact word "active" turns passive mode off, so a site with no stored mode is
    // passive.
    s.details.passive = m_settings.value(modesSection, key) != QLatin1String("active");
    s.details.startFolder = m_settings.value(foldersSection, key);
    s.details.localFolder = m_settings.value(localFoldersSection, key);
    s.details.uploadOnSave = m_settings.value(uploadOnSaveSection, key) == QLatin1String("1");
    s.details.keyFile = m_settings.value(keyFilesSection, key);
    bool counted = false;
    const int connections = m_settings.value(connectionsSection, key).toInt(&counted);
    // A stored "50" becomes 10 and "0" becomes 1; a missing or unreadable number gives the default
    // of 2.
    s.details.connections = counted ? qBound(1, connections, maxConnections) : defaultConnections;
    // Each pattern ends with a line break, so a list emptied on purpose ("\n") differs from
    // none stored (""), which is the default list.
    if (const QString stored = m_settings.value(exclusionsSection, key); !stored.isEmpty())
        s.details.exclusions = stored.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    s.passwordInKeyring = m_settings.value(keyringSection, key) == QLatin1String("1");
    return s;
}

// These texts are what the settings hold, and protocolFromName() compares them exactly. Changing
// one here alone would turn sites already stored with it into plain FTP.
QString SiteList::protocolName(RemoteProtocol protocol)
{
    switch (protocol) {
    case RemoteProtocol::FtpTls:
        return QStringLiteral("FTP over TLS");
    case RemoteProtocol::Sftp:
        return QStringLiteral("SFTP");
    case RemoteProtocol::Ftp:
        break;
    }
    return QStringLiteral("FTP");
}

// Anything unknown, an empty entry included, is plain FTP.
RemoteProtocol SiteList::protocolFromName(const QString &name)
{
    if (name == QLatin1String("FTP over TLS"))
        return RemoteProtocol::FtpTls;
    if (name == QLatin1String("SFTP"))
        return RemoteProtocol::Sftp;
    return RemoteProtocol::Ftp;
}

// Expects the scheme at the very start, after blanks are trimmed, in upper or lower case. An
// unknown scheme gives nullopt just as a missing one does.
std::optional<RemoteProtocol> SiteList::protocolOfScheme(const QString &url)
{
    const QString t = url.trimmed();
    if (t.startsWith(QLatin1String("sftp://"), Qt::CaseInsensitive))
        return RemoteProtocol::Sftp;
    if (t.startsWith(QLatin1String("ftps://"), Qt::CaseInsensitive))
        return RemoteProtocol::FtpTls;
    if (t.startsWith(QLatin1String("ftp://"), Qt::CaseInsensitive))
        return RemoteProtocol::Ftp;
    return std::nullopt;
}

namespace {

// Writes each detail section, with "" for several defaults, so values an earlier site left at this
// position are replaced. site() is the reader of these forms, and the two must change together.
// inKeyring comes from storePassword(), as SiteDetails has no such field.
void writeDetails(const AppSettings &settings, int position, const SiteList::SiteDetails &d, bool inKeyring)
{
    const QString key = QString::number(position);
    settings.setValue(SiteList::protocolsSection, key, SiteList::protocolName(d.protocol));
    settings.setValue(SiteList::portsSection, key, d.port > 0 ? QString::number(d.port) : QString());
    settings.setValue(SiteList::modesSection, key, d.passive ? QStringLiteral("passive") : QStringLiteral("active"));
    settings.setValue(SiteList::foldersSection, key, d.startFolder);
    settings.setValue(SiteList::localFoldersSection, key, d.localFolder);
    settings.setValue(SiteList::uploadOnSaveSection, key, d.uploadOnSave ? QStringLiteral("1") : QString());
    settings.setValue(SiteList::keyringSection, key, inKeyring ? QStringLiteral("1") : QString());
    settings.setValue(SiteList::keyFilesSection, key, d.keyFile);
    settings.setValue(SiteList::connectionsSection, key,
                          d.connections == SiteList::defaultConnections ? QString() : QString::number(d.connections));
    QString exclusions;
    if (d.exclusions) {
        // The patterns "*.o" and "tmp" build "\n*.o\ntmp\n", and the leading break is then cut
        // off. With no pattern left after blank ones are skipped, the lone "\n" stays and reads
        // back as an empty list, while nullopt writes "" and reads back as the default.
        exclusions = QStringLiteral("\n");
        for (const QString &pattern : *d.exclusions)
            if (!pattern.trimmed().isEmpty())
                exclusions += pattern.trimmed() + QLatin1Char('\n');
        if (exclusions.size() > 1)
            exclusions.remove(0, 1);
    }
    settings.setValue(SiteList::exclusionsSection, key, exclusions);
}

// Rewrites every detail section with its keys mapped by move (-1 drops the entry). Keys
// go by number, not by order: a site stored before the details existed has none.
void remapDetails(const AppSettings &settings, const std::function<int(int)> &move)
{
    for (const QString &section : SiteList::detailSections) {
        // The moved entries are collected before the section is cleared and rewritten. Moving them
        // in place could overwrite an entry not yet read: 0 going to 1 would replace the old 1.
        // Keys that are not numbers, and targets outside 0 to 11, are dropped.
        QMap<int, QString> moved;
        for (const auto &pair : settings.values(section)) {
            bool ok = false;
            const int k = pair.first.toInt(&ok);
            const int to = ok ? move(k) : -1;
            if (to >= 0 && to < SiteList::capacity)
                moved.insert(to, pair.second);
        }
        settings.remove(section);
        for (auto it = moved.cbegin(); it != moved.cend(); ++it)
            settings.setValue(section, QString::number(it.key()), it.value());
    }
}

} // namespace

// The password's stored form: "" when it went to the keyring (or is not kept).
QString SiteList::storePassword(const QString &url, const QString &user, const QString &password, bool save,
                                const QString &key, bool *inKeyring)
{
    *inKeyring = false;
    // "" with inKeyring false is what hasStoredPassword() later reads as no password.
    if (!save)
        return QString();
    if (m_keyring.available()) {
        QString why;
        if (m_keyring.store(Keyring::accountOf(url, user), password, &why)) {
            *inKeyring = true;
            return QString();
        }
        qCWarning(lcFtp) << "the keyring did not take the password of" << Keyring::accountOf(url, user)
                         << "(it is kept scrambled):" << why;
    }
    return scramblePassword(password, key);
}

std::optional<QString> SiteList::keyringPassword(const UploadSite &site) const
{
    QString why;
    const std::optional<QString> stored = m_keyring.read(Keyring::accountOf(site.url, site.user), &why);
    if (!stored)
        qCWarning(lcFtp) << "the keyring gave no password for" << Keyring::accountOf(site.url, site.user) << ":" << why;
    return stored;
}

// A failure is logged and not returned, so callers go on changing the list even when the keyring
// keeps its entry.
void SiteList::forgetKeyringPassword(const UploadSite &site)
{
    if (!site.passwordInKeyring)
        return;
    QString why;
    if (!m_keyring.remove(Keyring::accountOf(site.url, site.user), &why))
        qCWarning(lcFtp) << "the keyring kept the password of" << Keyring::accountOf(site.url, site.user) << ":" << why;
}

// The checks for a missing site and for a duplicate come before the first write. After them the
// password is settled in plain form, stored under the new address and user, and then the fields
// are written at the same position.
SiteList::UpdateResult SiteList::updateSite(int position, const SiteEdit &edit, const QString &key)
{
    if (position < 0 || position >= capacity)
        return UpdateResult::NoSuchSite;
    const UploadSite old = site(position);
    if (old.url.isEmpty())
        return UpdateResult::NoSuchSite;
    // The site's own position is skipped, so an edit that leaves the URL as it was is no
    // duplicate.
    for (int p = 0; p < capacity; ++p)
        if (p != position && !site(p).url.isEmpty() && site(p).url == edit.url)
            return UpdateResult::Duplicate;

    QString plain;
    bool save = false;
    switch (edit.password) {
    case SiteEdit::Password::Keep:
        // The password is fetched while the old address and user are still in the settings, since
        // the keyring account is formed from them.
        save = hasStoredPassword(position);
        if (save)
            plain = storedPasswordOf(position, key);
        break;
    case SiteEdit::Password::Replace:
        save = true;
        plain = edit.newPassword;
        break;
    case SiteEdit::Password::Forget:
        break;
    }
    // Read again because storedPasswordOf() may just have moved a scrambled password into the
    // keyring; old would still say that it is not there.
    const UploadSite now = site(position);
    SettingsStore::Transaction transaction(m_settings.store());
    bool inKeyring = false;
    // An empty password counts as none, so Replace with "" stores nothing.
    const QString stored = storePassword(edit.url, edit.user, plain, save && !plain.isEmpty(), key, &inKeyring);
    plain.fill(QChar(0));
    // The keyring names an entry by address and user: one under the old names goes.
    if (now.passwordInKeyring && (!inKeyring || Keyring::accountOf(now.url, now.user) != Keyring::accountOf(edit.url, edit.user)))
        forgetKeyringPassword(now);
    const QString k = QString::number(position);
    m_settings.setValue(sitesSection, k, edit.url);
    m_settings.setValue(namesSection, k, edit.user);
    m_settings.setValue(passesSection, k, stored);
    writeDetails(m_settings, position, edit.details, inKeyring);
    transaction.commit();
    return UpdateResult::Updated;
}

// Touches these two sections alone and leaves the other details as stored. A position out of range
// or without a site is ignored.
void SiteList::setPublishing(int position, const QString &localFolder, bool uploadOnSave)
{
    if (position < 0 || position >= capacity || site(position).url.isEmpty())
        return;
    const QString key = QString::number(position);
    m_settings.setValue(localFoldersSection, key, localFolder.trimmed());
    m_settings.setValue(uploadOnSaveSection, key, uploadOnSave ? QStringLiteral("1") : QString());
}

// Compares path text only: cleanPath() resolves ".." and doubled slashes but follows no links.
// Sites without a local folder, or with a relative one, are passed over.
std::optional<SiteList::LocalMatch> SiteList::siteForLocalFile(const QString &localPath) const
{
    if (localPath.isEmpty() || !QDir::isAbsolutePath(localPath))
        return std::nullopt;
    const QString file = QDir::cleanPath(localPath);
    std::optional<LocalMatch> best;
    qsizetype bestLength = -1;
    for (int p = 0; p < capacity; ++p) {
        const UploadSite s = site(p);
        if (s.url.isEmpty() || s.details.localFolder.trimmed().isEmpty())
            continue;
        const QString folder = QDir::cleanPath(s.details.localFolder.trimmed());
        if (!QDir::isAbsolutePath(folder))
            continue;
        // The closing slash keeps the folder "/srv/www" from claiming "/srv/www2/a.html".
        const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
        // The longest folder wins. With "/srv/www" (8 characters) and "/srv/www/blog" (13), the
        // file "/srv/www/blog/a.html" goes to the second as "a.html". Between equal folders the
        // lower position stays, as a later one must be strictly longer.
        if (!file.startsWith(prefix) || file.size() == prefix.size() || folder.size() <= bestLength)
            continue;
        best = LocalMatch{p, file.mid(prefix.size())};
        bestLength = folder.size();
    }
    return best;
}

// With p = 2, key 1 stays, 2 is dropped and 3 becomes 2. The sites, names and passwords sections
// and the marker are not touched here.
void SiteList::removeDetailsAt(int p)
{
    remapDetails(m_settings, [p](int k) { return k < p ? k : k == p ? -1 : k - 1; });
}

// Not a pure read: a scrambled password may move to the keyring on the way, which changes the
// settings. A caller holding an UploadSite from before the call has to read it again.
QString SiteList::storedPasswordOf(int position, const QString &key)
{
    const UploadSite s = site(position);
    if (s.passwordInKeyring)
        return keyringPassword(s).value_or(QString());
    if (s.storedPassword.isEmpty())
        return QString();
    // The same function scrambles and unscrambles, so key must be the one the password was stored
    // with.
    const QString plain = scramblePassword(s.storedPassword, key);
    // Moved into the keyring on first use, and then gone from the settings file.
    if (m_keyring.available()) {
        QString why;
        if (m_keyring.store(Keyring::accountOf(s.url, s.user), plain, &why)) {
            const QString k = QString::number(position);
            // Reached only once the keyring has taken the password. The flag is set before the
            // scrambled copy is cleared, so the settings name at least one place for it at each
            // step.
            m_settings.setValue(keyringSection, k, QStringLiteral("1"));
            m_settings.setValue(passesSection, k, QString());
        } else {
            qCWarning(lcFtp) << "the keyring did not take the password of" << Keyring::accountOf(s.url, s.user)
                             << "(it stays scrambled):" << why;
        }
    }
    return plain;
}

// Looks at the settings alone and does not ask the keyring, so true is no promise that the
// password can be read.
bool SiteList::hasStoredPassword(int position) const
{
    const UploadSite s = site(position);
    return s.passwordInKeyring || !s.storedPassword.isEmpty();
}

bool SiteList::isStoredPassword(int position, const QString &typed, const QString &key) const
{
    const UploadSite s = site(position);
    if (s.passwordInKeyring) {
        const std::optional<QString> stored = keyringPassword(s);
        return stored && *stored == typed;
    }
    // The typed text is scrambled and the scrambled forms compared. Unlike storedPasswordOf(),
    // this moves nothing into the keyring.
    return scramblePassword(typed, key) == s.storedPassword;
}

// Returned as stored text, so callers must parse it and allow for something that is no number. Its
// key "99" lies beyond the positions 0 to 11 and cannot clash with a site's user name.
QString SiteList::marker() const
{
    return m_settings.value(namesSection, markerKey);
}

void SiteList::setMarker(int position)
{
    m_settings.setValue(namesSection, markerKey, QString::number(position));
}

QString SiteList::stripScheme(const QString &url)
{
    const qsizetype p = url.indexOf(QLatin1String("://"));
    return p < 0 ? url : url.mid(p + 3);
}

bool SiteList::looksLikeHost(const QString &url)
{
    return url.contains(QLatin1Char('.'));
}

SiteList::StoreResult SiteList::storeNewSite(const QString &url, const QString &user, const QString &password,
                                             bool save, const QString &key, const SiteDetails &details)
{
    const QString zero = QStringLiteral("0");
    bool inKeyring = false;
    // The whole shift or none of it: a list cut off halfway loses a site and the marker.
    SettingsStore::Transaction transaction(m_settings.store());
    // The first site needs no shift and no duplicate check, and a marker already stored is left
    // alone.
    if (isEmpty()) {
        const QString stored = storePassword(url, user, password, save, key, &inKeyring);
        m_settings.setValue(sitesSection, zero, url);
        m_settings.setValue(namesSection, zero, user);
        m_settings.setValue(passesSection, zero, stored);
        writeDetails(m_settings, 0, details, inKeyring);
        transaction.commit();
        return StoreResult::Stored;
    }

    // The marker shares the user-name section; it is set aside while that section is
    // read as the site list.
    const QString oldMarker = marker();
    if (!oldMarker.isEmpty())
        m_settings.remove(namesSection, markerKey);
    // All three sections are read before anything is moved. The shift below writes from these
    // copies, so overwriting a position loses nothing.
    const AppSettingPairs sites = m_settings.values(sitesSection);
    const AppSettingPairs names = m_settings.values(namesSection);
    const AppSettingPairs passes = m_settings.values(passesSection);

    for (const auto &p : sites) {
        // This runs before any keyring call, so a refused site leaves the keyring as it was. The
        // marker taken out above is put back first.
        if (p.second == url) {
            if (!oldMarker.isEmpty())
                m_settings.setValue(namesSection, markerKey, oldMarker);
            return StoreResult::Duplicate;
        }
    }

    // The last site drops out of a full list; a password it kept in the keyring goes with it.
    forgetKeyringPassword(site(capacity - 1));
    // Stored after the dropped site's password is forgotten; the other way round, a shared keyring
    // account would lose the new password.
    const QString stored = storePassword(url, user, password, save, key, &inKeyring);
    m_settings.setValue(sitesSection, zero, url);
    m_settings.setValue(namesSection, zero, user);
    m_settings.setValue(passesSection, zero, stored);
    // Keys 0 to 10 become 1 to 11, and 11 drops out. This has to come before writeDetails(), or
    // the new site's details would be moved to position 1 with the rest.
    remapDetails(m_settings, [](int k) { return k <= menuEntries - 1 ? k + 1 : -1; });
    writeDetails(m_settings, 0, details, inKeyring);
    // j picks a pair from the copy, and the pair's own key decides where it goes. Names or
    // passwords may have fewer pairs than sites, hence the bounds check.
    const auto shift = [this](const QString &section, const AppSettingPairs &pairs, qsizetype j) {
        if (j >= pairs.size())
            return;
        bool ok = false;
        const int k = pairs[j].first.toInt(&ok);
        if (ok)
            m_settings.setValue(section, QString::number(k + 1), pairs[j].second);
    };
    // At most 11 pairs move, so in a full list the site from position 10 overwrites the one at 11.
    for (qsizetype j = 0; j < sites.size() && j <= menuEntries - 1; ++j) {
        shift(sitesSection, sites, j);
        shift(namesSection, names, j);
        shift(passesSection, passes, j);
    }

    if (!oldMarker.isEmpty()) {
        bool ok = false;
        // The marker follows its site: "3" becomes "4", while 11 would become 12, which is past
        // the end. Text that is no number is put back unchanged.
        const int m = oldMarker.toInt(&ok);
        if (!ok)
            m_settings.setValue(namesSection, markerKey, oldMarker);
        else if (m + 1 < capacity)
            m_settings.setValue(namesSection, markerKey, QString::number(m + 1));
        // A marker whose site just dropped out of the list names nothing: it goes.
    }
    transaction.commit();
    return StoreResult::Stored;
}

SiteList::StoreResult SiteList::storeNewSite(const QString &url, const QString &user, const QString &password,
                                             bool save, const QString &key)
{
    return storeNewSite(url, user, password, save, key, SiteDetails());
}

std::optional<SiteList::MenuState> SiteList::menuState() const
{
    const QString mark = marker();
    if (isEmpty())
        return std::nullopt;
    MenuState s;
    // Both lists are filled to 13 entries first, so slots without a site are blank and hidden, and
    // indexing below stays in range.
    for (int i = 0; i < menuSlots; ++i) {
        s.captions.append(QString());
        s.visible.append(false);
    }
    const AppSettingPairs sites = m_settings.values(sitesSection);
    s.captions[0] = m_settings.value(sitesSection, QStringLiteral("0"));
    s.visible[0] = true;
    // Stops at slot 10, so a site at position 11 is stored but gets no entry. An empty address
    // leaves its slot hidden.
    for (qsizetype i = 1; i < sites.size() && i < menuEntries; ++i) {
        if (!sites[i].second.isEmpty()) {
            s.captions[i] = sites[i].second;
            s.visible[i] = true;
        }
    }
    if (!mark.isEmpty()) {
        bool ok = false;
        const int m = mark.toInt(&ok);
        // A marker that is no number or lies outside 0 to 12 leaves checked at -1.
        if (ok && m >= 0 && m < menuSlots)
            s.checked = m;
    }
    return s;
}

