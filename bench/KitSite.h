#pragma once

// What the transfer benchmarks share: the site of the benchmark kit's servers, read from the
// BENCH_* variables of the kit's env file, and a trust that takes the kit's own server.

#include "core/ftp/HostTrust.h"
#include "core/transfer/TransferSite.h"

#include <QString>
#include <cstdio>
#include <optional>

class TrustOwnServer : public HostTrust
{
public:
    bool trustNewHost(const QString &) override { return true; }
    void refusedChangedHost(const QString &warning) override { std::fprintf(stderr, "%s\n", qPrintable(warning)); }
    std::optional<QString> keyPassphrase(const QString &) override { return std::nullopt; }
};

// proto: ftp, ftps or sftp. Byte for byte, as a site's transfers go.
inline TransferSite kitSite(const QString &proto, int connections)
{
    TransferSite site;
    site.connections = qMax(1, connections);
    site.mode = TransferMode::Binary;
    site.login.url = qEnvironmentVariable("BENCH_HOST");
    if (proto == QLatin1String("sftp")) {
        site.login.details.protocol = RemoteProtocol::Sftp;
        site.login.details.port = qEnvironmentVariableIntValue("BENCH_PORT_SFTP");
        site.login.user = qEnvironmentVariable("BENCH_SSH_USER");
    } else {
        const bool tls = proto == QLatin1String("ftps");
        site.login.details.protocol = tls ? RemoteProtocol::FtpTls : RemoteProtocol::Ftp;
        site.login.details.port = qEnvironmentVariableIntValue(tls ? "BENCH_PORT_FTPS" : "BENCH_PORT_FTP");
        site.login.user = qEnvironmentVariable("BENCH_FTP_USER");
        site.login.password = qEnvironmentVariable("BENCH_FTP_PASS");
    }
    return site;
}
