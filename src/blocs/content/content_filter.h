#pragma once

#include "models/category_model.h"
#include "models/channel_model.h"
#include "models/content_model.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

// What the browsers show of the catalogue: visible categories, the items of a category narrowed by the
// search text and sorted, the channel list of the live screen, and the item count of every category row.
// Plain functions over the shared records, so the list models stay thin and the rules are tested alone.
namespace content_filter {

inline const QString allId = QStringLiteral("all");
inline const QString recentId = QStringLiteral("recent");
inline const QString favoritesId = QStringLiteral("favorites");
inline const QString continueWatchingId = QStringLiteral("continue-watching");

bool isPseudoCategory(const QString &id);
// A pseudo-category whose members change with a like, a watch mark or a resume position.
bool dependsOnFlags(const QString &categoryId);

// Positions of the browser's sort button.
enum class SortOrder { Default = 0, Added = 1, AToZ = 2, ZToA = 3, Rating = 4 };
// "Default", "Added", "A - Z", "Z - A", "Rating".
const QStringList &sortLabels();
// Out-of-range positions give Default.
SortOrder sortOrderAt(int index);

// The categories without the hidden ones; one id hides a category of every kind.
QList<CategoryPtr> visibleCategories(const QList<CategoryPtr> &categories, const QSet<QString> &lockedIds);
// The position of the category a browser shows before the user picks one: the third entry ("all" after the
// two flag categories of a provider list, the first real category of an M3U list), or the first when the
// list is shorter; −1 for an empty list.
int defaultCategoryPosition(qsizetype visibleCount);
// The ids of the categories whose title is adult.
QSet<QString> adultCategoryIds(const QList<CategoryPtr> &categories);

// Whether the title contains the search text, case aside (`lowerSearch` already lower-cased).
bool matchesSearch(const QString &title, const QString &lowerSearch);
// Whether a movie's or series' lower-cased title contains the search text (`lowerSearch` already
// lower-cased).
bool matchesSearch(const ContentRef &item, const QString &lowerSearch);

// The movies or series shown under `categoryId`, in the list's order. Items of hidden categories are left
// out everywhere, also under the pseudo-categories and in search results.
ContentList filterContents(const ContentList &items, const QString &categoryId, const QString &searchText,
                           const QSet<QString> &lockedIds);
// Sorts in place; items with equal keys keep their order.
void sortContents(ContentList &items, SortOrder order);

// One list of movies or series in each sort order, each worked out at its first use (the title order on a
// thread of its own as soon as the list is seen) and kept while the list stays the same. Filtering a kept
// order gives what sorting the filtered items would, so a change of category, search text or sort costs one
// pass instead of a sort of the whole list.
class SortedContents {
public:
    // `items` in `order`; valid until the next call.
    const ContentList &of(const ContentList &items, SortOrder order);
    // Lets go of the list and its orders.
    void clear();

private:
    // The list the orders belong to (a list of the same rows of the same catalogue is the same list).
    ContentList m_items;
    std::array<std::optional<ContentList>, 5> m_orders;
    // The title order of m_items as positions in it, worked out on a worker thread.
    QFuture<std::vector<quint32>> m_titleOrder;
};

struct ChannelFilter {
    QString categoryId;
    QString searchText;
    QString sortType;       // the stored "sort-channel-type": "a-z", "z-a", anything else keeps the order
    QStringList watchedIds; // the stored "watched-channels", for "recent"
    QSet<QString> lockedIds;
};
// The channels of the live screen's list: sorted, then filtered by category and search text; channels of
// hidden categories are left out everywhere.
QList<ChannelRef> filterChannels(const QList<ChannelRef> &channels, const ChannelFilter &filter);

// The count of every category row, from one pass over the items. Hidden categories and the search text do
// not change the counts.
struct CategoryCounts {
    QHash<QString, int> byCategory;
    int all = 0;
    int recent = 0;
    int favorites = 0;
    int continueWatching = 0;

    int count(const QString &categoryId) const;
};
CategoryCounts countContents(const ContentList &items);
// "recent" counts the channels marked watched, as the category row does.
CategoryCounts countChannels(const QList<ChannelRef> &channels);

} // namespace content_filter
