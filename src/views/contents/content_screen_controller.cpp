/*
 * Keeps the browser's choices for each kind in two Selection records and picks between them with
 * m_isSeries through current(). update is the central step: it derives the shown category id and
 * its adult mark from the current selection, or from the default position among the visible
 * categories, and emits selectionChanged only when that pair changes. Setters for the bloc and the
 * locked categories reconnect their signals and then call update. onListsReplaced drops picks the
 * new lists no longer hold. The detail guard is a flag that beginOpening sets and detailClosed
 * clears.
 */
#include "contents/content_screen_controller.h"

#include "blocs/content/content_filter.h"
#include "repositories/util/adult_rules.h"

ContentScreenController::ContentScreenController(QObject *parent) : QObject(parent) {}

void ContentScreenController::setContentBloc(ContentBloc *bloc)
{
    if (m_contentBloc == bloc)
        return;
    // Old connections are removed so a replaced bloc no longer drives this object.
    if (m_contentBloc)
        disconnect(m_contentBloc, nullptr, this, nullptr);
    m_contentBloc = bloc;
    if (bloc) {
        connect(bloc, &ContentBloc::listsReplaced, this, &ContentScreenController::onListsReplaced);
        // loadingChanged fires only when loading flips, tracked in m_wasLoading, not on every
        // state change.
        connect(bloc, &ContentBloc::stateChanged, this, [this] {
            if (loading() != m_wasLoading) {
                m_wasLoading = loading();
                emit loadingChanged();
            }
        });
    }
    // The new bloc's loading state is recorded and announced even when it equals the old one.
    m_wasLoading = loading();
    emit contentBlocChanged();
    emit loadingChanged();
    update();
}

void ContentScreenController::setLockedCategories(LockedCategories *locked)
{
    if (m_locked == locked)
        return;
    if (m_locked)
        disconnect(m_locked, nullptr, this, nullptr);
    m_locked = locked;
    if (locked)
        connect(locked, &LockedCategories::changed, this, &ContentScreenController::update);
    emit lockedCategoriesChanged();
    update();
}

QString ContentScreenController::kind() const
{
    return m_isSeries ? QStringLiteral("series") : QStringLiteral("movie");
}

void ContentScreenController::setKind(const QString &kind)
{
    // Any text other than "series" selects movies.
    const bool series = kind == QLatin1String("series");
    if (series == m_isSeries)
        return;
    m_isSeries = series;
    emit kindChanged();
    emit highlightChanged();
    update();
    emit selectionChanged(); // the picked position differs even when the shown category does not
}

void ContentScreenController::setHighlightedIndex(int index)
{
    if (current().highlighted == index)
        return;
    // The highlight belongs to the current kind's selection; the other kind keeps its own.
    current().highlighted = index;
    emit highlightChanged();
}

QString ContentScreenController::sortLabel() const
{
    // value returns an empty label for a position outside the list.
    return content_filter::sortLabels().value(m_sortIndex);
}

QStringList ContentScreenController::sortLabels() const
{
    return content_filter::sortLabels();
}

bool ContentScreenController::loading() const
{
    return m_contentBloc && m_contentBloc->state().status == ContentProcessStatus::LOADING;
}

void ContentScreenController::selectCategory(int index, const QString &categoryId)
{
    Selection &selection = current();
    selection.categoryIndex = index;
    selection.categoryId = categoryId;
    // The highlight is cleared before update, so highlightChanged is sent before selectionChanged.
    setHighlightedIndex(-1);
    update();
    // Sent even when update found no change, because categoryIndex can move while the shown
    // category stays the same.
    emit selectionChanged();
}

void ContentScreenController::setSort(int index)
{
    // The menu position is mapped through sortOrderAt and stored as the order's number, so
    // sortIndex holds an order rather than a menu position.
    const int order = int(content_filter::sortOrderAt(index));
    // The highlight goes even when the same order is chosen again.
    setHighlightedIndex(-1);
    if (order == m_sortIndex)
        return;
    m_sortIndex = order;
    emit sortIndexChanged();
}

bool ContentScreenController::openingAsksPin(bool itemAdult, bool itemCategoryAdult) const
{
    // Uses the adult mark of the shown category as update last worked it out.
    return adult_rules::openingAsksPin(m_effective.adult, itemAdult, itemCategoryAdult);
}

bool ContentScreenController::beginOpening()
{
    // A second opening is refused while one started from here is still up.
    if (m_detailOpen)
        return false;
    m_detailOpen = true;
    emit detailOpenChanged();
    return true;
}

void ContentScreenController::detailClosed()
{
    if (!m_detailOpen)
        return;
    m_detailOpen = false;
    emit detailOpenChanged();
}

void ContentScreenController::resetSelections()
{
    // Both kinds go back to no pick and no highlight.
    m_movies = {};
    m_series = {};
    emit highlightChanged();
    update();
    emit selectionChanged();
}

QList<CategoryPtr> ContentScreenController::visibleCategories() const
{
    if (!m_contentBloc)
        return {};
    return content_filter::visibleCategories(
        m_contentBloc->state().categoriesOf(m_isSeries ? ContentsType::series : ContentsType::movie),
        m_locked ? m_locked->ids() : QSet<QString>());
}

void ContentScreenController::update()
{
    const QList<CategoryPtr> categories = visibleCategories();
    Effective next;
    const Selection &selection = current();
    // A picked category wins. Its adult mark comes from the visible list and stays false when the
    // pick is not among the visible categories.
    if (!selection.categoryId.isEmpty()) {
        next.id = selection.categoryId;
        for (const CategoryPtr &category : categories)
            if (category->id == next.id)
                next.adult = adult_rules::isAdult(category->title);
    } else if (const int position = content_filter::defaultCategoryPosition(categories.size());
               position >= 0) {
        // With no pick, defaultCategoryPosition chooses a position from the count; a negative
        // value leaves the id empty.
        next.id = categories[position]->id;
        next.adult = adult_rules::isAdult(categories[position]->title);
    }
    // Comparing id and adult mark together keeps repeated updates from re-sending
    // selectionChanged.
    if (next == m_effective)
        return;
    m_effective = next;
    emit selectionChanged();
}

void ContentScreenController::onListsReplaced()
{
    // A picked category the new lists no longer hold would leave an empty grid with no row marked.
    for (auto [selection, kind] :
         {std::pair{&m_movies, ContentsType::movie}, {&m_series, ContentsType::series}}) {
        if (selection->categoryId.isEmpty() || !m_contentBloc)
            continue;
        // The check uses the kind's full category list, not the visible one, so a picked category
        // that is now locked but still present stays picked.
        const QList<CategoryPtr> categories = m_contentBloc->state().categoriesOf(kind);
        const bool held = std::any_of(categories.cbegin(), categories.cend(),
                                      [&](const CategoryPtr &c) { return c->id == selection->categoryId; });
        if (!held)
            *selection = {};
    }
    // Views are told to re-read even when no pick was dropped, since the category lists themselves
    // changed.
    emit highlightChanged();
    update();
    emit selectionChanged();
}
