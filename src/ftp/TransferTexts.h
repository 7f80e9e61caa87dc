#pragma once

#include "core/transfer/TransferJob.h"

#include <QString>

// The words the transfers panel and the status line use for jobs.
namespace TransferTexts {

QString action(const TransferJob &job);
QString state(TransferState state);
// "12.5 KB", "3.0 MB": binary units, one decimal from KB on.
QString bytes(qint64 n);
// "done of total", or "done" while the total is unknown; "" for jobs that move no bytes.
QString progress(const TransferJob &job);
// "1.2 MB/s"; "" when not running.
QString speed(const TransferJob &job);
// "m:ss" or "h:mm:ss"; "" when it cannot be told.
QString timeLeft(const TransferJob &job);
// The line a batch ends with: "12 files uploaded, 1 failed". firstFailure, when given, follows
// the failed count ("12 files uploaded, 1 failed: Permission denied.").
QString batchLine(const TransferBatchSummary &summary, const QString &firstFailure = {});

} // namespace TransferTexts
