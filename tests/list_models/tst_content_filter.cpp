/*
 * Tests the content_filter free functions on small hand-built catalogues. The helpers build
 * content items, channels and categories, and reduce results to id lists so that order is compared
 * too. The data-driven slots cover filtering by category, search and hidden ids, then every sort
 * order. Other slots check that the orders SortedContents keeps equal a fresh sort, and that
 * categories and channels are filtered and counted the same way.
 */
#include "blocs/content/content_filter.h"

#include <QTest>

using namespace content_filter;

namespace {

// Builds one content record with every flag off, progress 0 and empty added and rating text unless
// given, so a row only spells out the fields it tests.
ContentModel item(const QString &id, const QString &categoryId, const QString &title, bool liked = false,
                  bool watched = false, double progress = 0, const QString &addedAt = {},
                  const QString &rating = {})
{
    ContentModel c;
    c.id = id;
    c.categoryId = categoryId;
    c.title = title;
    c.liked = liked;
    c.watched = watched;
    c.progress = progress;
    c.addedAt = addedAt;
    c.rating = rating;
    return c;
}

// Channels come back as ChannelRef through ChannelRef::make, the element type filterChannels and
// countChannels take.
ChannelRef channel(const QString &id, const QString &categoryId, const QString &title, bool liked = false,
                   bool watched = false)
{
    ChannelModel c;
    c.id = id;
    c.categoryId = categoryId;
    c.title = title;
    c.liked = liked;
    c.watched = watched;
    return ChannelRef::make(c);
}

CategoryPtr category(const QString &id, const QString &title)
{
    auto c = std::make_shared<CategoryModel>();
    c->id = id;
    c->title = title;
    return c;
}

// Reads id as a field, which suits CategoryPtr lists; content and channel lists use the overloads
// below instead, because an exact non-template match wins over this template.
template <class List> QStringList idsOf(const List &list)
{
    QStringList out;
    for (const auto &record : list)
        out.append(record->id);
    return out;
}

// Calls id() as an accessor, as the records held by ContentList and QList<ChannelRef> expose it.
template <class Records> QStringList recordIds(const Records &records)
{
    QStringList out;
    for (const auto &record : records)
        out.append(record->id());
    return out;
}

QStringList idsOf(const ContentList &list)
{
    return recordIds(list);
}

QStringList idsOf(const QList<ChannelRef> &list)
{
    return recordIds(list);
}

// Turns the locked-id rows into the set the filters take; duplicate ids collapse into one.
QSet<QString> setOf(const QStringList &ids)
{
    return QSet<QString>(ids.cbegin(), ids.cend());
}

// m4 belongs to the category "h", which the lock tests hide; it carries every flag.
const ContentList &catalogue()
{
    // Built once and shared by every test. Traced from the flags, the pseudo-categories hold:
    // favorites m1 and m4 (liked), recent m2 and m4 (watched), continue-watching m3 and m4
    // (progress above 0). "abc" in any case appears in m2, m4 and m5.
    static const ContentList items = contentListOf({
        item("m1", "c1", "Alpha", true),
        item("m2", "c2", "beta XABCX", false, true),
        item("m3", "c1", "Gamma", false, false, 0.5),
        item("m4", "h", "Hidden Delta abc", true, true, 0.2),
        item("m5", "c2", "abc epsilon"),
    });
    return items;
}

const QList<ChannelRef> &channels()
{
    // ch1 is liked in "news", ch2 is watched in "sports", and ch4 is liked in "adult". ch1 and ch3
    // share "news" without standing next to each other.
    static const QList<ChannelRef> list{
        channel("ch1", "news", "Zeta News", true), channel("ch2", "sports", "alpha sports", false, true),
        channel("ch3", "news", "Beta News"),       channel("ch4", "adult", "XXX Night", true),
        channel("ch5", "sports", "gamma"),
    };
    return list;
}

} // namespace

class TestContentFilter : public QObject {
    Q_OBJECT

private slots:
    void contentFilter_data()
    {
        QTest::addColumn<QString>("categoryId");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("locked");
        QTest::addColumn<QStringList>("expected");

        // An empty locked list, so nothing is hidden.
        const QStringList none;
        const QStringList h{"h"};
        QTest::newRow("all") << "all"
                             << "" << none << QStringList{"m1", "m2", "m3", "m4", "m5"};
        QTest::newRow("own category") << "c1"
                                      << "" << none << QStringList{"m1", "m3"};
        // An id no item carries yields nothing; it does not fall back to "all".
        QTest::newRow("unknown category") << "zz"
                                          << "" << none << QStringList{};
        QTest::newRow("continue-watching") << "continue-watching"
                                           << "" << none << QStringList{"m3", "m4"};
        QTest::newRow("recent") << "recent"
                                << "" << none << QStringList{"m2", "m4"};
        QTest::newRow("favorites") << "favorites"
                                   << "" << none << QStringList{"m1", "m4"};
        QTest::newRow("search ignores case") << "all"
                                             << "ABC" << none << QStringList{"m2", "m4", "m5"};
        // Neither c1 title (Alpha, Gamma) contains "abc", so the category bounds the search.
        QTest::newRow("search within the category") << "c1"
                                                    << "abc" << none << QStringList{};
        // Among the favorites m1 "Alpha" and m4 "Hidden Delta abc", only m1 contains "alp".
        QTest::newRow("search within favorites") << "favorites"
                                                 << "alp" << none << QStringList{"m1"};
        // Items of a hidden category show nowhere: not under a pseudo-category, not in a search.
        QTest::newRow("hidden: all") << "all"
                                     << "" << h << QStringList{"m1", "m2", "m3", "m5"};
        QTest::newRow("hidden: continue-watching") << "continue-watching"
                                                   << "" << h << QStringList{"m3"};
        QTest::newRow("hidden: recent") << "recent"
                                        << "" << h << QStringList{"m2"};
        QTest::newRow("hidden: favorites") << "favorites"
                                           << "" << h << QStringList{"m1"};
        QTest::newRow("hidden: search") << "all"
                                        << "delta" << h << QStringList{};
        // Even asking for the locked id itself shows none of its items.
        QTest::newRow("hidden: its own id") << "h"
                                            << "" << h << QStringList{};
    }
    void contentFilter()
    {
        QFETCH(QString, categoryId);
        QFETCH(QString, search);
        QFETCH(QStringList, locked);
        QFETCH(QStringList, expected);
        // The ids are compared as lists, so the result must also keep the catalogue's order.
        QCOMPARE(idsOf(filterContents(catalogue(), categoryId, search, setOf(locked))), expected);
    }

    void sortOrders_data()
    {
        QTest::addColumn<int>("sortIndex");
        QTest::addColumn<QStringList>("expected");
        // Text comparison would put "1000" before "5" and "8.5" before "10".
        QTest::newRow("Default") << 0 << QStringList{"a", "b", "c", "d"};
        QTest::newRow("Added, as numbers") << 1 << QStringList{"c", "b", "a", "d"};
        // Apple and apricot differ at "p" against "r", so Apple comes first once case is set
        // aside.
        QTest::newRow("A - Z, ignoring case") << 2 << QStringList{"b", "d", "a", "c"};
        QTest::newRow("Z - A") << 3 << QStringList{"c", "a", "d", "b"};
        QTest::newRow("Rating, empty as 0") << 4 << QStringList{"d", "b", "a", "c"};
        // An index past the last order leaves the list as it was, the same as Default.
        QTest::newRow("out of range keeps the order") << 9 << QStringList{"a", "b", "c", "d"};
    }
    void sortOrders()
    {
        QFETCH(int, sortIndex);
        QFETCH(QStringList, expected);
        ContentList items = contentListOf({
            item("a", "x", "banana", false, false, 0, "100", "7"),
            item("b", "x", "Apple", false, false, 0, "90", "8.5"),
            item("c", "x", "cherry", false, false, 0, "5", ""),
            item("d", "x", "apricot", false, false, 0, "1000", "10"),
        });
        sortContents(items, sortOrderAt(sortIndex));
        QCOMPARE(idsOf(items), expected);
        // The labels stand in sortOrderAt index order, 0 to 4.
        QCOMPARE(sortLabels(), (QStringList{"Default", "Added", "A - Z", "Z - A", "Rating"}));
    }

    // The kept orders give what sorting gives: equal titles (case aside) keep the list's order in both
    // directions, also when one direction is turned round from the other; titles sharing their first
    // letters, a title that is the start of another, and a changed title sort by the whole title.
    void keptOrdersMatchSorting()
    {
        // Three titles differ only in case (a, c, f). d "abcd" is the start of b "abcdef", and b
        // and e differ only in their last letter. g begins with a non-ASCII letter and h is empty.
        const QList<ContentModel> fields{
            item("a", "x", "Same", false, false, 0, "3", "5"),
            item("b", "x", "abcdef"),
            item("c", "x", "same", false, false, 0, "1", "9"),
            item("d", "x", "abcd"),
            item("e", "x", "abcdeZ"),
            item("f", "x", "SAME"),
            item("g", "x", "\u00c9clair"),
            item("h", "x", ""),
        };
        const ContentList items = contentListOf(fields);
        // One SortedContents is kept across both loop rounds and every order, so later calls can
        // reuse what earlier ones computed; each round also starts a fresh one from A - Z or Z -
        // A.
        SortedContents kept;
        for (const int first : {2, 3}) {
            SortedContents fresh;
            fresh.of(items, sortOrderAt(first)); // the other direction comes from this one
            // Each order up to SortOrder::Rating must match a plain sortContents of a copy of the
            // same list.
            for (int index = 0; index <= int(SortOrder::Rating); ++index) {
                ContentList sorted = items;
                sortContents(sorted, sortOrderAt(index));
                QCOMPARE(idsOf(fresh.of(items, sortOrderAt(index))), idsOf(sorted));
                QCOMPARE(idsOf(kept.of(items, sortOrderAt(index))), idsOf(sorted));
            }
        }
        // The empty title comes first, "abcd" before "abcdef" before "abcdeZ" (f before z once
        // lowered), the three "same" titles in list order, and "Éclair" after all the ASCII
        // titles.
        QCOMPARE(idsOf(kept.of(items, SortOrder::AToZ)),
                 (QStringList{"h", "d", "b", "e", "a", "c", "f", "g"}));
        // Z - A reverses the titles but not the equal ones: a, c, f keep the list's order here
        // too.
        QCOMPARE(idsOf(kept.of(items, SortOrder::ZToA)),
                 (QStringList{"g", "a", "c", "f", "e", "b", "d", "h"}));

        // Another list (a reload) is sorted anew; a new record's title is lower-cased too.
        const ContentList reloaded = contentListOf(fields + QList<ContentModel>{item("i", "x", "aaa")});
        // Position 0 goes to h's empty title, so "aaa" at 1 shows that the new list was sorted
        // anew and not served from the old orders.
        QCOMPARE(kept.of(reloaded, SortOrder::AToZ).value(1)->id(), QStringLiteral("i"));
        QCOMPARE(contentListOf({item("j", "x", "ZZZ")}).first()->foldedTitle(), QStringLiteral("zzz"));
        // Some rows of the same catalogue are another list too; its orders hold only those rows.
        const ContentList some(items.catalogue(), QList<quint32>{7, 5, 0});
        // f and a have equal folded titles, so they keep this list's order (f first), not the
        // catalogue's.
        QCOMPARE(idsOf(kept.of(some, SortOrder::AToZ)), (QStringList{"h", "f", "a"}));
        QCOMPARE(idsOf(kept.of(some, SortOrder::ZToA)), (QStringList{"f", "a", "h"}));

        // An empty catalogue has every order, empty.
        SortedContents none;
        // {} is an empty ContentList; both a new and a used SortedContents return no rows for it.
        QVERIFY(none.of({}, SortOrder::AToZ).isEmpty());
        QVERIFY(kept.of({}, SortOrder::ZToA).isEmpty());
    }

    void oneIdHidesCategoriesOfEveryKind()
    {
        const QList<CategoryPtr> movies{category("favorites", "Favorites"), category("12", "Action"),
                                        category("13", "Drama")};
        const QList<CategoryPtr> series{category("recent", "Recent"), category("12", "Kids")};
        const QSet<QString> locked{"12"};
        // The pseudo-category "favorites" survives, and locking "12" removes it from both lists,
        // whatever its title.
        QCOMPARE(idsOf(visibleCategories(movies, locked)), (QStringList{"favorites", "13"}));
        QCOMPARE(idsOf(visibleCategories(series, locked)), QStringList{"recent"});
        QCOMPARE(idsOf(visibleCategories(series, {})), (QStringList{"recent", "12"}));
        // Of the two categories, only the one titled "Adult Movies" is expected in the adult set.
        QCOMPARE(adultCategoryIds({category("7", "Adult Movies"), category("8", "Sports")}),
                 QSet<QString>{"7"});
    }

    void channelFilter_data()
    {
        QTest::addColumn<QString>("categoryId");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("sortType");
        QTest::addColumn<QStringList>("watched");
        QTest::addColumn<QStringList>("locked");
        QTest::addColumn<QStringList>("expected");

        const QStringList none;
        // "default" and an empty sort type both keep the stored channel order.
        QTest::newRow("all, stored order")
            << "all"
            << ""
            << "default" << none << none << QStringList{"ch1", "ch2", "ch3", "ch4", "ch5"};
        QTest::newRow("all, empty sort type")
            << "all"
            << ""
            << "" << none << none << QStringList{"ch1", "ch2", "ch3", "ch4", "ch5"};
        // Case aside, the titles run alpha (ch2), Beta (ch3), gamma (ch5), XXX (ch4), Zeta (ch1).
        QTest::newRow("a-z ignores case")
            << "all"
            << ""
            << "a-z" << none << none << QStringList{"ch2", "ch3", "ch5", "ch4", "ch1"};
        QTest::newRow("z-a") << "all"
                             << ""
                             << "z-a" << none << none << QStringList{"ch1", "ch4", "ch5", "ch3", "ch2"};
        // "recent" follows the stored watched list, in channel order, not the flag.
        QTest::newRow("recent in channel order")
            << "recent"
            << ""
            << "" << QStringList{"ch5", "ch1"} << none << QStringList{"ch1", "ch5"};
        // The recent channels ch5 "gamma" and ch1 "Zeta News" are then sorted by title like any
        // others.
        QTest::newRow("recent sorted")
            << "recent"
            << ""
            << "a-z" << QStringList{"ch5", "ch1"} << none << QStringList{"ch5", "ch1"};
        QTest::newRow("favorites") << "favorites"
                                   << ""
                                   << "" << none << none << QStringList{"ch1", "ch4"};
        QTest::newRow("own category with search") << "news"
                                                  << "NEWS"
                                                  << "" << none << none << QStringList{"ch1", "ch3"};
        QTest::newRow("hidden: favorites") << "favorites"
                                           << ""
                                           << "" << none << QStringList{"adult"} << QStringList{"ch1"};
        // Both watched channels are in the locked "sports" category, so none remain.
        QTest::newRow("hidden: recent")
            << "recent"
            << ""
            << "" << QStringList{"ch2", "ch5"} << QStringList{"sports"} << QStringList{};
        // "a" matches Zeta News, Beta News, alpha sports and gamma; the last two are in locked
        // "sports", and "XXX Night" has no "a".
        QTest::newRow("hidden: search") << "all"
                                        << "a"
                                        << "" << none << QStringList{"sports"} << QStringList{"ch1", "ch3"};
    }
    void channelFilter()
    {
        QFETCH(QString, categoryId);
        QFETCH(QString, search);
        QFETCH(QString, sortType);
        QFETCH(QStringList, watched);
        QFETCH(QStringList, locked);
        QFETCH(QStringList, expected);
        // The filter is a plain struct; each test row sets every field it reads.
        ChannelFilter filter;
        filter.categoryId = categoryId;
        filter.searchText = search;
        filter.sortType = sortType;
        filter.watchedIds = watched;
        filter.lockedIds = setOf(locked);
        QCOMPARE(idsOf(filterChannels(channels(), filter)), expected);
    }

    // Counts take every item, hidden or not; the pseudo-counts follow the flags.
    void countsInOnePass()
    {
        // countContents takes no locked set, so "h" is still counted. An id with no items counts
        // 0.
        const CategoryCounts counts = countContents(catalogue());
        QCOMPARE(counts.count("all"), 5);
        QCOMPARE(counts.count("favorites"), 2);
        QCOMPARE(counts.count("recent"), 2);
        QCOMPARE(counts.count("continue-watching"), 2);
        QCOMPARE(counts.count("c1"), 2);
        QCOMPARE(counts.count("c2"), 2);
        QCOMPARE(counts.count("h"), 1);
        QCOMPARE(counts.count("zz"), 0);

        // Items of one category need not stand together.
        const CategoryCounts live = countChannels(channels());
        QCOMPARE(live.count("news"), 2);
        QCOMPARE(live.count("sports"), 2);
        // Only ch2 has the watched flag; there is no watched-id list here, unlike filterChannels's
        // "recent".
        QCOMPARE(live.count("recent"), 1); // by the watched flag
        QCOMPARE(live.count("favorites"), 2);
        QCOMPARE(live.count("all"), 5);
    }
};

// Runs without a GUI application, since nothing here needs one.
QTEST_GUILESS_MAIN(TestContentFilter)
#include "tst_content_filter.moc"
