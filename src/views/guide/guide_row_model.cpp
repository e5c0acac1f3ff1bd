/*
 * Keeps a QML list of one channel row's programmes between `from` and `to`, read from a GuideGrid
 * with `cellsOf`. Each setter, and the grid's `programmesChanged`, leads to `refresh`, which reads
 * nothing until `componentComplete` has run. `refresh` compares the new list with `m_cells`. When
 * they share no start, `replaceInPlace` overwrites the cells by position. Otherwise one walk over
 * both start-ordered lists turns the difference into remove, insert and dataChanged notifications,
 * so delegates of unchanged programmes survive.
 */
#include "guide_row_model.h"

#include "channels/channel_list_model.h" // the grid keeps its channels in a guarded pointer

GuideRowModel::GuideRowModel(QObject *parent) : QAbstractListModel(parent) {}

void GuideRowModel::setGrid(GuideGrid *grid)
{
    if (m_grid == grid)
        return;
    // Drops the old grid's connection first, so a grid that was replaced no longer triggers
    // refreshes.
    disconnect(m_watch);
    m_grid = grid;
    if (grid)
        m_watch = connect(grid, &GuideGrid::programmesChanged, this, &GuideRowModel::refresh);
    emit gridChanged();
    refresh();
}

void GuideRowModel::setRow(int row)
{
    if (m_row == row)
        return;
    m_row = row;
    emit rowChanged();
    refresh();
}

void GuideRowModel::setFrom(qint64 from)
{
    if (m_from == from)
        return;
    m_from = from;
    emit windowChanged();
    refresh();
}

void GuideRowModel::setTo(qint64 to)
{
    if (m_to == to)
        return;
    m_to = to;
    emit windowChanged();
    refresh();
}

void GuideRowModel::componentComplete()
{
    m_complete = true;
    refresh();
}

namespace {

// This is a two-index walk that relies on both lists being ascending by start. For example, with a
// = [10,20,30] and b = [25,30], it steps i past 10 and 20, steps j past 25, then matches 30. An
// empty list on either side returns false, so filling or emptying the row goes through
// replaceInPlace.
bool sharesAStart(const QList<GuideCell> &a, const QList<GuideCell> &b)
{
    for (qsizetype i = 0, j = 0; i < a.size() && j < b.size();) {
        if (a[i].start == b[j].start)
            return true;
        a[i].start < b[j].start ? ++i : ++j;
    }
    return false;
}

} // namespace

// Another day or another channel has nothing in common with what the row showed: its cells take the new
// programmes in order, which costs less than making them anew.
void GuideRowModel::replaceInPlace(const QList<GuideCell> &fresh)
{
    // With 5 old cells and 3 fresh ones, rows 3 to 4 are removed, rows 0 to 2 are overwritten and
    // one dataChanged is sent; with 2 old and 4 fresh, rows 2 to 3 are inserted.
    const int kept = int(std::min(m_cells.size(), fresh.size()));
    if (m_cells.size() > kept) {
        beginRemoveRows({}, kept, int(m_cells.size()) - 1);
        m_cells.resize(kept);
        endRemoveRows();
    }
    for (int i = 0; i < kept; ++i)
        m_cells[i] = fresh[i];
    // When kept is 0 there is nothing overwritten, and index(-1) must not be signalled.
    if (kept > 0)
        emit dataChanged(index(0), index(kept - 1));
    if (fresh.size() > kept) {
        beginInsertRows({}, kept, int(fresh.size()) - 1);
        m_cells.append(fresh.mid(kept));
        endInsertRows();
    }
}

void GuideRowModel::refresh()
{
    // QML sets the properties one at a time, so the row is read only once all of them are in
    // place.
    if (!m_complete)
        return;
    // A missing grid or a negative row gives an empty list, which clears the model.
    const QList<GuideCell> fresh = m_grid && m_row >= 0 ? m_grid->cellsOf(m_row, m_from, m_to) : QList<GuideCell>{};
    if (!sharesAStart(m_cells, fresh)) {
        replaceInPlace(fresh);
        return;
    }
    // Both lists are ordered by start, which no two programmes of a row share: one walk finds the
    // programmes that left, arrived or changed.
    int at = 0;
    qsizetype next = 0;
    while (at < m_cells.size() || next < fresh.size()) {
        // Old cells that start before the next fresh one, or all old cells once fresh is used up,
        // have left; they go as one block. `at` stays where it is because the removal shifts later
        // rows down.
        if (next == fresh.size() || (at < m_cells.size() && m_cells[at].start < fresh[next].start)) {
            int last = at;
            while (last + 1 < m_cells.size() && (next == fresh.size() || m_cells[last + 1].start < fresh[next].start))
                ++last;
            beginRemoveRows({}, at, last);
            m_cells.remove(at, last - at + 1);
            endRemoveRows();
        } else if (at == m_cells.size() || fresh[next].start < m_cells[at].start) {
            qsizetype end = next + 1;
            while (end < fresh.size() && (at == m_cells.size() || fresh[end].start < m_cells[at].start))
                ++end;
            beginInsertRows({}, at, at + int(end - next) - 1);
            for (qsizetype i = next; i < end; ++i)
                m_cells.insert(at + (i - next), fresh[i]);
            endInsertRows();
            at += int(end - next);
            next = end;
        } else {
            // The starts match, so this is the same programme; a signal is sent only if some field
            // differs.
            if (!(m_cells[at] == fresh[next])) {
                m_cells[at] = fresh[next];
                emit dataChanged(index(at), index(at));
            }
            ++at;
            ++next;
        }
    }
}

int GuideRowModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_cells.size());
}

QVariant GuideRowModel::data(const QModelIndex &index, int role) const
{
    // Guards against rows outside the list.
    if (!index.isValid() || index.row() >= m_cells.size())
        return {};
    const GuideCell &cell = m_cells[index.row()];
    switch (role) {
    case TitleRole: return cell.title;
    case StartRole: return cell.start;
    case StopRole: return cell.stop;
    case WhenRole: return cell.when;
    case PlayableRole: return cell.playable;
    default: return {};
    }
}

QHash<int, QByteArray> GuideRowModel::roleNames() const
{
    // These are the names QML delegates use to read each role.
    return {{TitleRole, "title"}, {StartRole, "start"}, {StopRole, "stop"}, {WhenRole, "when"},
            {PlayableRole, "playable"}};
}
