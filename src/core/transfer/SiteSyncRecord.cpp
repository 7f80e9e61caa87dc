/*
 * Derives one site's record key from its login and both folders, then opens the record and the
 * sync over them. Members initialise in declaration order, so the roots must stay declared before
 * the record and sync that read them.
 */
#include "core/transfer/SiteSyncRecord.h"

#include "core/ftp/SiteList.h"

#include <QDir>

SiteSyncRecord::SiteSyncRecord(const QString &recordFile, const SiteLogin &login, const QString &remoteRoot,
                               const QString &localFolder, const QStringList &exclusions)
    : m_localRoot(QDir::cleanPath(localFolder))
    , m_remoteRoot(remoteRoot)
    , m_exclusions(exclusions)
    , m_record(recordFile, SyncRecord::siteKey(SiteList::protocolName(login.details.protocol), login.url,
                                               login.details.port, login.user, m_remoteRoot, m_localRoot))
    , m_sync(m_record, m_localRoot, m_remoteRoot,
             [this](const QString &path, bool folder) { return m_exclusions.excludes(path, folder); })
{
}
