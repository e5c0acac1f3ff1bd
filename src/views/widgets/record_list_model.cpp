/*
 * Row lookups shared by record list models, built only on the subclass's recordCount() and
 * recordId(); an out-of-range row gives an empty id, and indexOfId() scans linearly.
 */
#include "widgets/record_list_model.h"

QString RecordListModel::idAt(int row) const
{
    return row >= 0 && row < recordCount() ? recordId(row) : QString();
}

int RecordListModel::indexOfId(const QString &id) const
{
    const qsizetype size = recordCount();
    for (qsizetype row = 0; row < size; ++row)
        if (recordId(row) == id)
            return int(row);
    return -1;
}

int RecordListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(recordCount());
}
