#pragma once

#include "core/ftp/FtpClient.h"

#include <QMetaType>
#include <QString>
#include <QtGlobal>

using TransferJobId = quint64;
using TransferBatchId = quint64;

enum class TransferKind : quint8 { Upload, Download, MakeFolder, Delete, Rename };
enum class TransferState : quint8 { Queued, Running, Finished, Failed, Cancelled };

// One job of the queue as the panel and its callers see it. Paths: local ones are absolute
// local paths, remote ones absolute paths on the server.
struct TransferJob
{
    TransferJobId id = 0;
    TransferBatchId batch = 0;
    TransferKind kind = TransferKind::Upload;
    TransferState state = TransferState::Queued;
    // An upload, download or delete of a folder: the folder and everything under it that
    // the site's exclusion list does not name.
    bool folder = false;
    // Where the job's path within its batch's folder starts in the path it is shown by (the
    // local one of an upload, the remote one otherwise): "blog/f99.html", not just "f99.html".
    int shownFrom = 0;
    QString localPath;
    QString remotePath;
    // Rename: the new absolute remote path.
    QString targetPath;
    // Bytes moved and the whole size (-1 while unknown); speed in bytes a second.
    qint64 done = 0;
    qint64 total = -1;
    qint64 bytesPerSecond = 0;
    // Why it failed or was cancelled; "" otherwise.
    QString reason;
    // A finished upload or download: the file as the server holds it (size and time where it
    // says), confirmed after the whole file arrived.
    RemoteStamp serverStamp;
    // Asked for: the SHA-256 of the local file, read while the job ran (empty when it could not be read).
    bool digest = false;
    QByteArray sha256;
    // A finished upload that asked for the digest: the local file's size and time (ms since the
    // epoch) read just before the engine read it to send, -1 when unknown. A record holds the
    // upload only while the file still has them (an edit during the upload is not taken for sent).
    qint64 localSize = -1;
    qint64 localModifiedMs = -1;

    bool isOver() const
    {
        return state == TransferState::Finished || state == TransferState::Failed || state == TransferState::Cancelled;
    }
    // Seconds until done at the present speed; -1 when that cannot be told.
    qint64 secondsLeft() const
    {
        if (state != TransferState::Running || total < 0 || bytesPerSecond <= 0)
            return -1;
        return (qMax<qint64>(0, total - done) + bytesPerSecond - 1) / bytesPerSecond;
    }
};

// How one batch (what one command or drop asked for) ended. Folders count as the files
// under them; make folder, delete and rename count as one each.
struct TransferBatchSummary
{
    TransferBatchId batch = 0;
    TransferKind kind = TransferKind::Upload;
    int finished = 0;
    int failed = 0;
    int cancelled = 0;
};

Q_DECLARE_METATYPE(TransferBatchSummary)
