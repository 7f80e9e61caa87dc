// One transfer through our FTP client layer, timed from the connect to the end of the
// transfer (as curl's time_total is), printed as bytes per second.
// Usage: bench_secure_transfer sftp|ftps HOST:PORT USER START_FOLDER up|down LOCAL REMOTE_NAME
// The password (may be empty: SFTP then logs in by key) is the first line of standard input.
// The server is the loopback one the benchmark script started: its key or certificate is
// trusted on first sight and remembered in the script's own HOME.

#include "KitSite.h"
#include "core/ftp/FtpClient.h"
#include "core/ftp/HostTrust.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

namespace {

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pelmora"));
    const QStringList args = app.arguments();
    if (args.size() != 8) {
        std::fprintf(stderr, "usage: %s sftp|ftps HOST:PORT USER START up|down LOCAL REMOTE < password\n", argv[0]);
        return 2;
    }
    QTextStream in(stdin);
    const QString password = in.readLine();
    const bool up = args.at(5) == QLatin1String("up");
    const QString local = args.at(6);

    TrustOwnServer trust;
    FtpClient client;
    client.setHostTrust(&trust);
    client.setProtocol(args.at(1) == QLatin1String("sftp") ? RemoteProtocol::Sftp : RemoteProtocol::FtpTls);
    client.setStartFolder(args.at(4));
    QElapsedTimer clock;
    clock.start();
    if (!client.connect(args.at(2), args.at(3), password)) {
        std::fprintf(stderr, "login failed: %s\n", qPrintable(client.lastError()));
        return 1;
    }
    const double loginSeconds = clock.nsecsElapsed() / 1e9;
    const bool ok = up ? client.putFile(local, args.at(7), TransferType::Binary)
                       : client.getFile(args.at(7), local, TransferType::Binary);
    const double seconds = clock.nsecsElapsed() / 1e9;
    if (!ok) {
        std::fprintf(stderr, "%s failed: %s\n", up ? "upload" : "download", qPrintable(client.lastError()));
        return 1;
    }
    client.close();
    if (qEnvironmentVariableIsSet("BENCH_VERBOSE"))
        std::fprintf(stderr, "login %.4f s, whole %.4f s\n", loginSeconds, seconds);
    std::printf("%.0f\n", QFileInfo(local).size() / seconds);
    return 0;
}
