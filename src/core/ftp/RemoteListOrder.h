#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// How the remote list can be ordered after a click on a column heading. Until then it
// keeps the server's order.
namespace RemoteListOrder {

enum class Column { Name = 0, Size = 1, Modified = 2 };

struct Entry
{
    QString text;           // as the list shows it: folders end with "/"
    qint64 size = -1;       // -1 when not known
    QDateTime modified;     // invalid when not known
};

// The positions of entries in display order: folders first, then by column (unknown
// values last either way), ties by name, then by the server's order.
QList<int> sorted(const QList<Entry> &entries, Column column, bool ascending);

} // namespace RemoteListOrder
