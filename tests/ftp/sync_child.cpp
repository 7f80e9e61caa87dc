// Sends a site's local folder to its server the way a sync does (compare, then the uploads on
// the transfer engine, each recorded once confirmed), so that a test can kill it at any moment.
// sync_child PROTOCOL HOST:PORT USER PASSWORD LOCAL REMOTE RECORD KEY
// Prints "done" when every upload is over.

#include "core/ftp/HostTrust.h"
#include "core/ftp/RemoteSession.h"
#include "core/transfer/SiteSync.h"
#include "core/transfer/SyncRun.h"
#include "core/transfer/TransferEngine.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <cstdio>

namespace {
class TrustAll : public HostTrust
{
public:
    bool trustNewHost(const QString &) override { return true; }
    void refusedChangedHost(const QString &) override {}
    std::optional<QString> keyPassphrase(const QString &) override { return std::nullopt; }
};
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pelmora"));
    const QStringList a = app.arguments();
    if (a.size() != 9)
        return 2;
    TransferSite site;
    site.login.url = a[2];
    site.login.user = a[3];
    site.login.password = a[4];
    site.login.details.protocol = SiteList::protocolFromName(a[1]);
    site.mode = TransferMode::Binary; // as the sync commands send
    TrustAll trust;
    std::vector<std::unique_ptr<RemoteSession>> sessions;
    sessions.push_back(std::make_unique<RemoteSession>(site.login, &trust));
    RemoteSession &session = *sessions.front();
    if (!session.ensureConnected()) {
        std::fprintf(stderr, "%s\n", qPrintable(session.lastError()));
        return 1;
    }
    SyncRecord record(a[7], a[8]);
    SiteSync sync(record, a[5], a[6], {});
    QString error;
    const auto comparison = sync.compare({&session.client()}, &error);
    if (!comparison) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    QList<SyncItem> uploads;
    for (const SyncItem &item : comparison->items)
        if (item.direction == SyncDirection::Upload)
            uploads.append(item);
    TransferEngine engine(&trust);
    SyncRun run(engine, site, sync);
    run.apply(uploads, *comparison, std::move(sessions));
    if (run.isRunning()) {
        QEventLoop loop;
        QObject::connect(&run, &SyncRun::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    std::printf("done\n");
    return 0;
}
