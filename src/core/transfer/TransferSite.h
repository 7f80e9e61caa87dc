#pragma once

#include "core/ftp/RemoteSession.h"
#include "core/ftp/TransferType.h"

#include <QStringList>

// Everything the engine needs to know of a site: who logs in where, how many connections
// it may open at once, what folder transfers skip and how files are sent.
struct TransferSite
{
    SiteLogin login;
    int connections = 2;
    QStringList exclusions;
    // A site's files go byte for byte: a name's extension tells too little (a font, a PDF or
    // a page with CR LF breaks would be changed on the way), and a sync's record holds the
    // bytes that were sent.
    TransferMode mode = TransferMode::Binary;
};

// One thing to move: a local path and the remote path it goes to or comes from, both
// absolute. size and modified are the server's listing of a remote file, where known.
struct TransferItem
{
    QString localPath;
    QString remotePath;
    bool folder = false;
    qint64 size = -1;
    QDateTime modified;
    // The SHA-256 of the local file's bytes is wanted with the finished job (a sync records it).
    bool digest = false;
};
