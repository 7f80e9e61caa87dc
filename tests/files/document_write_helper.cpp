// Writes argv[2] to argv[1] through the page writer; exit 0 when written.
// The tests run it as another user, where permission bits count.
#include "core/files/DocumentFile.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    QString error;
    if (!DocumentFile::write(QString::fromLocal8Bit(argv[1]), QByteArray(argv[2]), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
