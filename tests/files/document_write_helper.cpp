// Writes argv[2] to argv[1] through the page writer; exit 0 when written. "@FILE" as
// argv[2] writes that file's bytes. The tests run it as another user, where permission
// bits count, or with a library preloaded that stands for another file system.
#include "core/files/DocumentFile.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    QByteArray bytes(argv[2]);
    if (bytes.startsWith('@')) {
        QFile source(QString::fromLocal8Bit(bytes.mid(1)));
        if (!source.open(QIODevice::ReadOnly))
            return 2;
        bytes = source.readAll();
    }
    QString error;
    if (!DocumentFile::write(QString::fromLocal8Bit(argv[1]), bytes, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
