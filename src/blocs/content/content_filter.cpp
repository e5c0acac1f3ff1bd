#include "blocs/content/content_filter.h"

#include "repositories/util/util_repository.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace content_filter {

namespace {

bool isHidden(const QString &categoryId, const QSet<QString> &lockedIds)
{
    return !lockedIds.isEmpty() && lockedIds.contains(categoryId);
}

// Sorts by a key computed once per item (lower-casing 100,000 titles inside the comparison would do it
// n log n times).
template <class Ptr, class KeyOf, class Less> void sortByKey(QList<Ptr> &items, KeyOf keyOf, Less less)
{
    using Key = decltype(keyOf(*items.front()));
    std::vector<std::pair<Key, Ptr>> keyed;
    keyed.reserve(size_t(items.size()));
    for (auto &item : items)
        keyed.emplace_back(keyOf(*item), std::move(item));
    std::stable_sort(keyed.begin(), keyed.end(),
                     [&](const auto &a, const auto &b) { return less(a.first, b.first); });
    for (qsizetype i = 0; i < items.size(); ++i)
        items[i] = std::move(keyed[size_t(i)].second);
}

// Counts per category id; neighbouring items mostly share their category, so the last slot is kept.
template <class List, class Flags> CategoryCounts countItems(const List &items, Flags flags)
{
    CategoryCounts counts;
    counts.all = int(items.size());
    int *slot = nullptr;
    const QString *slotKey = nullptr;
    for (const auto &item : items) {
        const QString &key = item->categoryId;
        if (!slot || key != *slotKey) {
            auto it = counts.byCategory.find(key);
            if (it == counts.byCategory.end())
                it = counts.byCategory.insert(key, 0);
            slot = &it.value(); // valid until the next insertion, which sets it again
            slotKey = &key;
        }
        ++*slot;
        flags(*item, counts);
    }
    return counts;
}

} // namespace

bool isPseudoCategory(const QString &id)
{
    return id == allId || id == recentId || id == favoritesId || id == continueWatchingId;
}

bool dependsOnFlags(const QString &categoryId)
{
    return categoryId == recentId || categoryId == favoritesId || categoryId == continueWatchingId;
}

const QStringList &sortLabels()
{
    static const QStringList labels{QStringLiteral("Default"), QStringLiteral("Added"),
                                    QStringLiteral("A - Z"), QStringLiteral("Z - A"),
                                    QStringLiteral("Rating")};
    return labels;
}

SortOrder sortOrderAt(int index)
{
    return index >= 0 && index <= int(SortOrder::Rating) ? SortOrder(index) : SortOrder::Default;
}

QList<CategoryPtr> visibleCategories(const QList<CategoryPtr> &categories, const QSet<QString> &lockedIds)
{
    if (lockedIds.isEmpty())
        return categories;
    QList<CategoryPtr> out;
    out.reserve(categories.size());
    for (const CategoryPtr &category : categories)
        if (!lockedIds.contains(category->id))
            out.append(category);
    return out;
}

int defaultCategoryPosition(qsizetype visibleCount)
{
    if (visibleCount <= 0)
        return -1;
    return visibleCount >= 3 ? 2 : 0;
}

QSet<QString> adultCategoryIds(const QList<CategoryPtr> &categories)
{
    QSet<QString> ids;
    for (const CategoryPtr &category : categories)
        if (UtilRepository::isAdult(category->title))
            ids.insert(category->id);
    return ids;
}

bool matchesSearch(const QString &title, const QString &lowerSearch)
{
    // Compared without case in place: a lower-cased copy of each of 100,000 titles per keystroke is most of
    // a search's cost.
    return lowerSearch.isEmpty() || title.contains(lowerSearch, Qt::CaseInsensitive);
}

QList<ContentPtr> filterContents(const QList<ContentPtr> &items, const QString &categoryId,
                                 const QString &searchText, const QSet<QString> &lockedIds)
{
    // The kind of category is decided once, not for each of 100,000 items.
    enum class Mode { all, progress, watched, liked, own } mode = Mode::own;
    if (categoryId == allId)
        mode = Mode::all;
    else if (categoryId == continueWatchingId)
        mode = Mode::progress;
    else if (categoryId == recentId)
        mode = Mode::watched;
    else if (categoryId == favoritesId)
        mode = Mode::liked;
    const QString lowerSearch = searchText.toLower();
    QList<ContentPtr> out;
    for (const ContentPtr &item : items) {
        bool member = false;
        switch (mode) {
        case Mode::all:
            member = true;
            break;
        case Mode::progress:
            member = item->progress > 0;
            break;
        case Mode::watched:
            member = item->watched;
            break;
        case Mode::liked:
            member = item->liked;
            break;
        case Mode::own:
            member = item->categoryId == categoryId;
            break;
        }
        if (member && !isHidden(item->categoryId, lockedIds) && matchesSearch(item->title, lowerSearch))
            out.append(item);
    }
    return out;
}

void sortContents(QList<ContentPtr> &items, SortOrder order)
{
    switch (order) {
    case SortOrder::Default:
        return;
    case SortOrder::Added:
        sortByKey(
            items, [](const ContentModel &c) { return c.addedAt.toLongLong(); }, std::less<>());
        return;
    case SortOrder::AToZ:
        sortByKey(
            items, [](const ContentModel &c) { return c.title.toLower(); }, std::less<>());
        return;
    case SortOrder::ZToA:
        sortByKey(
            items, [](const ContentModel &c) { return c.title.toLower(); }, std::greater<>());
        return;
    case SortOrder::Rating:
        // toDouble gives 0 for an empty rating.
        sortByKey(
            items, [](const ContentModel &c) { return c.rating.toDouble(); }, std::greater<>());
        return;
    }
}

QList<ChannelPtr> filterChannels(const QList<ChannelPtr> &channels, const ChannelFilter &filter)
{
    QList<ChannelPtr> sorted = channels;
    if (filter.sortType == QLatin1String("a-z"))
        sortByKey(
            sorted, [](const ChannelModel &c) { return c.title.toLower(); }, std::less<>());
    else if (filter.sortType == QLatin1String("z-a"))
        sortByKey(
            sorted, [](const ChannelModel &c) { return c.title.toLower(); }, std::greater<>());

    const QString lowerSearch = filter.searchText.toLower();
    const QString &categoryId = filter.categoryId;
    QSet<QString> watched;
    if (categoryId == recentId)
        watched = QSet<QString>(filter.watchedIds.cbegin(), filter.watchedIds.cend());
    QList<ChannelPtr> out;
    for (const ChannelPtr &channel : sorted) {
        bool member;
        if (categoryId == allId)
            member = true;
        else if (categoryId == recentId)
            member = watched.contains(channel->id);
        else if (categoryId == favoritesId)
            member = channel->liked;
        else
            member = channel->categoryId == categoryId;
        if (member && !isHidden(channel->categoryId, filter.lockedIds) &&
            matchesSearch(channel->title, lowerSearch))
            out.append(channel);
    }
    return out;
}

int CategoryCounts::count(const QString &categoryId) const
{
    if (categoryId == allId)
        return all;
    if (categoryId == recentId)
        return recent;
    if (categoryId == favoritesId)
        return favorites;
    if (categoryId == continueWatchingId)
        return continueWatching;
    return byCategory.value(categoryId);
}

CategoryCounts countContents(const QList<ContentPtr> &items)
{
    return countItems(items, [](const ContentModel &item, CategoryCounts &counts) {
        counts.recent += item.watched;
        counts.favorites += item.liked;
        counts.continueWatching += item.progress > 0;
    });
}

CategoryCounts countChannels(const QList<ChannelPtr> &channels)
{
    return countItems(channels, [](const ChannelModel &channel, CategoryCounts &counts) {
        counts.recent += channel.watched;
        counts.favorites += channel.liked;
    });
}

} // namespace content_filter
