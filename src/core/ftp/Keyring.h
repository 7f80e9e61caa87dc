#pragma once

#include <QString>
#include <optional>

// Site passwords in the desktop keyring (the Secret Service on the session bus). Each
// call waits for the keyring's answer. Without a keyring every call fails (with that as
// its reason) and the site list keeps its scrambled form instead. A failure's reason is
// the keyring's own text; it never holds the password.
class Keyring
{
public:
    // service: the name the entries are filed under.
    explicit Keyring(const QString &service = QStringLiteral("Pelmora FTP"));

    // A Secret Service is running on the session bus now.
    bool available() const;

    // The keyring entry of one site: its user name and URL (a URL is listed once).
    static QString accountOf(const QString &url, const QString &user);

    bool store(const QString &account, const QString &password, QString *error = nullptr) const;
    // nullopt when there is none or the keyring cannot be read (error says which).
    std::optional<QString> read(const QString &account, QString *error = nullptr) const;
    bool remove(const QString &account, QString *error = nullptr) const;

private:
    QString m_service;
};
