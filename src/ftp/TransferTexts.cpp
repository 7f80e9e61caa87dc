/*
 * Turns transfer jobs, their states and batch totals into translated text. progress and speed both
 * send their byte counts through bytes, and bytes and batchLine send theirs through counted for
 * the singular or plural form. Nothing is kept between calls. A value that does not apply or
 * cannot be told comes back as an empty string, so a caller can show the result without testing
 * the job first.
 */
#include "ftp/TransferTexts.h"

#include <QCoreApplication>

namespace {

// These are free functions with no QObject::tr of their own, so the translation context is named
// here by hand. It has to match the context in the translation files.
QString tr(const char *text)
{
    return QCoreApplication::translate("TransferTexts", text);
}

// English has one form for one and another for every other count.
QString counted(int n, const char *one, const char *many)
{
    return tr(n == 1 ? one : many).arg(n);
}

} // namespace

namespace TransferTexts {

QString action(const TransferJob &job)
{
    switch (job.kind) {
    case TransferKind::Upload:
        return job.folder ? tr("Upload folder") : tr("Upload");
    case TransferKind::Download:
        return job.folder ? tr("Download folder") : tr("Download");
    case TransferKind::MakeFolder:
        return tr("New folder");
    case TransferKind::Delete:
        return job.folder ? tr("Delete folder") : tr("Delete");
    case TransferKind::Rename:
        return tr("Rename");
    }
    // Reached only for a kind that no case names. Leaving out a default label lets compilers that
    // check switches warn when a new kind is added.
    return QString();
}

QString state(TransferState state)
{
    switch (state) {
    case TransferState::Queued:
        return tr("Queued");
    case TransferState::Running:
        return tr("Running");
    case TransferState::Finished:
        return tr("Finished");
    case TransferState::Failed:
        return tr("Failed");
    case TransferState::Cancelled:
        return tr("Cancelled");
    }
    return QString();
}

QString bytes(qint64 n)
{
    if (n < 1024)
        return counted(int(n), "%1 byte", "%1 bytes");
    static const char *const units[] = {"KB", "MB", "GB", "TB"};
    double value = double(n) / 1024.0;
    int unit = 0;
    // Stopping at unit 3 keeps the index inside the four names, so very large sizes stay in TB.
    // For example 1572864 bytes start as 1536.0 KB, are divided once more and give "1.5 MB".
    while (value >= 1024.0 && unit < 3) {
        value /= 1024.0;
        ++unit;
    }
    return QStringLiteral("%1 %2").arg(value, 0, 'f', 1).arg(QLatin1String(units[unit]));
}

QString progress(const TransferJob &job)
{
    const bool movesBytes = (job.kind == TransferKind::Upload || job.kind == TransferKind::Download) && !job.folder;
    if (!movesBytes)
        return QString();
    // A negative total means the size is not known. A total of 0 is a real size and gives "0 bytes
    // of 0 bytes".
    if (job.total < 0)
        return bytes(job.done);
    return tr("%1 of %2").arg(bytes(job.done), bytes(job.total));
}

QString speed(const TransferJob &job)
{
    if (job.state != TransferState::Running || job.bytesPerSecond <= 0)
        return QString();
    return bytes(job.bytesPerSecond) + tr("/s");
}

QString timeLeft(const TransferJob &job)
{
    const qint64 s = job.secondsLeft();
    if (s < 0)
        return QString();
    // 3725 seconds give 3725 / 3600 = 1, 62 % 60 = 2 and 3725 % 60 = 5, shown as "1:02:05". Below
    // an hour the minutes are not padded, so 125 gives "2:05".
    if (s >= 3600)
        return QStringLiteral("%1:%2:%3").arg(s / 3600).arg(s / 60 % 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

QString batchLine(const TransferBatchSummary &summary, const QString &firstFailure)
{
    // The leading count covers finished jobs only. A batch where all three uploads failed reads "0
    // files uploaded, 3 failed".
    const int n = summary.finished;
    QString line;
    switch (summary.kind) {
    case TransferKind::Upload:
        line = counted(n, "%1 file uploaded", "%1 files uploaded");
        break;
    case TransferKind::Download:
        line = counted(n, "%1 file downloaded", "%1 files downloaded");
        break;
    case TransferKind::MakeFolder:
        line = counted(n, "%1 folder made", "%1 folders made");
        break;
    case TransferKind::Delete:
        line = counted(n, "%1 item deleted", "%1 items deleted");
        break;
    case TransferKind::Rename:
        line = counted(n, "%1 item renamed", "%1 items renamed");
        break;
    }
    if (summary.failed > 0) {
        line += tr(", %1 failed").arg(summary.failed);
        if (!firstFailure.isEmpty())
            line += QStringLiteral(": ") + firstFailure;
    }
    if (summary.cancelled > 0)
        line += tr(", %1 cancelled").arg(summary.cancelled);
    return line;
}

} // namespace TransferTexts
