#include "core/ftp/RemotePath.h"

#include <QRandomGenerator>

QString remotePath(const QString &dir, const QString &name)
{
    if (dir.endsWith(QLatin1Char('/')))
        return dir + name;
    return dir + QLatin1Char('/') + name;
}

QString temporaryUploadName(const QString &remote)
{
    const qsizetype at = remote.lastIndexOf(QLatin1Char('/'));
    const QString dir = at < 0 ? QString() : remote.left(at + 1);
    // Short enough that the whole name stays within the usual 255-character limit.
    const QString name = remote.mid(at + 1).left(200);
    // Hidden, unlikely to meet a real name, and recognisably ours if it is ever left behind.
    const QString tag = QString::number(QRandomGenerator::global()->generate(), 16);
    return dir + QStringLiteral(".") + name + QStringLiteral(".") + tag + QStringLiteral(".pelmora-upload");
}

bool isTemporaryUploadName(const QString &name)
{
    return name.startsWith(QLatin1Char('.')) && name.endsWith(QLatin1String(".pelmora-upload"));
}
