#pragma once

#include "core/ftp/RemoteSession.h"
#include "core/transfer/ExclusionList.h"
#include "core/transfer/SiteSync.h"
#include "core/transfer/SyncRecord.h"

#include <QString>
#include <QStringList>

// A site's sync record opened for its two folders, with the SiteSync over it. Whoever moves
// the site's files (a sync, the site panel) opens it the same way, so all of them find the
// one record of the site.
class SiteSyncRecord
{
public:
    // recordFile: SyncRecord::fileBeside(the store). remoteRoot: the folder the login starts in
    // (the session's base folder); localFolder: the site's local folder as the site list has it.
    SiteSyncRecord(const QString &recordFile, const SiteLogin &login, const QString &remoteRoot,
                   const QString &localFolder, const QStringList &exclusions);
    SiteSyncRecord(const SiteSyncRecord &) = delete;
    SiteSyncRecord &operator=(const SiteSyncRecord &) = delete;

    SiteSync &sync() { return m_sync; }
    const ExclusionList &exclusions() const { return m_exclusions; }
    QString localRoot() const { return m_localRoot; }
    QString remoteRoot() const { return m_remoteRoot; }

private:
    QString m_localRoot;
    QString m_remoteRoot;
    ExclusionList m_exclusions;
    SyncRecord m_record;
    SiteSync m_sync;
};
