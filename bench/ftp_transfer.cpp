// Uploads and downloads one file through our FTP client layer and prints the
// throughput of each, in the same units as curl's speed figures (bytes per second).
// Usage: bench_ftp_transfer HOST:PORT USER LOCAL_FILE REMOTE_NAME DOWNLOAD_TO
// The password is read from the first line of standard input.

#include "core/ftp/FtpClient.h"
#include "core/ftp/Uploads.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6) {
        std::fprintf(stderr, "usage: %s HOST:PORT USER LOCAL REMOTE DOWNLOAD_TO < password\n", argv[0]);
        return 2;
    }
    QTextStream in(stdin);
    const QString password = in.readLine();
    const QString local = args.at(3), remote = args.at(4), downloadTo = args.at(5);
    const qint64 bytes = QFileInfo(local).size();

    FtpClient client;
    if (!client.connect(args.at(1), args.at(2), password)) {
        std::fprintf(stderr, "login failed: %s\n", qPrintable(client.lastError()));
        return 1;
    }
    const QString target = remotePath(client.currentDirectory(), remote);

    QElapsedTimer clock;
    clock.start();
    if (!client.putFile(local, target, TransferType::Binary)) {
        std::fprintf(stderr, "upload failed: %s\n", qPrintable(client.lastError()));
        return 1;
    }
    const double putSeconds = clock.nsecsElapsed() / 1e9;

    clock.restart();
    const SafeStoreResult safe = storeFileSafely(client, local, target, TransferType::Binary);
    const double safeSeconds = clock.nsecsElapsed() / 1e9;
    if (!safe.stored) {
        std::fprintf(stderr, "safe upload failed: %s\n", qPrintable(client.lastError()));
        return 1;
    }

    clock.restart();
    if (!client.getFile(target, downloadTo, TransferType::Binary)) {
        std::fprintf(stderr, "download failed: %s\n", qPrintable(client.lastError()));
        return 1;
    }
    const double getSeconds = clock.nsecsElapsed() / 1e9;
    client.close();

    std::printf("upload %.0f\nsafe_upload %.0f\ndownload %.0f\n", bytes / putSeconds, bytes / safeSeconds,
                bytes / getSeconds);
    return 0;
}
