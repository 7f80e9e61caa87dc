// A process for the tests to kill at a random moment while it writes.
//   fault_child page PATH   saves a 2 MiB page to PATH over and over, the old and the new
//                           content in turn (see pageContent)
//   fault_child sites DB    adds sites to the site list in DB one after another, printing
//                           the number of each before it is stored
// Prints "ready" once it starts writing.
#include "FaultContent.h"
#include "core/files/DocumentFile.h"
#include "core/files/SettingsStore.h"
#include "core/ftp/Keyring.h"
#include "core/ftp/SiteList.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const QByteArray mode = argv[1];
    const QString path = QString::fromLocal8Bit(argv[2]);
    if (mode == "page") {
        const QByteArray pages[2] = {FaultContent::page(0), FaultContent::page(1)};
        std::puts("ready");
        std::fflush(stdout);
        for (unsigned round = 1;; ++round)
            if (!DocumentFile::write(path, pages[round % 2]))
                return 1;
    }
    if (mode == "sites") {
        const SettingsStore store(path);
        const Keyring keyring;
        SiteList sites(store, keyring);
        std::puts("ready");
        std::fflush(stdout);
        for (int n = FaultContent::kSitesBefore;; ++n) {
            std::printf("%d\n", n);
            std::fflush(stdout);
            FaultContent::storeSite(sites, n);
        }
    }
    return 2;
}
