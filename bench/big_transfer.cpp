// One file up or down through the transfer engine, as the transfers panel sends it (one job
// on the site's queue), for the one-big-file benchmark (bench/big_transfer.sh runs it beside
// curl). Prints the seconds from the job's enqueueing to its end, login included.
// Usage: bench_big_transfer upload|download ftp|ftps|sftp LOCAL_FILE REMOTE_FOLDER
// upload puts LOCAL_FILE into REMOTE_FOLDER under its own name; download brings
// REMOTE_FOLDER/<name of LOCAL_FILE> to LOCAL_FILE. The server comes from the BENCH_*
// variables of the site benchmark kit's env file; its key or certificate is trusted on first
// sight (the kit's own loopback servers). BENCH_SIZE: the size a download is announced with;
// BENCH_THEN_DOWN=PATH: after an upload, the file back to PATH over the same connection (a
// second line); BENCH_CONNECTIONS: the site's connections (1); BENCH_DIGEST=1: each job reads
// the file's SHA-256 too, as the site panel's do for a site with a local folder (its sync record).

#include "KitSite.h"
#include "core/ftp/HostTrust.h"
#include "core/transfer/TransferEngine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>

#include <cstdio>

namespace {

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pelmora"));
    const QStringList args = app.arguments();
    if (args.size() != 5 || (args[1] != QLatin1String("upload") && args[1] != QLatin1String("download"))) {
        std::fprintf(stderr, "usage: %s upload|download ftp|ftps|sftp LOCAL_FILE REMOTE_FOLDER\n", argv[0]);
        return 2;
    }
    const bool upload = args[1] == QLatin1String("upload");
    const QFileInfo local(args[3]);
    QString folder = args[4];
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    const TransferSite site = kitSite(args[2], qEnvironmentVariableIntValue("BENCH_CONNECTIONS"));

    TrustOwnServer trust;
    TransferEngine engine(&trust);
    QEventLoop loop;
    bool ok = false;
    QObject::connect(&engine, &TransferEngine::jobFinished, &loop, [&](TransferJobId id) {
        const std::optional<TransferJob> job = engine.job(id);
        ok = job && job->state == TransferState::Finished;
        if (job && !ok)
            std::fprintf(stderr, "failed: %s\n", qPrintable(job->reason));
        loop.quit();
    });
    QElapsedTimer clock;
    clock.start();
    const bool digest = qEnvironmentVariableIntValue("BENCH_DIGEST") == 1;
    if (upload) {
        engine.upload(site, {local.absoluteFilePath()}, args[4], digest);
    } else {
        // As the site panel asks for it: the size from the server's listing.
        TransferItem item;
        item.remotePath = folder + local.fileName();
        item.localPath = local.absoluteFilePath();
        item.size = qEnvironmentVariable("BENCH_SIZE", QStringLiteral("-1")).toLongLong();
        item.digest = digest;
        engine.enqueue(site, TransferKind::Download, {item});
    }
    loop.exec();
    std::printf("%.3f\n", clock.nsecsElapsed() / 1e9);
    // After an upload, the file back down over the connection the upload used (the engine
    // keeps it a while), as a user who sends a file and fetches it again does.
    if (upload && ok && qEnvironmentVariableIsSet("BENCH_THEN_DOWN")) {
        clock.start();
        TransferItem item;
        item.remotePath = folder + local.fileName();
        item.localPath = qEnvironmentVariable("BENCH_THEN_DOWN");
        item.size = local.size();
        item.digest = digest;
        engine.enqueue(site, TransferKind::Download, {item});
        loop.exec();
        std::printf("%.3f\n", clock.nsecsElapsed() / 1e9);
    }
    return ok ? 0 : 1;
}
