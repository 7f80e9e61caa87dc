#include "core/ftp/Uploads.h"

#include "core/common/RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace {

// The transfer library turns every LF of a text upload into CR LF on the wire, even one
// that already follows a CR, so a page saved with CR LF would go out as CR CR LF (and a
// server that keeps the wire's line ends would store doubled breaks). Handing it the
// text with LF line ends makes the wire carry exactly one CR LF per line.
bool copyWithLfLineEnds(const QString &local, QTemporaryFile &copy)
{
    QFile in(local);
    if (!RegularFile::openForReading(in) || !copy.open())
        return false;
    bool pendingCr = false;
    while (!in.atEnd()) {
        QByteArray chunk = in.read(1 << 16);
        if (chunk.isEmpty())
            return false;
        QByteArray out;
        out.reserve(chunk.size() + 1);
        for (const char c : chunk) {
            if (pendingCr && c != '\n')
                out.append('\r');
            pendingCr = c == '\r';
            if (!pendingCr)
                out.append(c);
        }
        if (copy.write(out) != out.size())
            return false;
    }
    if (pendingCr && copy.write("\r", 1) != 1)
        return false;
    return copy.flush();
}

} // namespace

SafeStoreResult storeFileSafely(FtpClient &client, const QString &local, const QString &remote,
                                TransferType type, bool confirm)
{
    SafeStoreResult result;
    // Only a regular file is sent; a pipe or a device would block or never end.
    if (!RegularFile::isRegular(local)) {
        result.reason = QFileInfo::exists(local) ? QStringLiteral("%1 is not a regular file.").arg(local)
                                                 : QStringLiteral("%1 was not found.").arg(local);
        return result;
    }
    const QString temp = temporaryUploadName(remote);
    result.temporary = temp;

    QTemporaryFile textCopy;
    QString source = local;
    if (type == TransferType::Ascii) {
        if (!copyWithLfLineEnds(local, textCopy)) {
            result.reason = QStringLiteral("The text copy of %1 could not be made.").arg(local);
            return result;
        }
        source = textCopy.fileName();
    }
    std::optional<RemoteStamp> written;
    if (!client.putFile(source, temp, type, confirm ? &written : nullptr)) {
        result.reason = client.lastError();
        // Whatever part of it arrived must not stay behind; failing here changes nothing.
        client.deleteFile(temp);
        return result;
    }
    // The data is all there: from here a cancel would only leave it under its temporary name
    // (or, cut between the server's rename and its reply, stored yet reported cancelled).
    // The last steps run to their end; the client's own timeouts still bound them.
    struct Uncancellable
    {
        FtpClient &client;
        FtpProgress *progress = client.progressReporter();
        explicit Uncancellable(FtpClient &c) : client(c) { client.setProgress(nullptr); }
        ~Uncancellable() { client.setProgress(progress); }
    } finishing(client);
    if (confirm) {
        const std::optional<RemoteStamp> stamp = written ? written : client.stat(temp);
        const qint64 size = QFileInfo(local).size();
        if (stamp)
            result.stamp = *stamp;
        if (stamp && type == TransferType::Binary && stamp->size >= 0 && stamp->size != size) {
            result.reason = QStringLiteral("The server received %1 of the %2 bytes of %3.").arg(stamp->size).arg(size).arg(local);
            client.deleteFile(temp);
            return result;
        }
    }
    if (client.renameFile(temp, remote)) {
        result.stored = true;
        return result;
    }
    result.reason = client.lastError();
    // Some servers refuse to rename onto an existing name. Move the old file aside rather
    // than deleting it, so that it can be put back if the second rename fails too.
    const QString aside = temporaryUploadName(remote);
    if (client.renameFile(remote, aside)) {
        if (client.renameFile(temp, remote)) {
            client.deleteFile(aside);
            result.stored = true;
            result.reason.clear();
            return result;
        }
        result.reason = client.lastError();
        client.renameFile(aside, remote);
    }
    result.leftOnServer = temp;
    return result;
}
