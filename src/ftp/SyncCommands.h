#pragma once

#include "core/transfer/SyncCompare.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include "ftp/SyncPreviewDialog.h"
#include <QSet>
#include <functional>
#include <memory>

class QAction;
class Workspace;

// "Compare With Server": a site's local folder held against its server through the site's
// sync record, the differences shown before anything moves, and the chosen ones carried out
// on the transfer engine, each file recorded once its transfer is confirmed whole.
class SyncCommands : public QObject
{
    Q_OBJECT

public:
    SyncCommands(Workspace &workspace, QObject *parent);
    ~SyncCommands() override;

    QAction *compareAction() const { return m_compare; }
    // Where "Compare With Server" finds the site the user works with (the site panel's choice);
    // -1 from it, or none set: the site last used.
    void setCurrentSiteSource(std::function<int()> source) { m_currentSite = std::move(source); }

    // Compares the listed site at position; the preview opens when the listing is done. A site
    // without a local folder is told so.
    void compareSite(int position);
    // The open preview, or nullptr.
    SyncPreviewDialog *preview() const { return m_preview; }
    // True while a compare lists the two sides.
    bool isComparing() const;

signals:
    // A compare ended: with its preview shown (ok) or told as failed.
    void compareFinished(bool ok);
    // Every transfer a preview asked for is over.
    void syncFinished();

private:
    struct Run;
    void compareChosenSite();
    void compared();
    void apply(const QList<SyncItem> &items);

    Workspace &m_workspace;
    QAction *m_compare = nullptr;
    QPointer<SyncPreviewDialog> m_preview;
    std::shared_ptr<Run> m_run;
    std::function<int()> m_currentSite;
};
