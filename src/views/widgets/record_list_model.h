#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QSet>

#include <QtQml/qqml.h>
#include <memory>
#include <type_traits>

// What the list models over shared records have in common: the `count` property, rows found by record id,
// and the two ways the rows follow a change: a reset to a new list, or single-row inserts and removals.
// A subclass keeps its rows as a list of records with an `id` (shared records, or rows of a catalogue),
// reports it through recordCount() and recordId(), and hands that same list to the helpers.
class RecordListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    int count() const { return int(recordCount()); }

    Q_INVOKABLE QString idAt(int row) const;
    // The row of the record `id`, -1 when it is not shown.
    Q_INVOKABLE int indexOfId(const QString &id) const;

    int rowCount(const QModelIndex &parent = {}) const override;

signals:
    void countChanged();

protected:
    using QAbstractListModel::QAbstractListModel;

    // More changes than this in one notice (a cleared watch list or cache) reset the rows instead.
    static constexpr qsizetype kMaxRowMoves = 64;

    virtual qsizetype recordCount() const = 0;
    // The id of the record in `row`, 0 <= row < recordCount().
    virtual QString recordId(qsizetype row) const = 0;

    // Replaces `rows` with `next` in one reset; `alongside` brings what data() reads besides the rows up to
    // date within that reset.
    template <typename List, typename Alongside>
    void resetRows(List &rows, std::type_identity_t<List> next, Alongside &&alongside);
    template <typename List> void resetRows(List &rows, std::type_identity_t<List> next)
    {
        resetRows(rows, std::move(next), [] {});
    }
    // Brings `rows` to `next` by single-row inserts and removals when both follow one order and few rows
    // differ, else resets. Returns the first row from which on the rows were shifted by an insert or removal
    // (their position numbers changed), -1 when no such row is left or the rows were reset.
    template <typename List> qsizetype applyRowDiff(List &rows, const std::type_identity_t<List> &next);
};

template <typename List, typename Alongside>
void RecordListModel::resetRows(List &rows, std::type_identity_t<List> next, Alongside &&alongside)
{
    const int before = count();
    beginResetModel();
    rows = std::move(next);
    alongside();
    endResetModel();
    if (count() != before)
        emit countChanged();
}

// A record is known by its handle: a shared pointer's address (a catalogue row has its own recordKey).
template <class T> const void *recordKey(const std::shared_ptr<T> &record)
{
    return record.get();
}

template <typename List>
qsizetype RecordListModel::applyRowDiff(List &rows, const std::type_identity_t<List> &next)
{
    QSet<decltype(recordKey(next.value(0)))> inNext, inOld;
    inNext.reserve(next.size());
    for (const auto &record : next)
        inNext.insert(recordKey(record));
    inOld.reserve(rows.size());
    qsizetype removed = 0;
    for (const auto &record : std::as_const(rows)) {
        inOld.insert(recordKey(record));
        removed += !inNext.contains(recordKey(record));
    }
    const qsizetype added = next.size() - (rows.size() - removed);
    if (removed + added > kMaxRowMoves) {
        resetRows(rows, next);
        return -1;
    }
    const int before = count();
    qsizetype firstMoved = -1;
    // Invariant: rows == next[0, j) followed by the old rows not yet visited.
    qsizetype j = 0;
    while (j < next.size() || j < rows.size()) {
        if (j < next.size() && j < rows.size() && rows[j] == next[j]) {
            ++j;
            continue;
        }
        if (firstMoved < 0)
            firstMoved = j;
        if (j < rows.size() && !inNext.contains(recordKey(rows[j]))) {
            beginRemoveRows({}, int(j), int(j));
            rows.removeAt(j);
            endRemoveRows();
        } else if (j < next.size() && !inOld.contains(recordKey(next[j]))) {
            beginInsertRows({}, int(j), int(j));
            rows.insert(j, next[j]);
            endInsertRows();
        } else { // the order differs: not a matter of single rows
            resetRows(rows, next);
            return -1;
        }
    }
    if (count() != before)
        emit countChanged();
    return firstMoved < rows.size() ? firstMoved : -1;
}
