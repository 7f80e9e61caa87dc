#pragma once

#include <QString>
#include <optional>

// Site passwords in the desktop keyring (the Secret Service on the session bus). Each
// call waits for the keyring's answer. Without a keyring every call fails and the site
// list keeps its scrambled form instead.
namespace PasswordStore {

// A Secret Service is running on the session bus now.
bool keyringAvailable();

// The keyring entry of one site: its user name and URL (a URL is listed once).
QString accountOf(const QString &url, const QString &user);

bool store(const QString &account, const QString &password, QString *error = nullptr);
// nullopt when there is none or the keyring cannot be read (error says which).
std::optional<QString> read(const QString &account, QString *error = nullptr);
bool remove(const QString &account, QString *error = nullptr);

} // namespace PasswordStore
