#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// What the FTP client layer needs from the person at the screen while it logs in: a
// decision about a server it has not seen before, the notice that a known server showed
// another key, and the passphrase of a key file. The layer itself never asks anything.
class HostTrust
{
public:
    virtual ~HostTrust() = default;
    // An unknown host key or an untrusted certificate; true when the user trusts it.
    virtual bool trustNewHost(const QString &question) = 0;
    // A changed key or certificate was refused; warning names both fingerprints.
    virtual void refusedChangedHost(const QString &warning) = 0;
    // nullopt when the user gave none.
    virtual std::optional<QString> keyPassphrase(const QString &keyFile) = 0;
};

class Prompter;

// The program's own: asks through the prompter.
class PromptingHostTrust : public HostTrust
{
public:
    explicit PromptingHostTrust(Prompter &prompter) : m_prompter(prompter) {}
    bool trustNewHost(const QString &question) override;
    void refusedChangedHost(const QString &warning) override;
    std::optional<QString> keyPassphrase(const QString &keyFile) override;

private:
    Prompter &m_prompter;
};

// For a client with no one to ask: trusts nothing new, has no passphrase.
class RefusingHostTrust : public HostTrust
{
public:
    bool trustNewHost(const QString &) override { return false; }
    void refusedChangedHost(const QString &) override {}
    std::optional<QString> keyPassphrase(const QString &) override { return std::nullopt; }
};

// "SHA256:" + unpadded base64 of the SHA-256 of data (a key blob or a DER certificate),
// the form OpenSSH shows.
QString sha256Fingerprint(const QByteArray &data);

// Host keys in OpenSSH's known_hosts format: the user's file (read, never written) and the
// program's own file (read, and appended to when the user trusts a new key).
class KnownHosts
{
public:
    KnownHosts(const QString &userFile, const QString &ownFile);

    enum class Match { Known, Unknown, Changed, Revoked };
    struct Result
    {
        Match match = Match::Unknown;
        QString knownFingerprint; // the key on file, for Changed
        QString file;             // where it is on file, for Changed
    };
    // keyBlob is the server's public key in SSH wire form (its type name first).
    Result check(const QString &host, int port, const QByteArray &keyBlob) const;
    bool remember(const QString &host, int port, const QByteArray &keyBlob, QString *error) const;

    // "host", or "[host]:port" when the port is not 22.
    static QString hostEntry(const QString &host, int port);
    // The key type named inside a key blob ("ssh-ed25519", ...); "" when unreadable.
    static QString keyType(const QByteArray &keyBlob);

private:
    QString m_userFile;
    QString m_ownFile;
};

// Fingerprints of certificates the user trusted, one per site ("host:port SHA256:..." lines).
class TrustedCertificates
{
public:
    explicit TrustedCertificates(const QString &file);
    // "" when none is remembered.
    QString fingerprint(const QString &host, int port) const;
    bool remember(const QString &host, int port, const QString &fingerprint, QString *error) const;

private:
    QString m_file;
};

// The warning shown when a known server offers another host key or certificate (known is
// "" for a revoked key); file is where the key is on record ("" for a certificate).
QString changedHostWarning(bool hostKey, const QString &host, const QString &known, const QString &offered,
                           const QString &file);

// Decides about a server's host key before anything of the login is sent: a key on file
// passes; a changed or revoked one is refused with the warning; an unknown one is asked
// about and remembered when trusted. False with *error set when refused.
bool settleHostKey(HostTrust &trust, const QString &host, int port, const QByteArray &keyBlob, QString *error);

// The program's own trust files, in its data folder.
QString ownKnownHostsFile();
QString trustedCertificatesFile();
QString userKnownHostsFile();
