/*
 * Drives the detail screen of one movie or series. Setting the content bloc, kind or id calls
 * lookUp, which finds the item in the content state and resets the rating, like mark and details.
 * load then runs loadDetails once. loadDetails fetches the details and, for a series, hands the
 * answer to the episodes bloc. The season, episode and page getters read the episodes bloc's state
 * each time they are called. leave empties that state and makes any later details answer be
 * dropped.
 */
#include "contents/content_detail_controller.h"

#include "app/app_context.h"
#include "contents/episod_list_model.h"
#include "repositories/content/content_repository.h"
#include "shared/utils/language_strings.h"

#include <QDesktopServices>
#include <QUrl>

#include <algorithm>

namespace {

constexpr int kPageSize = 4;

// Pads to two digits, for example 7 gives "07" and 12 stays "12".
QString twoDigits(int number)
{
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

} // namespace

bool ContentDetails::apply(const DetailsInfo &info)
{
    if (!info.present)
        return true;
    // Both arrays follow the same screen order, so fieldsRead = 3 copies plot, trailer and release
    // date and leaves cast, duration and director untouched.
    QString *const fields[] = {&plot, &trailer, &releaseDate, &cast, &duration, &director};
    const QString *const read[] = {&info.plot, &info.trailer,  &info.releaseDate,
                                   &info.cast, &info.duration, &info.director};
    for (int i = 0; i < info.fieldsRead; ++i)
        *fields[i] = *read[i];
    return info.readable();
}

ContentDetailController::ContentDetailController(QObject *parent) : QObject(parent) {}

void ContentDetailController::setContentBloc(ContentBloc *bloc)
{
    if (m_contentBloc == bloc)
        return;
    m_contentBloc = bloc;
    lookUp();
}

void ContentDetailController::setEpisodsBloc(EpisodsBloc *bloc)
{
    if (m_episodsBloc == bloc)
        return;
    // The old bloc's connections to this object are dropped so its signals stop reaching the
    // screen.
    if (m_episodsBloc)
        disconnect(m_episodsBloc, nullptr, this, nullptr);
    m_episodsBloc = bloc;
    if (bloc) {
        connect(bloc, &EpisodsBloc::stateChanged, this, &ContentDetailController::episodsChanged);
        connect(bloc, &EpisodsBloc::listsReplaced, this, [this] {
            // A new set of lists starts the pages again from the first one.
            if (m_page != 0) {
                m_page = 0;
                emit pageChanged();
            }
        });
    }
    emit itemChanged();
    emit episodsChanged();
}

void ContentDetailController::setKind(const QString &kind)
{
    // Any kind other than "series" counts as a movie.
    m_isSeries = kind == QLatin1String("series");
    lookUp();
}

void ContentDetailController::setContentId(const QString &id)
{
    m_contentId = id;
    lookUp();
}

void ContentDetailController::lookUp()
{
    // Each setter repeats the whole lookup, so the properties may be set in any order. The item is
    // found once the last of them is set. A lookup after the details loaded clears those details.
    m_content.reset();
    if (m_contentBloc) {
        const ContentState &state = m_contentBloc->state();
        const ContentList &items = m_isSeries ? state.series : state.movies;
        const auto it = std::find_if(items.cbegin(), items.cend(),
                                     [&](const ContentRef &c) { return c->id() == m_contentId; });
        if (it != items.cend())
            m_content = *it;
    }
    // toDouble gives 0 for an empty rating and for one that is not a number.
    m_rating = m_content ? std::clamp(m_content->rating().toDouble(), 0.0, 10.0) : 0.0;
    m_liked = m_content && m_content->liked();
    m_details = {};
    // The item's own trailer fills the trailer field until the loaded details replace it.
    if (m_content)
        m_details.trailer = m_content->trailer();
    emit itemChanged();
    emit likedChanged();
    emit detailsChanged();
}

void ContentDetailController::load()
{
    if (m_started)
        return;
    m_started = true;
    // The task is not awaited, and load returns as soon as it is started.
    [[maybe_unused]] auto running = loadDetails();
}

QCoro::Task<> ContentDetailController::loadDetails()
{
    // The guard detects that this object was destroyed while a request was awaited.
    QPointer<ContentDetailController> self(this);
    const ContentRef content = m_content;
    const ContentsType type = m_isSeries ? ContentsType::series : ContentsType::movie;
    // A failed request shows no details and no message, as an empty answer would.
    const ProviderAccount account = m_contentBloc ? m_contentBloc->state().account : ProviderAccount();
    DetailsInfo info;
    // The series answer is kept whole so the episodes bloc receives it too. When no request was
    // made, a Failure is passed instead.
    std::optional<Result<SeriesDetails>> series;
    if (const AppContext *context = AppContext::of(this); content && context) {
        ContentRepository &repository = context->content();
        if (m_isSeries) {
            series = co_await repository.getSeriesDetails(account, *content);
            if (const auto *details = std::get_if<SeriesDetails>(&*series))
                info = details->info;
        } else {
            const Result<MovieDetails> movie = co_await repository.getMovieDetails(account, content->id());
            if (const auto *details = std::get_if<MovieDetails>(&movie))
                info = details->info;
        }
    }
    // The screen may have been left meanwhile: its answer must not reach the next series opened.
    if (!self || m_left || content != m_content)
        co_return;
    if (m_isSeries && m_episodsBloc && content)
        m_episodsBloc->loadEpisods(content, series ? std::move(*series) : Result<SeriesDetails>(Failure{}));
    const bool ok = m_details.apply(info);
    m_loading = false;
    emit detailsChanged();
    // The message comes from the language strings, with the English text used when the key is
    // absent.
    if (!ok)
        emit failed(LanguageStrings::data().value(QStringLiteral("details_load_failed"),
                                                  QStringLiteral("Failed to load the details")));
}

void ContentDetailController::onLike()
{
    if (!m_content || !m_contentBloc)
        return;
    // The mark flips on screen at once, before the content bloc is told.
    m_liked = !m_liked;
    emit likedChanged();
    m_contentBloc->liked(m_isSeries ? ContentsType::series : ContentsType::movie, m_content->id(), m_liked);
}

QString ContentDetailController::trailerUrl() const
{
    const AppContext *context = AppContext::of(this);
    if (m_details.trailer.isEmpty() || !context)
        return {};
    return context->settings().trailerBaseUrl +
           QString::fromLatin1(QUrl::toPercentEncoding(m_details.trailer));
}

void ContentDetailController::openTrailer() const
{
    const QString address = trailerUrl();
    if (!address.isEmpty())
        QDesktopServices::openUrl(QUrl(address, QUrl::StrictMode));
}

QStringList ContentDetailController::seasonTitles() const
{
    QStringList titles;
    if (m_episodsBloc)
        for (const SeasonPtr &season : m_episodsBloc->state().seasons)
            titles.append(season->title);
    return titles;
}

int ContentDetailController::selectedSeasonIndex() const
{
    return m_episodsBloc ? m_episodsBloc->state().selectedSeasonIndex : 0;
}

QString ContentDetailController::seasonTitle() const
{
    if (!m_episodsBloc)
        return {};
    const EpisodsState &state = m_episodsBloc->state();
    // value() gives null for an index past the list, so an out-of-range selection shows an empty
    // title.
    return state.seasons.value(state.selectedSeasonIndex) ? state.seasons[state.selectedSeasonIndex]->title
                                                          : QString();
}

QString ContentDetailController::seasonReleaseDate() const
{
    if (!m_episodsBloc)
        return {};
    const EpisodsState &state = m_episodsBloc->state();
    return state.seasons.value(state.selectedSeasonIndex)
               ? state.seasons[state.selectedSeasonIndex]->releaseDate
               : QString();
}

int ContentDetailController::selectedEpisodIndex() const
{
    return m_episodsBloc ? m_episodsBloc->state().selectedEpisodIndex : -1;
}

QList<EpisodPtr> ContentDetailController::shownEpisods() const
{
    if (!m_episodsBloc)
        return {};
    const EpisodsState &state = m_episodsBloc->state();
    const SeasonPtr season = state.seasons.value(state.selectedSeasonIndex);
    if (!season)
        return {};
    // The shown episodes are those of the selected season's number that match the search title.
    // Paging, pageCount and playEpisod all use this filtered list.
    return EpisodListModel::seasonEpisods(state.episods, season->number, state.searchTitle);
}

int ContentDetailController::pageCount() const
{
    // The count rounds up, so 9 episodes make (9 + 3) / 4 = 3 pages and none make 0.
    return int((shownEpisods().size() + kPageSize - 1) / kPageSize);
}

void ContentDetailController::selectSeason(int index)
{
    if (m_episodsBloc)
        m_episodsBloc->selectEpisod(true, index);
    if (m_page != 0) {
        m_page = 0;
        emit pageChanged();
    }
}

bool ContentDetailController::skipEpisods(bool forward)
{
    const int pages = pageCount();
    // Going forward with 3 pages stops at page 2. Going back stops at page 0.
    if (forward ? (pages == 0 || m_page >= pages - 1) : m_page <= 0)
        return false;
    m_page += forward ? 1 : -1;
    emit pageChanged();
    return true;
}

QString ContentDetailController::episodLabel(int index) const
{
    // The label uses positions, not stored season numbers. For example, season index 1 and episode
    // index 6 give "S02E07".
    return title() + QStringLiteral(" S") + twoDigits(selectedSeasonIndex() + 1) + QLatin1Char('E') +
           twoDigits(index + 1);
}

QString ContentDetailController::playEpisod(int index)
{
    const QList<EpisodPtr> episods = shownEpisods();
    // `index` counts within the filtered episodes, the same list the bloc is asked to select from.
    if (index < 0 || index >= episods.size() || !m_episodsBloc)
        return {};
    m_episodsBloc->selectEpisod(false, index);
    return episods[index]->id;
}

void ContentDetailController::leave()
{
    if (m_left)
        return;
    // Setting this flag makes a pending loadDetails discard its answer. Leaving a second time does
    // nothing.
    m_left = true;
    if (m_isSeries && m_episodsBloc)
        m_episodsBloc->clear();
}
