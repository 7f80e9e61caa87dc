/*
 * Decides whether a server's SSH host key is accepted, and keeps the keys and certificate
 * fingerprints the user trusts on disk. settleHostKey drives the host key path: KnownHosts::check
 * compares the offered key with two known_hosts files, a HostTrust object carries the question or
 * warning to the user, and KnownHosts::remember appends an accepted key. TrustedCertificates
 * stores fingerprints through the same append helper, but leaves comparing them to its caller.
 * Nothing is cached: each lookup reads the files again, so a line added between two calls counts
 * at once.
 */
#include "core/ftp/HostTrust.h"

#include "core/common/Prompter.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

// Only an explicit Yes counts as trust; whatever else the prompter returns refuses the host.
bool PromptingHostTrust::trustNewHost(const QString &question)
{
    return m_prompter.message(QString(), question, MsgButtons::YesNo, MsgIcon::Question) == MsgAnswer::Yes;
}

void PromptingHostTrust::refusedChangedHost(const QString &warning)
{
    m_prompter.message(QString(), warning, MsgButtons::Ok, MsgIcon::Critical);
}

std::optional<QString> PromptingHostTrust::keyPassphrase(const QString &keyFile)
{
    InputRequest r;
    r.prompt = QCoreApplication::translate("HostTrust", "Passphrase for the key %1:").arg(keyFile);
    r.password = true;
    return m_prompter.input(r);
}

// A SHA-256 digest is 32 bytes, which base64 writes as 44 characters ending in one "="; without
// it, 43 follow the prefix.
QString sha256Fingerprint(const QByteArray &data)
{
    const QByteArray b64 = QCryptographicHash::hash(data, QCryptographicHash::Sha256)
                               .toBase64(QByteArray::OmitTrailingEquals);
    return QStringLiteral("SHA256:") + QString::fromLatin1(b64);
}

namespace {

// AppDataLocation depends on the application's and organization's names, so these must be set
// before the first call. A later change would point to another folder, and the stored trust would
// not be found.
QString dataFolderFile(const QString &name)
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QLatin1Char('/') + name;
}

// Appends one line to a file of the program's own, kept private to the user.
bool appendLine(const QString &file, const QByteArray &line, QString *error)
{
    const QFileInfo info(file);
    if (!QDir().mkpath(info.absolutePath())) {
        if (error)
            *error = QStringLiteral("Cannot create the folder ") + info.absolutePath();
        return false;
    }
    // The whole file is read and written anew, because QSaveFile replaces it only in commit(); a
    // failure before that leaves the old content in place. An old file that cannot be read stops
    // the call, since going on would replace it with the new line alone.
    QFile old(file);
    QByteArray content;
    if (old.exists()) {
        if (!old.open(QIODevice::ReadOnly)) {
            if (error)
                *error = old.errorString();
            return false;
        }
        content = old.readAll();
        old.close();
        // A file edited by hand may lack its last line break; the new entry would then run into
        // the last one and spoil both.
        if (!content.isEmpty() && !content.endsWith('\n'))
            content.append('\n');
    }
    content.append(line).append('\n');
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) {
        if (error)
            *error = out.errorString();
        return false;
    }
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A short write counts as a failure too: commit() is then not reached, and the file on disk
    // stays as it was.
    if (out.write(content) != content.size() || !out.commit()) {
        if (error)
            *error = out.errorString();
        return false;
    }
    return true;
}

// A file that is missing or cannot be opened gives no lines, so a first run simply finds no entry.
// A final line break yields an empty last element, which callers have to skip.
QList<QByteArray> readLines(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll().split('\n');
}

// One host pattern of a known_hosts line against "host" or "[host]:port".
bool patternMatches(const QString &pattern, const QString &entry)
{
    // The hashed form is |1|salt|hash. Splitting it at "|" gives an empty part, "1", the salt and
    // the hash, hence 4 parts. The host cannot be read back from it, so the entry is hashed with
    // the line's salt as the HMAC key and the digests are compared.
    if (pattern.startsWith(QLatin1String("|1|"))) {
        const QStringList parts = pattern.split(QLatin1Char('|'));
        if (parts.size() != 4)
            return false;
        const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
        const QByteArray hash = QByteArray::fromBase64(parts[3].toLatin1());
        return QMessageAuthenticationCode::hash(entry.toUtf8(), salt, QCryptographicHash::Sha1) == hash;
    }
    if (pattern.contains(QLatin1Char('*')) || pattern.contains(QLatin1Char('?'))) {
        const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern),
                                    QRegularExpression::CaseInsensitiveOption);
        return re.match(entry).hasMatch();
    }
    return pattern.compare(entry, Qt::CaseInsensitive) == 0;
}

bool hostListMatches(const QString &list, const QString &entry)
{
    bool matched = false;
    for (const QString &p : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (p.startsWith(QLatin1Char('!'))) {
            if (patternMatches(p.mid(1), entry))
                return false;
        } else if (patternMatches(p, entry)) {
            // No return yet, as a later negation can still overturn this match.
            matched = true;
        }
    }
    return matched;
}

} // namespace

QString ownKnownHostsFile()
{
    return dataFolderFile(QStringLiteral("known_hosts"));
}

QString trustedCertificatesFile()
{
    return dataFolderFile(QStringLiteral("trusted_certificates"));
}

QString userKnownHostsFile()
{
    return QDir::homePath() + QStringLiteral("/.ssh/known_hosts");
}

KnownHosts::KnownHosts(const QString &userFile, const QString &ownFile)
    : m_userFile(userFile)
    , m_ownFile(ownFile)
{
}

// check and remember both build the entry here, so they agree on its form. Port 2222 of nas
// becomes "[nas]:2222", which a key remembered for plain "nas" does not match.
QString KnownHosts::hostEntry(const QString &host, int port)
{
    return port == 22 ? host : QLatin1Char('[') + host + QStringLiteral("]:") + QString::number(port);
}

// The blob opens with a 4-byte big-endian length and then that many characters of type name: 00 00
// 00 0b, then the 11 characters of "ssh-ed25519".
QString KnownHosts::keyType(const QByteArray &keyBlob)
{
    if (keyBlob.size() < 4)
        return QString();
    const quint32 n = (quint32(uchar(keyBlob[0])) << 24) | (quint32(uchar(keyBlob[1])) << 16)
                      | (quint32(uchar(keyBlob[2])) << 8) | quint32(uchar(keyBlob[3]));
    // The length is part of the server's data, so it is held against the bytes that really follow
    // before it is used.
    if (n == 0 || n > 64 || qsizetype(n) > keyBlob.size() - 4)
        return QString();
    return QString::fromLatin1(keyBlob.mid(4, n));
}

// Revoked outranks Known, and Known outranks Changed. A revoked line for the offered key returns
// at once, even after a matching line. Otherwise one match outweighs any differing keys, so a host
// with several keys on file passes with any of them. With no line for the host, both results keep
// their default, Unknown.
KnownHosts::Result KnownHosts::check(const QString &host, int port, const QByteArray &keyBlob) const
{
    const QString entry = hostEntry(host, port);
    const QString type = keyType(keyBlob);
    // Every line of both files is read before deciding: a revocation holds wherever it
    // stands, and a key of any type on record for the host makes another key a change.
    Result known;
    Result changed;
    for (const QString &file : {m_userFile, m_ownFile}) {
        for (const QByteArray &raw : readLines(file)) {
            const QString line = QString::fromUtf8(raw).trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            QStringList f = line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
            bool revoked = false;
            if (!f.isEmpty() && f[0].startsWith(QLatin1Char('@'))) {
                if (f[0] == QLatin1String("@revoked"))
                    revoked = true;
                else
                    continue; // certificate authorities are not used here
                f.removeFirst();
            }
            // Host list, type and key are required; further fields, such as a comment, are
            // ignored. With the marker removed above, marked and plain lines have their fields in
            // the same places.
            if (f.size() < 3 || !hostListMatches(f[0], entry))
                continue;
            const QByteArray blob = QByteArray::fromBase64(f[2].toLatin1());
            if (revoked) {
                // A revoked key other than the offered one does not say which key the host should
                // show, so it does not lead to Changed.
                if (blob == keyBlob)
                    return {Match::Revoked, QString(), file};
                continue;
            }
            if (blob == keyBlob && f[1] == type) {
                if (known.match != Match::Known)
                    known = {Match::Known, QString(), file};
            } else if (changed.match == Match::Unknown) {
                changed = {Match::Changed, sha256Fingerprint(blob), file};
            }
        }
    }
    return known.match == Match::Known ? known : changed;
}

bool KnownHosts::remember(const QString &host, int port, const QByteArray &keyBlob, QString *error) const
{
    const QString type = keyType(keyBlob);
    // Without a type the line would have just two fields, and check would skip it on the next
    // connection.
    if (type.isEmpty()) {
        if (error)
            *error = QStringLiteral("The host key cannot be read.");
        return false;
    }
    return appendLine(m_ownFile, (hostEntry(host, port) + QLatin1Char(' ') + type).toUtf8() + ' ' + keyBlob.toBase64(),
                      error);
}

TrustedCertificates::TrustedCertificates(const QString &file)
    : m_file(file)
{
}

QString TrustedCertificates::fingerprint(const QString &host, int port) const
{
    const QString site = host + QLatin1Char(':') + QString::number(port);
    QString found;
    for (const QByteArray &raw : readLines(m_file)) {
        const QStringList f = QString::fromUtf8(raw).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (f.size() == 2 && f[0].compare(site, Qt::CaseInsensitive) == 0)
            found = f[1]; // the last one written holds
    }
    return found;
}

// Replacing a fingerprint is just another append: the older line stays, and fingerprint() passes
// over it by taking the last match.
bool TrustedCertificates::remember(const QString &host, int port, const QString &fingerprint, QString *error) const
{
    return appendLine(m_file, (host + QLatin1Char(':') + QString::number(port) + QLatin1Char(' ') + fingerprint).toUtf8(),
                      error);
}

QString changedHostWarning(bool hostKey, const QString &host, const QString &known, const QString &offered,
                           const QString &file)
{
    const QString shownWhat = hostKey ? QCoreApplication::translate("FtpClient", "host key")
                                      : QCoreApplication::translate("FtpClient", "certificate");
    // All four values go into one arg() call, which fills the markers in a single pass. In chained
    // calls, a "%1" inside an inserted value could be taken for a marker.
    QString warning = QCoreApplication::translate("FtpClient", "WARNING: The %1 of %2 has changed.\nKnown fingerprint: %3\n"
                                                               "Offered fingerprint: %4\n")
                          .arg(shownWhat, host, known.isEmpty() ? QCoreApplication::translate("FtpClient", "(revoked)") : known,
                               offered);
    warning += QCoreApplication::translate("FtpClient", "Someone may be listening in on the connection, or the "
                                                        "server's %1 was replaced. The connection was refused.")
                   .arg(shownWhat);
    if (hostKey)
        warning += QCoreApplication::translate("FtpClient", " If the change is expected, remove the old key from %1.").arg(file);
    return warning;
}

// error must not be null, since the refusals write to it unchecked; an accepted key leaves it
// alone.
bool settleHostKey(HostTrust &trust, const QString &host, int port, const QByteArray &keyBlob, QString *error)
{
    const KnownHosts known(userKnownHostsFile(), ownKnownHostsFile());
    const KnownHosts::Result check = known.check(host, port, keyBlob);
    const QString offered = sha256Fingerprint(keyBlob);
    switch (check.match) {
    case KnownHosts::Match::Known:
        return true;
    case KnownHosts::Match::Changed:
    case KnownHosts::Match::Revoked:
        // These two cases never reach the question below, so the user cannot wave a changed key
        // through; the record in the file has to be edited first.
        trust.refusedChangedHost(changedHostWarning(true, host, check.knownFingerprint, offered, check.file));
        *error = QStringLiteral("The host key of %1 has changed (known %2, offered %3); the connection was refused.")
                     .arg(host, check.match == KnownHosts::Match::Revoked ? QStringLiteral("(revoked)") : check.knownFingerprint,
                          offered);
        return false;
    case KnownHosts::Match::Unknown:
        break;
    }
    const QString question =
        QCoreApplication::translate("FtpClient", "The host key of %1 is not known.\nFingerprint: %2\nDo you trust this host?");
    if (!trust.trustNewHost(question.arg(host, offered))) {
        *error = QStringLiteral("The host key of %1 was not trusted (%2).").arg(host, offered);
        return false;
    }
    QString why;
    // A yes that cannot be saved refuses the connection as well, so true means that the key is on
    // file.
    if (!known.remember(host, port, keyBlob, &why)) {
        *error = QStringLiteral("The trusted host key could not be remembered: ") + why;
        return false;
    }
    return true;
}
