/*
 * Works out a display order without moving the entries: a list of indices is sorted by a
 * comparator that looks the entries up. Folders are settled before the column counts, so the
 * direction only turns the order within each group.
 */
#include "core/ftp/RemoteListOrder.h"

#include <algorithm>
#include <numeric>

namespace RemoteListOrder {

namespace {

bool isFolder(const Entry &e)
{
    return e.text.endsWith(QLatin1Char('/'));
}

// -1, 0, 1; a value not known sorts after every known one.
template <typename T>
int compareKnown(bool knownA, bool knownB, const T &a, const T &b, bool ascending)
{
    if (knownA != knownB)
        return knownA ? -1 : 1;
    if (!knownA || a == b)
        return 0;
    // Sizes 5 and 9 descending: 5 < 9 is true, which differs from ascending, so 5 gets 1 and goes
    // after 9.
    return (a < b) == ascending ? -1 : 1;
}

} // namespace

QList<int> sorted(const QList<Entry> &entries, Column column, bool ascending)
{
    QList<int> order(entries.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int ia, int ib) {
        const Entry &a = entries.at(ia);
        const Entry &b = entries.at(ib);
        if (isFolder(a) != isFolder(b))
            return isFolder(a);
        int c = 0;
        const int byName = QString::compare(a.text, b.text, Qt::CaseInsensitive);
        switch (column) {
        case Column::Name:
            c = byName == 0 ? 0 : ((byName < 0) == ascending ? -1 : 1);
            break;
        case Column::Size:
            c = compareKnown(a.size >= 0 && !isFolder(a), b.size >= 0 && !isFolder(b), a.size, b.size, ascending);
            break;
        case Column::Modified:
            c = compareKnown(a.modified.isValid(), b.modified.isValid(), a.modified, b.modified, ascending);
            break;
        }
        // This fallback ignores the direction: two folders ordered by size both count as unknown
        // and run A to Z even when descending.
        if (c == 0)
            c = byName;
        return c < 0;
    });
    return order;
}

} // namespace RemoteListOrder
