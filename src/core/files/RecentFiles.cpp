/*
 * Keeps the recent-files list in the settings as a count plus numbered paths. The object caches no
 * list: reads go back to the settings, and add() prunes, reads the entries again, builds the new
 * order and stores it. The count bounds what entries() returns, so leftover keys above it are
 * ignored.
 */
#include "core/files/RecentFiles.h"

#include "core/common/Helpers.h"
#include "core/files/AppSettings.h"

#include <QDir>

namespace {
const QString kCountSection = QStringLiteral("File Count");
const QString kCountKey = QStringLiteral("Count");
const QString kFilesSection = QStringLiteral("Recent Files");
} // namespace

RecentFiles::RecentFiles(const SettingsStore &store, const QString &tempFolder)
    : m_settings(store)
    , m_tempFolder(tempFolder)
{
}

bool RecentFiles::isFirstRun() const
{
    return m_settings.value(kCountSection, kCountKey).isEmpty();
}

void RecentFiles::markFirstRunDone() const
{
    m_settings.setValue(kCountSection, kCountKey, QStringLiteral("0"));
}

int RecentFiles::count() const
{
    bool ok = false;
    const int n = m_settings.value(kCountSection, kCountKey).trimmed().toInt(&ok);
    if (!ok || n < 0)
        return 0;
    return qMin(n, RECENT_MAX);
}

QStringList RecentFiles::entries() const
{
    const int n = count();
    QStringList out;
    if (n == 0)
        return out;
    const AppSettingPairs pairs = m_settings.values(kFilesSection);
    for (int i = 1; i <= n; ++i) {
        QString value;
        // Pairs are matched by key name, not by their order; a missing number leaves a blank so
        // later positions do not shift.
        for (const auto &p : pairs) {
            if (p.first == QString::number(i)) {
                value = p.second;
                break;
            }
        }
        out << value;
    }
    return out;
}

bool RecentFiles::isInsideFolder(const QString &path, const QString &folder)
{
    if (folder.isEmpty() || path.isEmpty())
        return false;
    QString dir = QDir::cleanPath(folder);
    // The closing slash keeps a sibling from matching: /tmp/ab does not start with /tmp/a/.
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return QDir::cleanPath(path).startsWith(dir);
}

void RecentFiles::store(const QStringList &paths) const
{
    m_settings.setValue(kCountSection, kCountKey, QString::number(paths.size()));
    for (int i = 0; i < paths.size(); ++i)
        m_settings.setValue(kFilesSection, QString::number(i + 1), paths.at(i));
}

void RecentFiles::prune() const
{
    QStringList keep;
    for (const QString &p : entries())
        if (!p.isEmpty() && fileExists(p))
            keep << p;
    // With no survivor the old list stays, so add() may still read paths of missing files.
    if (keep.isEmpty())
        return;
    // Rewritten from scratch so the keys stand in position order again.
    m_settings.remove(kFilesSection);
    store(keep);
}

bool RecentFiles::add(const QString &path) const
{
    if (path.isEmpty() || isInsideFolder(path, m_tempFolder))
        return false;
    prune();
    const QStringList old = entries();
    const bool full = old.size() >= RECENT_MAX;
    QStringList next{path};
    bool listed = false;
    // The newest entry pushes the oldest out of a full list, unless it was already listed.
    const int carried = full ? RECENT_MAX - 1 : int(old.size());
    for (int i = 0; i < carried; ++i) {
        if (old.at(i) == path)
            listed = true;
        else if (!old.at(i).isEmpty())
            next << old.at(i);
    }
    // The loop left position 7 out. In a list without blanks and with path found at position 3,
    // five others were carried, so the old seventh still fits: 1 + 5 + 1 = 7. With path at 7 or
    // unlisted, six were carried and the list is already full.
    if (full && listed && !old.at(RECENT_MAX - 1).isEmpty() && old.at(RECENT_MAX - 1) != path)
        next << old.at(RECENT_MAX - 1);
    store(next);
    return true;
}
