#pragma once

#include "core/transfer/SyncCompare.h"

#include <QDialog>
#include <QList>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The differences a compare found, before anything moves: each file with its state, what
// would be done and a tick; plain uploads and downloads ticked, conflicts, deletions and
// differences without a record unticked and marked. The commands hand the ticked files on;
// the dialog itself transfers nothing.
class SyncPreviewDialog : public QDialog
{
    Q_OBJECT

public:
    SyncPreviewDialog(const QString &siteCaption, const SyncComparison &comparison, QWidget *parent);

    // The ticked files, each with the direction it will go; for "Upload Changes" only those
    // going to the server, for "Download Changes" only those coming here.
    QList<SyncItem> chosen(bool toServer, bool toHere) const;
    // The totals line as shown.
    QString totalsText() const;

signals:
    // The user asked to carry out these (never empty).
    void applyRequested(const QList<SyncItem> &items);

private:
    void fill(const SyncComparison &comparison);
    void updateTotals();
    void choose(SyncDirection direction);
    void request(bool toServer, bool toHere);
    static QString directionText(SyncDirection direction);

    QList<SyncItem> m_items; // one per row, in row order
    QTreeWidget *m_list = nullptr;
    QLabel *m_totals = nullptr;
    QPushButton *m_upload = nullptr;
    QPushButton *m_download = nullptr;
    QPushButton *m_apply = nullptr;
};
