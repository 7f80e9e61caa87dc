/*
 * Presents the transfer engine's jobs as a table for a view. It keeps no copy of them: data asks
 * the engine for the job each time, and the model holds only m_rows, the number of rows the view
 * has been told of. That number can lag behind the engine's, so rows are checked against m_rows
 * and it changes only between the begin and end calls.
 */
#include "ftp/TransferListModel.h"

#include "core/transfer/TransferEngine.h"
#include "ftp/TransferTexts.h"

#include <QFileInfo>

TransferListModel::TransferListModel(TransferEngine &engine, QObject *parent)
    : QAbstractTableModel(parent)
    , m_engine(engine)
    , m_rows(engine.jobCount())
{
    connect(&engine, &TransferEngine::jobsAdded, this, &TransferListModel::added);
    connect(&engine, &TransferEngine::jobChanged, this, &TransferListModel::changed);
    // The removed jobs may have stood anywhere in the list, so the whole model is reset instead of
    // naming rows.
    connect(&engine, &TransferEngine::jobsRemoved, this, [this] {
        beginResetModel();
        m_rows = m_engine.jobCount();
        endResetModel();
    });
}

int TransferListModel::rowCount(const QModelIndex &parent) const
{
    // A table's rows have no children, so a valid parent has none to count.
    return parent.isValid() ? 0 : m_rows;
}

int TransferListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

TransferJobId TransferListModel::jobAt(int row) const
{
    // A row the view has not been told of gives 0, even if the engine already holds a job there.
    return row >= 0 && row < m_rows ? m_engine.jobIdAt(row) : 0;
}

void TransferListModel::added(TransferJobId, int)
{
    // Rows are always added at the end; the engine may already hold more than were told.
    const int now = m_engine.jobCount();
    // With 5 rows told and 8 jobs in the engine, the first signal inserts rows 5 to 7; a second
    // one for the same jobs finds 8 and 8 and adds nothing.
    if (now <= m_rows)
        return;
    beginInsertRows(QModelIndex(), m_rows, now - 1);
    m_rows = now;
    endInsertRows();
}

void TransferListModel::changed(TransferJobId id)
{
    const int row = m_engine.rowOf(id);
    // A job whose row is not announced yet is passed over; its data is read fresh once the row is
    // inserted. The whole row is renewed because state, bytes and speed can change together.
    if (row >= 0 && row < m_rows)
        emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

QVariant TransferListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid()
        || (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != Qt::AccessibleDescriptionRole))
        return QVariant();
    const std::optional<TransferJob> job = m_engine.job(jobAt(index.row()));
    // The engine may no longer have the job; the cell is then empty.
    if (!job)
        return QVariant();
    const bool toServer = job->kind == TransferKind::Upload;
    // For every kind but an upload, the name shown is taken from the server's path.
    const QString here = toServer ? job->localPath : job->remotePath;
    if (role != Qt::DisplayRole) {
        // Both ends in full (the rows show only the part within the batch's folder), then why
        // it failed.
        QStringList lines;
        if (!job->localPath.isEmpty())
            lines << tr("Local: %1").arg(job->localPath);
        lines << tr("Server: %1").arg(job->remotePath);
        if (!job->targetPath.isEmpty())
            lines << tr("New name: %1").arg(job->targetPath);
        if (!job->reason.isEmpty())
            lines << job->reason;
        return lines.join(QLatin1Char('\n'));
    }
    switch (index.column()) {
    case Name:
        // shownFrom is an offset into the path: "/site/img/a.png" with 6 shows "img/a.png". If
        // nothing is left after it, the bare file name is shown.
        if (const QString within = here.mid(job->shownFrom); !within.isEmpty())
            return within;
        return QFileInfo(here).fileName();
    case Action:
        return TransferTexts::action(*job);
    case State:
        return TransferTexts::state(job->state);
    case Progress:
        return TransferTexts::progress(*job);
    case Speed:
        return TransferTexts::speed(*job);
    case TimeLeft:
        return TransferTexts::timeLeft(*job);
    case Details:
        // The reason comes first, then a rename's new name, then the other end of an upload or
        // download. Further kinds have no other end and stay blank.
        if (!job->reason.isEmpty())
            return job->reason;
        if (job->kind == TransferKind::Rename)
            return job->targetPath;
        return toServer ? job->remotePath : job->kind == TransferKind::Download ? job->localPath : QString();
    }
    return QVariant();
}

QVariant TransferListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only column headings have text; rows get none from here.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case Name:
        return tr("Name");
    case Action:
        return tr("Action");
    case State:
        return tr("State");
    case Progress:
        return tr("Bytes");
    case Speed:
        return tr("Speed");
    case TimeLeft:
        return tr("Time Left");
    case Details:
        return tr("Details");
    }
    return QVariant();
}
