// A whole folder up or down through the transfer engine, from the command line, for the site
// benchmark (bench/site_transfer.sh runs it beside lftp and rclone).
// Usage: bench_site_transfer upload|download ftp|ftps|sftp LOCAL REMOTE CONNECTIONS
// upload puts LOCAL's contents into REMOTE; download brings REMOTE's contents into LOCAL.
// The server comes from the BENCH_* variables of the site benchmark kit's env file; its key
// or certificate is trusted on first sight (the kit's own loopback servers).

#include "KitSite.h"
#include "core/ftp/HostTrust.h"
#include "core/transfer/TransferEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>

#include <cstdio>

namespace {

// Runs one batch to its end; false when a job failed (each failure is printed).
bool runBatch(TransferEngine &engine, TransferBatchId batch)
{
    QEventLoop loop;
    bool ok = true;
    const auto done = QObject::connect(&engine, &TransferEngine::batchFinished, &loop,
                                       [&](const TransferBatchSummary &s) {
                                           if (s.batch != batch)
                                               return;
                                           ok = s.failed == 0 && s.cancelled == 0;
                                           loop.quit();
                                       });
    const auto failed = QObject::connect(&engine, &TransferEngine::jobFinished, &loop, [&](TransferJobId id) {
        const std::optional<TransferJob> job = engine.job(id);
        if (job && job->state == TransferState::Failed)
            std::fprintf(stderr, "failed: %s: %s\n", qPrintable(job->remotePath), qPrintable(job->reason));
    });
    loop.exec();
    QObject::disconnect(done);
    QObject::disconnect(failed);
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pelmora"));
    const QStringList args = app.arguments();
    if (args.size() != 6 || (args[1] != QLatin1String("upload") && args[1] != QLatin1String("download"))) {
        std::fprintf(stderr, "usage: %s upload|download ftp|ftps|sftp LOCAL REMOTE CONNECTIONS\n", argv[0]);
        return 2;
    }
    const bool upload = args[1] == QLatin1String("upload");
    const QString proto = args[2];
    const QString local = QDir(args[3]).absolutePath();
    const QString remote = args[4];

    const TransferSite site = kitSite(proto, args[5].toInt());

    TrustOwnServer trust;
    TransferEngine engine(&trust);
    QElapsedTimer clock;
    clock.start();
    bool ok = true;
    if (upload) {
        ok = runBatch(engine, engine.makeFolder(site, remote));
        QStringList entries;
        for (const QString &name :
             QDir(local).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name))
            entries << local + QLatin1Char('/') + name;
        ok = ok && runBatch(engine, engine.upload(site, entries, remote));
    } else {
        TransferItem folder;
        folder.localPath = local;
        folder.remotePath = remote;
        folder.folder = true;
        ok = runBatch(engine, engine.enqueue(site, TransferKind::Download, {folder}));
    }
    const int files = engine.jobCount();
    std::printf("%s %s: %d jobs in %.2f s%s\n", qPrintable(args[1]), qPrintable(proto), files, clock.elapsed() / 1000.0,
                ok ? "" : " (with failures)");
    return ok ? 0 : 1;
}
