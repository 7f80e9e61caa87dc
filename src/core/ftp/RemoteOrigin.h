#pragma once

#include "core/ftp/FtpClient.h"
#include "core/ftp/SiteList.h"

#include <QString>
#include <optional>

// Where a page opened from a server came from, as one line of text a recovery copy can
// keep: the site (address, user, how to reach it; never its password), the file's path
// on the server and what the file looked like when it came.
struct RemoteOrigin
{
    QString url;
    QString user;
    SiteList::SiteDetails details;
    QString remotePath;
    RemoteStamp stamp;

    QString toText() const;
    // nullopt for a text that is not an origin of this kind.
    static std::optional<RemoteOrigin> fromText(const QString &text);
};
