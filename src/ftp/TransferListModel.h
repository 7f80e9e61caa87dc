#pragma once

#include "core/transfer/TransferJob.h"

#include <QAbstractTableModel>

class TransferEngine;

// The engine's jobs as rows, in the order they were queued. Reads each row from the engine
// when asked, so a queue of any length costs the model nothing per job.
class TransferListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { Name, Action, State, Progress, Speed, TimeLeft, Details, ColumnCount };

    explicit TransferListModel(TransferEngine &engine, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    TransferJobId jobAt(int row) const;

private:
    void added(TransferJobId first, int count);
    void changed(TransferJobId id);

    TransferEngine &m_engine;
    int m_rows = 0;
};
