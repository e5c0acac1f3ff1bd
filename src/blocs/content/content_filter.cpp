#include "blocs/content/content_filter.h"

#include "repositories/util/adult_rules.h"

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <array>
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

// Sorts the rows of a list by a key computed once per row (lower-casing 100,000 titles inside the comparison
// would do it n log n times); equal keys keep the list's order.
template <class KeyOf, class Less> void sortRowsByKey(ContentList &items, KeyOf keyOf, Less less)
{
    if (items.isEmpty())
        return;
    const ContentCatalogue &catalogue = *items.catalogue();
    using Key = decltype(keyOf(catalogue, quint32()));
    std::vector<std::pair<Key, quint32>> keyed;
    keyed.reserve(size_t(items.size()));
    for (qsizetype i = 0, n = items.size(); i < n; ++i) {
        const quint32 row = items.rowAt(i);
        keyed.emplace_back(keyOf(catalogue, row), row);
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [&](const auto &a, const auto &b) { return less(a.first, b.first); });
    QList<quint32> rows;
    rows.reserve(items.size());
    for (const auto &k : keyed)
        rows.append(k.second);
    items = ContentList(items.catalogue(), std::move(rows));
}

// The positions of `items` in ascending order of their lower-cased titles, equal titles in the list's order.
// The first twelve UTF-16 units, packed into three numbers that compare as the text does (a missing unit
// counts as 0), decide most comparisons without reading the titles' text. Reads only: the titles must have
// been lower-cased before (foldedTitle), so that this may run beside the UI thread. A title is looked up
// again only when the prefixes tie, which keeps the sorted keys small (32 bytes for each of 100,000).
std::vector<quint32> titleOrder(const ContentList &items)
{
    constexpr qsizetype kWords = 3;
    struct Keyed {
        std::array<quint64, kWords> prefix;
        quint32 position;
    };
    if (items.isEmpty())
        return {};
    const ContentCatalogue &catalogue = *items.catalogue();
    const auto titleAt = [&](quint32 position) { return catalogue.foldedTitle(items.rowAt(position)); };
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(items.size()));
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QStringView title = titleAt(quint32(i));
        Keyed k{{}, quint32(i)};
        for (qsizetype unit = 0; unit < kWords * 4; ++unit)
            k.prefix[size_t(unit / 4)] =
                k.prefix[size_t(unit / 4)] << 16 | (unit < title.size() ? title[unit].unicode() : 0u);
        keyed.push_back(k);
    }
    std::sort(keyed.begin(), keyed.end(), [&](const Keyed &a, const Keyed &b) {
        if (a.prefix != b.prefix)
            return a.prefix < b.prefix;
        if (const int order = titleAt(a.position).compare(titleAt(b.position)); order != 0)
            return order < 0;
        return a.position < b.position;
    });
    std::vector<quint32> positions;
    positions.reserve(keyed.size());
    for (const Keyed &k : keyed)
        positions.push_back(k.position);
    return positions;
}

// Turns a title order round; runs of equal titles turn back, so that they keep the list's order.
void reverseKeepingTies(std::vector<quint32> &positions, const ContentList &items)
{
    std::reverse(positions.begin(), positions.end());
    if (positions.empty())
        return;
    const ContentCatalogue &catalogue = *items.catalogue();
    const auto titleAt = [&](quint32 position) { return catalogue.foldedTitle(items.rowAt(position)); };
    for (auto run = positions.begin(); run != positions.end();) {
        const QStringView key = titleAt(*run);
        const auto end = std::find_if(run + 1, positions.end(),
                                      [&](quint32 position) { return titleAt(position) != key; });
        std::reverse(run, end);
        run = end;
    }
}

ContentList inTitleOrder(const ContentList &items, std::vector<quint32> positions, bool descending)
{
    if (descending)
        reverseKeepingTies(positions, items);
    QList<quint32> rows;
    rows.reserve(items.size());
    for (const quint32 position : positions)
        rows.append(items.rowAt(position));
    return ContentList(items.catalogue(), std::move(rows));
}

// Counts per category id; neighbouring items mostly share their category, so the last slot is kept.
// `keyOf` gives a view that stays valid while the items live (a channel's id, a record's UTF-8 in its
// catalogue); `textOf` turns it into the category id.
template <class List, class KeyOf, class TextOf, class Flags>
CategoryCounts countItems(const List &items, KeyOf keyOf, TextOf textOf, Flags flags)
{
    CategoryCounts counts;
    counts.all = int(items.size());
    int *slot = nullptr;
    decltype(keyOf(*items.front())) slotKey{};
    for (const auto &item : items) {
        const auto key = keyOf(*item);
        if (!slot || key != slotKey) {
            const QString text = textOf(key);
            auto it = counts.byCategory.find(text);
            if (it == counts.byCategory.end())
                it = counts.byCategory.insert(text, 0);
            slot = &it.value(); // valid until the next insertion, which sets it again
            slotKey = key;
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
        if (adult_rules::isAdult(category->title))
            ids.insert(category->id);
    return ids;
}

bool matchesSearch(const QString &title, const QString &lowerSearch)
{
    // Compared without case in place: a lower-cased copy of each of 100,000 titles per keystroke is most of
    // a search's cost.
    return lowerSearch.isEmpty() || title.contains(lowerSearch, Qt::CaseInsensitive);
}

bool matchesSearch(const ContentRef &item, const QString &lowerSearch)
{
    return lowerSearch.isEmpty() || item.foldedTitle().contains(lowerSearch);
}

ContentList filterContents(const ContentList &items, const QString &categoryId, const QString &searchText,
                           const QSet<QString> &lockedIds)
{
    if (items.isEmpty())
        return {};
    const ContentCatalogue &catalogue = *items.catalogue();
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
    // Category ids are compared as the catalogue holds them, in UTF-8.
    const QByteArray wantedCategory = categoryId.toUtf8();
    QList<quint32> out;
    for (qsizetype i = 0, n = items.size(); i < n; ++i) {
        const quint32 row = items.rowAt(i);
        bool member = false;
        switch (mode) {
        case Mode::all:
            member = true;
            break;
        case Mode::progress:
            member = catalogue.progress(row) > 0;
            break;
        case Mode::watched:
            member = catalogue.watched(row);
            break;
        case Mode::liked:
            member = catalogue.liked(row);
            break;
        case Mode::own:
            member = catalogue.utf8(row, ContentCatalogue::CategoryId) == wantedCategory;
            break;
        }
        if (member &&
            (lockedIds.isEmpty() || !isHidden(catalogue.text(row, ContentCatalogue::CategoryId), lockedIds)) &&
            (lowerSearch.isEmpty() || catalogue.foldedTitle(row).contains(lowerSearch)))
            out.append(row);
    }
    // Every item kept: the list itself, which may need no row numbers at all.
    if (out.size() == items.size())
        return items;
    return ContentList(items.catalogue(), std::move(out));
}

void sortContents(ContentList &items, SortOrder order)
{
    switch (order) {
    case SortOrder::Default:
        return;
    case SortOrder::Added:
        sortRowsByKey(
            items,
            [](const ContentCatalogue &c, quint32 row) {
                return c.text(row, ContentCatalogue::AddedAt).toLongLong();
            },
            std::less<>());
        return;
    case SortOrder::AToZ:
    case SortOrder::ZToA:
        if (!items.isEmpty())
            items.catalogue()->foldedTitle(items.rowAt(0));
        items = inTitleOrder(items, titleOrder(items), order == SortOrder::ZToA);
        return;
    case SortOrder::Rating:
        // toDouble gives 0 for an empty rating.
        sortRowsByKey(
            items,
            [](const ContentCatalogue &c, quint32 row) { return c.text(row, ContentCatalogue::Rating).toDouble(); },
            std::greater<>());
        return;
    }
}

const ContentList &SortedContents::of(const ContentList &items, SortOrder order)
{
    // Nothing to sort (and no title order to wait for).
    if (items.isEmpty()) {
        clear();
        return m_items;
    }
    if (items != m_items) {
        m_items = items;
        for (auto &sorted : m_orders)
            sorted.reset();
        // Every title of the catalogue is lower-cased here once, not at a keystroke or a sort.
        items.catalogue()->foldedTitle(items.rowAt(0));
        // The title order takes the longest to work out: it is made beside the UI thread now, before it is
        // asked for. The job keeps its own copy of the list, so it may outlive this object.
        m_titleOrder = QtConcurrent::run([list = m_items] { return titleOrder(list); });
    }
    if (order == SortOrder::Default)
        return m_items;
    std::optional<ContentList> &slot = m_orders[size_t(order)];
    if (slot)
        return *slot;
    if (order == SortOrder::AToZ || order == SortOrder::ZToA) {
        // Waits for the job if it is still running (or runs it here if it has not started).
        slot = inTitleOrder(m_items, m_titleOrder.result(), order == SortOrder::ZToA);
    } else {
        ContentList sorted = m_items;
        sortContents(sorted, order);
        slot = std::move(sorted);
    }
    return *slot;
}

void SortedContents::clear()
{
    m_items.clear();
    for (auto &sorted : m_orders)
        sorted.reset();
    m_titleOrder = {};
}

QList<ChannelRef> filterChannels(const QList<ChannelRef> &channels, const ChannelFilter &filter)
{
    QList<ChannelRef> sorted = channels;
    if (filter.sortType == QLatin1String("a-z"))
        sortByKey(
            sorted, [](const ChannelRef &c) { return c.title().toLower(); }, std::less<>());
    else if (filter.sortType == QLatin1String("z-a"))
        sortByKey(
            sorted, [](const ChannelRef &c) { return c.title().toLower(); }, std::greater<>());

    const QString lowerSearch = filter.searchText.toLower();
    const QString &categoryId = filter.categoryId;
    QSet<QString> watched;
    if (categoryId == recentId)
        watched = QSet<QString>(filter.watchedIds.cbegin(), filter.watchedIds.cend());
    QList<ChannelRef> out;
    for (const ChannelRef &channel : sorted) {
        bool member;
        if (categoryId == allId)
            member = true;
        else if (categoryId == recentId)
            member = watched.contains(channel->id());
        else if (categoryId == favoritesId)
            member = channel->liked();
        else
            member = channel->categoryId() == categoryId;
        if (member && !isHidden(channel->categoryId(), filter.lockedIds) &&
            matchesSearch(channel->title(), lowerSearch))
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

CategoryCounts countContents(const ContentList &items)
{
    CategoryCounts counts;
    counts.all = int(items.size());
    if (items.isEmpty())
        return counts;
    const ContentCatalogue &catalogue = *items.catalogue();
    // Neighbouring items mostly share their category: the last slot is kept, and found again only when the
    // id's text (a view into the catalogue) differs.
    int *slot = nullptr;
    QByteArrayView slotKey;
    for (qsizetype i = 0, n = items.size(); i < n; ++i) {
        const quint32 row = items.rowAt(i);
        const QByteArrayView key = catalogue.utf8(row, ContentCatalogue::CategoryId);
        if (!slot || key != slotKey) {
            const QString text = QString::fromUtf8(key);
            auto it = counts.byCategory.find(text);
            if (it == counts.byCategory.end())
                it = counts.byCategory.insert(text, 0);
            slot = &it.value(); // valid until the next insertion, which sets it again
            slotKey = key;
        }
        ++*slot;
        counts.recent += catalogue.watched(row);
        counts.favorites += catalogue.liked(row);
        counts.continueWatching += catalogue.progress(row) > 0;
    }
    return counts;
}

CategoryCounts countChannels(const QList<ChannelRef> &channels)
{
    return countItems(
        channels, [](const ChannelRef &channel) { return channel.utf8(ChannelCatalogue::CategoryId); },
        [](QByteArrayView key) { return QString::fromUtf8(key); },
        [](const ChannelRef &channel, CategoryCounts &counts) {
            counts.recent += channel.watched();
            counts.favorites += channel.liked();
        });
}

} // namespace content_filter
