/*
 * Lists the channels of one category for QML, filtered by the content state's search text, sorted
 * by the stored sort type, with watched ids and locked ids passed to the filter. refresh
 * recomputes every row on a category change, a reload or a new search text; onRecordsChanged
 * instead applies a row diff where the category depends on flags and reports liked changes.
 * Storage comes from setStorage, else from the AppContext; watched ids are kept current by a
 * UserMarks connection made on the first reload that finds a playlist store.
 */
#include "channels/channel_list_model.h"

#include "app/app_context.h"
#include "app/picture_source.h"

#include "repositories/storage/storage_repository.h"
#include "repositories/storage/store_keys.h"
#include "repositories/storage/user_marks.h"
#include "repositories/util/adult_rules.h"
#include "repositories/util/base64_text.h"

using namespace content_filter;

ChannelListModel::ChannelListModel(QObject *parent) : CatalogueListModel(parent) {}

// Storage set explicitly wins; else the context's storage; null when neither exists.
StorageRepository *ChannelListModel::storage() const
{
    if (m_storage)
        return m_storage;
    const AppContext *context = AppContext::of(this);
    return context ? &context->storage() : nullptr;
}

void ChannelListModel::setStorage(StorageRepository *storage)
{
    m_storage = storage;
    // The connection to the old store's marks is dropped, and the next reload with a playlist
    // store connects to the new one.
    disconnect(m_marksChanged);
    m_marksChanged = {};
}

void ChannelListModel::watchMarks()
{
    // "recent" follows the watched channels as the marks tell them; the rows move when the content state
    // reports the changed records.
    UserMarks &marks = storage()->marks();
    // Only the watched mark for channels replaces m_watchedIds; other marks and kinds are ignored
    // here. The model is the connection's context, so the connection ends with it.
    m_marksChanged = connect(&marks, &UserMarks::changed, this,
                             [this, &marks](UserMarks::Mark mark, ContentsType kind, const QStringList &) {
                                 if (mark == UserMarks::Mark::watched && kind == ContentsType::channel)
                                     m_watchedIds = marks.watched(ContentsType::channel);
                             });
}

void ChannelListModel::setCategoryId(const QString &id)
{
    // Setting the same id again neither recomputes rows nor signals.
    if (m_categoryId == id)
        return;
    m_categoryId = id;
    refresh();
    emit categoryIdChanged();
}

void ChannelListModel::reload()
{
    // Before a playlist is chosen there is no playlist store to read the watched list from.
    StorageRepository *store = storage();
    if (contentBloc() && store && store->dataHive()) {
        m_sortType = store->getCoreData(store_keys::sortChannelType);
        m_watchedIds = store->marks().watched(ContentsType::channel);
        // The marks are connected once per store, not on every reload.
        if (!m_marksChanged)
            watchMarks();
    }
    refresh();
}

namespace {

QStringView withoutLeadingZeros(QStringView number)
{
    number = number.trimmed();
    // The last character is never removed, so "000" becomes "0" and "007" becomes "7".
    while (number.size() > 1 && number.front() == u'0')
        number = number.mid(1);
    return number;
}

} // namespace

int ChannelListModel::rowOfNumber(const QString &number) const
{
    const QStringView wanted = withoutLeadingZeros(number);
    if (wanted.isEmpty())
        return -1;
    // A row whose playlist number matches wins over a position match.
    for (qsizetype row = 0; row < m_rows.size(); ++row)
        if (!m_rows[row]->number().isEmpty() && withoutLeadingZeros(m_rows[row]->number()) == wanted)
            return int(row);
    bool ok = false;
    const qsizetype position = wanted.toLongLong(&ok);
    // The position fallback mirrors NumberRole: it matches only a row without its own number.
    // Example: "3" picks row 2 only if that row has no number.
    if (!ok || position < 1 || position > m_rows.size() || !m_rows[position - 1]->number().isEmpty())
        return -1;
    return int(position - 1);
}

QVariant ChannelListModel::data(const QModelIndex &index, int role) const
{
    // A flat list: the index must be valid and have no parent.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ChannelRef &channel = *m_rows[index.row()];
    switch (role) {
    case ChannelIdRole:
        return channel.id();
    case NumberRole:
        // The number the playlist gives the channel, else its place in the list.
        return channel.number().isEmpty() ? QString::number(index.row() + 1) : channel.number();
    case Qt::DisplayRole:
    case TitleRole:
        return channel.title();
    case IconRole:
        return channel.icon();
    case LogoSourceRole:
        return pictureSource(channel.icon(), channel.headers());
    case LikedRole:
        return channel.liked();
    case AdultRole:
        // Adult here is judged by the channel title alone; CategoryAdultRole covers the category.
        return adult_rules::isAdult(channel.title());
    case CategoryAdultRole:
        return m_adultCategoryIds.contains(channel.categoryId());
    case ProviderNowRole:
        // The provider's own answer for the channel's programme on air (its titles are Base64).
        if (!channel.currentProgram())
            return QVariantMap();
        // Start and stop come as integers; a time that is not a number gives 0.
        return QVariantMap{{QStringLiteral("title"), base64_text::decode(channel.currentProgram()->title)},
                           {QStringLiteral("start"), channel.currentProgram()->startTime.toLongLong()},
                           {QStringLiteral("stop"), channel.currentProgram()->stopTime.toLongLong()}};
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
            {LogoSourceRole, "logoSource"},
            {LikedRole, "liked"},
            {AdultRole, "adult"},
            {CategoryAdultRole, "categoryAdult"},
            {ProviderNowRole, "providerNow"}};
}

QList<ChannelRef> ChannelListModel::computeRows() const
{
    // No category means no rows.
    if (!contentBloc() || m_categoryId.isEmpty())
        return {};
    const ContentState &state = contentBloc()->state();
    ChannelFilter filter;
    filter.categoryId = m_categoryId;
    filter.searchText = state.searchTitle;
    filter.sortType = m_sortType;
    filter.watchedIds = m_watchedIds;
    filter.lockedIds = lockedIds();
    return filterChannels(state.channels, filter);
}

void ChannelListModel::refresh()
{
    // The search text is remembered so onStatePublished can tell whether it changed.
    m_searchText = contentBloc() ? contentBloc()->state().searchTitle : QString();
    m_adultCategoryIds =
        contentBloc() ? adultCategoryIds(contentBloc()->state().channelCategories) : QSet<QString>();
    resetRows(m_rows, computeRows());
}

void ChannelListModel::onStatePublished()
{
    // Only a change of search text recomputes rows; other published states leave them as they are.
    if (contentBloc() && contentBloc()->state().searchTitle != m_searchText)
        refresh();
}

void ChannelListModel::onRecordsChanged(ContentsType kind, const QStringList &ids)
{
    if (kind != ContentsType::channel)
        return;
    // Where the category's rows depend on record flags (as dependsOnFlags decides), changed
    // records can add or remove rows.
    if (dependsOnFlags(m_categoryId)) {
        // The rows after the first insert or removal have another position number now.
        const qsizetype shifted = applyRowDiff(m_rows, computeRows());
        // Example: removing row 2 of 10 makes shifted 2, and rows 2 to 8 show a new position
        // number.
        if (shifted >= 0)
            emit dataChanged(index(int(shifted)), index(count() - 1), {NumberRole});
    }
    if (m_rows.isEmpty())
        return;
    // An empty id list means any record may have changed, so every row's liked state is refreshed.
    if (ids.isEmpty()) {
        emit dataChanged(index(0), index(count() - 1), {LikedRole});
        return;
    }
    for (const QString &id : ids) {
        // A changed channel that is not in this list gives a negative row and is skipped.
        const int row = indexOfId(id);
        if (row >= 0)
            emit dataChanged(index(row), index(row), {LikedRole});
    }
}
