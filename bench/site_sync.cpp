// A site's sync from the command line, the way the sync commands do it: compare through the
// site's sync record, then the uploads on the transfer engine, each recorded once confirmed.
// Usage: bench_site_sync upload|sync|dryrun ftp|ftps|sftp LOCAL REMOTE CONNECTIONS
// (upload: everything, as a first upload; sync: what changed since; dryrun: how many would go)
// The server comes from the BENCH_* variables of the site benchmark kit's env file; its key
// or certificate is trusted on first sight (the kit's own loopback servers), and the record
// lives in the process's own HOME.

#include "KitSite.h"
#include "core/ftp/HostTrust.h"
#include "core/ftp/RemoteSession.h"
#include "core/transfer/ExclusionList.h"
#include "core/transfer/SiteSync.h"
#include "core/transfer/SyncRun.h"
#include "core/transfer/TransferEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStandardPaths>

#include <cstdio>
#include <vector>

namespace {

QString env(const char *name)
{
    return qEnvironmentVariable(name);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pelmora"));
    const QStringList args = app.arguments();
    if (args.size() != 6) {
        std::fprintf(stderr, "usage: %s upload|sync|dryrun ftp|ftps|sftp LOCAL REMOTE CONNECTIONS\n", argv[0]);
        return 2;
    }
    const QString action = args[1], proto = args[2], local = QDir::cleanPath(args[3]), remoteRoot = args[4];
    SiteLogin login;
    if (proto == QLatin1String("sftp")) {
        login.details.protocol = RemoteProtocol::Sftp;
        login.url = env("BENCH_HOST") + QLatin1Char(':') + env("BENCH_PORT_SFTP");
        login.user = env("BENCH_SSH_USER");
    } else {
        login.details.protocol = proto == QLatin1String("ftps") ? RemoteProtocol::FtpTls : RemoteProtocol::Ftp;
        login.url = env("BENCH_HOST") + QLatin1Char(':') + env(proto == QLatin1String("ftps") ? "BENCH_PORT_FTPS" : "BENCH_PORT_FTP");
        login.user = env("BENCH_FTP_USER");
        login.password = env("BENCH_FTP_PASS");
    }
    TransferSite site;
    site.login = login;
    site.connections = qMax(1, args[5].toInt());
    site.exclusions = ExclusionList::defaults();
    site.mode = TransferMode::Binary; // as the sync commands send
    const ExclusionList exclusions(site.exclusions);

    // PELMORA_BENCH_PHASES=1 prints where the time goes.
    const bool phases = qEnvironmentVariableIsSet("PELMORA_BENCH_PHASES");
    QElapsedTimer clock;
    clock.start();
    const auto phase = [&](const char *what) {
        if (phases)
            std::fprintf(stderr, "%6lld ms %s\n", qlonglong(clock.elapsed()), what);
    };
    TrustOwnServer trust;
    std::vector<std::unique_ptr<RemoteSession>> sessions;
    QList<FtpClient *> clients;
    sessions.push_back(std::make_unique<RemoteSession>(login, &trust));
    if (!sessions.front()->ensureConnected()) {
        std::fprintf(stderr, "cannot log in: %s\n", qPrintable(sessions.front()->lastError()));
        return 1;
    }
    for (auto &more : SiteSync::logIn(login, site.connections - 1, &trust))
        sessions.push_back(std::move(more));
    for (const auto &s : sessions)
        clients.append(&s->client());
    phase("logged in");
    if (action == QLatin1String("upload"))
        clients.first()->createDirectory(remoteRoot); // the first upload starts on an empty server

    const QString recordFile = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/sync.db");
    SyncRecord record(recordFile, SyncRecord::siteKey(proto, login.url, 0, login.user, remoteRoot, local));
    // A first upload starts the site over: whatever an earlier run recorded is gone with the
    // server's copy.
    if (action == QLatin1String("upload"))
        record.clear();
    SiteSync sync(record, local, remoteRoot, [&](const QString &path, bool folder) { return exclusions.excludes(path, folder); });
    QString error;
    const auto comparison = sync.compare(clients, &error);
    phase("compared");
    if (!comparison) {
        std::fprintf(stderr, "compare failed: %s\n", qPrintable(error));
        return 1;
    }
    // What a sync sends up: new and changed files (never a conflict or a deletion unasked).
    QList<SyncItem> uploads;
    for (const SyncItem &item : comparison->items)
        if (item.checkedByDefault && item.direction == SyncDirection::Upload)
            uploads.append(item);
    if (action == QLatin1String("dryrun")) {
        std::printf("BENCH_WOULD %lld\n", qlonglong(uploads.size()));
        return 0;
    }
    TransferEngine engine(&trust);
    SyncRun run(engine, site, sync);
    int failed = 0;
    QObject::connect(&engine, &TransferEngine::jobFinished, [&](TransferJobId id) {
        const auto job = engine.job(id);
        if (job && job->state != TransferState::Finished) {
            ++failed;
            std::fprintf(stderr, "%s: %s\n", qPrintable(job->localPath), qPrintable(job->reason));
        }
    });
    const QStringList notStarted = run.apply(uploads, *comparison, std::move(sessions));
    if (run.isRunning()) {
        QEventLoop loop;
        QObject::connect(&run, &SyncRun::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    phase("transferred");
    std::printf("uploaded %lld, failed %d\n", qlonglong(uploads.size()) - failed - notStarted.size(),
                failed + int(notStarted.size()));
    return failed + notStarted.size() == 0 ? 0 : 1;
}
