#include "channels/channel_list_model.h"

#include "repositories/storage/storage_repository.h"
#include "repositories/storage/store_keys.h"
#include "repositories/util/util_repository.h"
#include "shared/config/service_registry.h"

using namespace content_filter;

namespace {

// More changes than this in one notice (a cleared cache) reset the rows instead.
constexpr qsizetype kMaxRowMoves = 64;

} // namespace

ChannelListModel::ChannelListModel(QObject *parent) : QAbstractListModel(parent) {}

StorageRepository &ChannelListModel::storage() const
{
    return m_storage ? *m_storage : ServiceRegistry::instance().get<StorageRepository>();
}

void ChannelListModel::setContentBloc(ContentBloc *bloc)
{
    if (m_contentBloc == bloc)
        return;
    if (m_contentBloc)
        disconnect(m_contentBloc, nullptr, this, nullptr);
    m_contentBloc = bloc;
    if (bloc) {
        connect(bloc, &ContentBloc::listsReplaced, this, &ChannelListModel::reload);
        connect(bloc, &ContentBloc::stateChanged, this, &ChannelListModel::onStateChanged);
        connect(bloc, &ContentBloc::recordsChanged, this, &ChannelListModel::onRecordsChanged);
    }
    reload();
    emit contentBlocChanged();
}

void ChannelListModel::setLockedCategories(LockedCategories *locked)
{
    if (m_locked == locked)
        return;
    if (m_locked)
        disconnect(m_locked, nullptr, this, nullptr);
    m_locked = locked;
    if (locked)
        connect(locked, &LockedCategories::changed, this, &ChannelListModel::refresh);
    refresh();
    emit lockedCategoriesChanged();
}

void ChannelListModel::setCategoryId(const QString &id)
{
    if (m_categoryId == id)
        return;
    m_categoryId = id;
    refresh();
    emit categoryIdChanged();
}

QString ChannelListModel::idAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows[row]->id : QString();
}

int ChannelListModel::indexOfId(const QString &id) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        if (m_rows[i]->id == id)
            return int(i);
    return -1;
}

void ChannelListModel::reload()
{
    if (m_contentBloc) {
        StorageRepository &store = storage();
        m_sortType = store.getCoreData(store_keys::sortChannelType);
        m_watchedIds = store.getWatchedContents(ContentsType::channel);
    }
    refresh();
}

int ChannelListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ChannelListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ChannelModel &channel = *m_rows[index.row()];
    switch (role) {
    case ChannelIdRole:
        return channel.id;
    case NumberRole:
        return index.row() + 1;
    case Qt::DisplayRole:
    case TitleRole:
        return channel.title;
    case IconRole:
        return channel.icon;
    case LikedRole:
        return channel.liked;
    case AdultRole:
        return UtilRepository::isAdult(channel.title);
    case CategoryAdultRole:
        return m_adultCategoryIds.contains(channel.categoryId);
    default:
        return {};
    }
}

QHash<int, QByteArray> ChannelListModel::roleNames() const
{
    return {{ChannelIdRole, "channelId"},
            {NumberRole, "number"},
            {TitleRole, "title"},
            {IconRole, "icon"},
            {LikedRole, "liked"},
            {AdultRole, "adult"},
            {CategoryAdultRole, "categoryAdult"}};
}

QList<ChannelPtr> ChannelListModel::computeRows() const
{
    if (!m_contentBloc || m_categoryId.isEmpty())
        return {};
    const ContentState &state = m_contentBloc->state();
    ChannelFilter filter;
    filter.categoryId = m_categoryId;
    filter.searchText = state.searchTitle;
    filter.sortType = m_sortType;
    filter.watchedIds = m_watchedIds;
    if (m_locked)
        filter.lockedIds = m_locked->ids();
    return filterChannels(state.channels, filter);
}

void ChannelListModel::resetTo(QList<ChannelPtr> rows)
{
    const int before = count();
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    if (count() != before)
        emit countChanged();
}

void ChannelListModel::refresh()
{
    m_searchText = m_contentBloc ? m_contentBloc->state().searchTitle : QString();
    m_adultCategoryIds =
        m_contentBloc ? adultCategoryIds(m_contentBloc->state().channelCategories) : QSet<QString>();
    resetTo(computeRows());
}

void ChannelListModel::onStateChanged()
{
    if (m_contentBloc && m_contentBloc->state().searchTitle != m_searchText)
        refresh();
}

void ChannelListModel::onRecordsChanged(ContentsType kind, const QStringList &ids)
{
    if (kind != ContentsType::channel)
        return;
    // A watch mark of a channel has just been stored: "recent" follows the stored list.
    m_watchedIds = storage().getWatchedContents(ContentsType::channel);
    if (dependsOnFlags(m_categoryId))
        applyDiff(computeRows());
    if (m_rows.isEmpty())
        return;
    if (ids.isEmpty()) {
        emit dataChanged(index(0), index(count() - 1), {LikedRole});
        return;
    }
    for (const QString &id : ids) {
        const int row = indexOfId(id);
        if (row >= 0)
            emit dataChanged(index(row), index(row), {LikedRole});
    }
}

void ChannelListModel::applyDiff(const QList<ChannelPtr> &next)
{
    QSet<ChannelModel *> inNext, inOld;
    inNext.reserve(next.size());
    for (const ChannelPtr &channel : next)
        inNext.insert(channel.get());
    qsizetype removed = 0;
    for (const ChannelPtr &channel : std::as_const(m_rows)) {
        inOld.insert(channel.get());
        removed += !inNext.contains(channel.get());
    }
    const qsizetype added = next.size() - (m_rows.size() - removed);
    if (removed + added > kMaxRowMoves) {
        resetTo(next);
        return;
    }
    const int before = count();
    qsizetype firstMoved = -1;
    // Invariant: m_rows == next[0, j) followed by the old rows not yet visited.
    qsizetype j = 0;
    while (j < next.size() || j < m_rows.size()) {
        if (j < next.size() && j < m_rows.size() && m_rows[j] == next[j]) {
            ++j;
            continue;
        }
        if (firstMoved < 0)
            firstMoved = j;
        if (j < m_rows.size() && !inNext.contains(m_rows[j].get())) {
            beginRemoveRows({}, int(j), int(j));
            m_rows.removeAt(j);
            endRemoveRows();
        } else if (j < next.size() && !inOld.contains(next[j].get())) {
            beginInsertRows({}, int(j), int(j));
            m_rows.insert(j, next[j]);
            endInsertRows();
        } else { // the order differs: not a matter of single rows
            resetTo(next);
            return;
        }
    }
    // The rows after the first insert or removal have another position number now.
    if (firstMoved >= 0 && firstMoved < m_rows.size())
        emit dataChanged(index(int(firstMoved)), index(count() - 1), {NumberRole});
    if (count() != before)
        emit countChanged();
}
