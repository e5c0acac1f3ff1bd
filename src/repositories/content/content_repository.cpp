#include "repositories/content/content_repository.h"

#include "models/json_fields.h"
#include "repositories/content/json_string.h"
#include "repositories/content/provider_lists.h"
#include "repositories/content/utf8_repair.h"
#include "repositories/storage/storage_repository.h"
#include "repositories/storage/store_keys.h"
#include "repositories/storage/user_marks.h"
#include "repositories/util/word_table.h"

#include <QCoroFuture>
#include <QLoggingCategory>
#include <QNetworkReply>
#include <QSet>
#include <QTimer>
#include <QtConcurrent>

#include <coroutine>
#include <memory>
#include <utility>

Q_LOGGING_CATEGORY(lcContent, "mirelo.content")
Q_LOGGING_CATEGORY(lcM3u, "mirelo.m3u")

namespace {

const char *const kDatePattern = "yyyy-MM-dd HH";

QString actionFor(ContentsType kind, bool isCategory)
{
    switch (kind) {
    case ContentsType::movie:
        return isCategory ? "get_vod_categories" : "get_vod_streams";
    case ContentsType::series:
        return isCategory ? "get_series_categories" : "get_series";
    case ContentsType::channel:
        return isCategory ? "get_live_categories" : "get_live_streams";
    default:
        return {};
    }
}

CategoryPtr pseudo(const char *id, const QString &title)
{
    auto c = std::make_shared<CategoryModel>();
    c->id = QString::fromLatin1(id);
    c->title = title;
    return c;
}

QByteArray joined(const QList<QByteArray> &chunks)
{
    qsizetype size = 0;
    for (const QByteArray &c : chunks)
        size += c.size();
    QByteArray all;
    all.reserve(size);
    for (const QByteArray &c : chunks)
        all += c;
    return all;
}

struct DeleteLater {
    void operator()(QObject *object) const { object->deleteLater(); }
};

// Awaits the end of a reply and resumes the coroutine once, from the event loop. Resuming inside the
// reply's finished signal would run the caller's code while Qt is still inside the reply: a caller that
// then drops this repository (the command-line tool does) deleted the reply under Qt's feet, and a reply
// that reports two errors (an answer that inflates past the safety limit) emits finished again.
struct FinishedReply {
    QNetworkReply *reply;
    bool await_ready() const { return false; }
    void await_suspend(std::coroutine_handle<> waiting) const
    {
        auto resumed = std::make_shared<bool>(false);
        auto resume = [reply = reply, waiting, resumed] {
            if (std::exchange(*resumed, true))
                return;
            QTimer::singleShot(0, reply, [waiting] { waiting.resume(); });
        };
        if (reply->isFinished())
            resume();
        else
            QObject::connect(reply, &QNetworkReply::finished, reply, resume);
    }
    void await_resume() const {}
};

// The user's favourites, watch history and (for movies) resume positions for the records of `kind`.
provider_lists::Marks marksOf(const StorageRepository &storage, ContentsType kind)
{
    provider_lists::Marks marks;
    const UserMarks &stored = storage.marks();
    const QStringList liked = stored.liked(kind);
    const QStringList watched = stored.watched(kind);
    marks.liked = QSet<QString>(liked.begin(), liked.end());
    marks.watched = QSet<QString>(watched.begin(), watched.end());
    if (kind == ContentsType::movie)
        marks.progress = stored.progress(ContentsType::movie);
    return marks;
}

// What the user is told when a provider request fails, in the chosen language.
QString failureMessage(const WordTable &words, QNetworkReply::NetworkError error, int status)
{
    if (status == 401 || status == 403)
        return words
            .getText(QStringLiteral("provider_refused_account"),
                     QStringLiteral("The provider refused the account (HTTP %1): it may have expired"))
            .arg(status);
    if (status >= 400)
        return words
            .getText(QStringLiteral("provider_request_failed"),
                     QStringLiteral("The provider failed to send the catalogue (HTTP %1)"))
            .arg(status);
    switch (error) {
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TimeoutError:
        return words.getText(QStringLiteral("provider_timed_out"),
                             QStringLiteral("The provider did not answer in time"));
    case QNetworkReply::RemoteHostClosedError:
        return words.getText(QStringLiteral("provider_answer_cut"),
                             QStringLiteral("The provider's answer was cut off"));
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::NetworkSessionFailedError:
        return words.getText(QStringLiteral("provider_unreachable"),
                             QStringLiteral("The provider cannot be reached"));
    default:
        return words.getText(QStringLiteral("provider_answer_lost"),
                             QStringLiteral("The provider's answer could not be received"));
    }
}

QString unreadableCatalogue(const WordTable &words)
{
    return words.getText(QStringLiteral("provider_catalogue_unreadable"),
                         QStringLiteral("The provider sent a catalogue that cannot be read"));
}

QString answerTooLarge(const WordTable &words)
{
    return words.getText(QStringLiteral("provider_answer_too_large"),
                         QStringLiteral("The provider's answer is too large"));
}

QString unreadableDetails(const WordTable &words)
{
    return words.getText(QStringLiteral("provider_details_unreadable"),
                         QStringLiteral("The provider sent details that cannot be read"));
}

} // namespace

ContentRepository::ContentRepository(StorageRepository &storage, WordTable &words)
    : m_storage(storage), m_words(words), m_clock([] { return QDateTime::currentDateTime(); })
{
}

QString ContentRepository::now(const char *pattern) const
{
    return m_clock().toString(QLatin1String(pattern));
}

QString ContentRepository::savedKey(ContentsType kind, bool isCategory)
{
    switch (kind) {
    case ContentsType::movie:
        return isCategory ? store_keys::savedMovieCategories : store_keys::savedMovies;
    case ContentsType::series:
        return isCategory ? store_keys::savedSeriesCategories : store_keys::savedSeries;
    case ContentsType::channel:
        return isCategory ? store_keys::savedChannelCategories : store_keys::savedChannels;
    case ContentsType::m3u:
        return store_keys::savedM3uData;
    default:
        return {};
    }
}

QByteArray ContentRepository::jsonStringEncode(const QString &text)
{
    return json_string::encode(text.toUtf8()).value_or(QByteArray());
}

std::optional<QString> ContentRepository::jsonStringDecode(const QByteArray &json)
{
    const std::optional<QByteArray> text = json_string::decode(json);
    return text ? std::optional<QString>(QString::fromUtf8(*text)) : std::nullopt;
}

void ContentRepository::renewRefreshTime(const QString &key)
{
    const QString current = now(kDatePattern);
    m_storage.saveStringData(key + store_keys::updateDateSuffix, current);
    m_storage.saveCoreData(store_keys::savedContentUpdateDate, current);
}

ContentRepository::SavedData ContentRepository::lookupSaved(ContentsType kind, bool isCategory)
{
    SavedData out;
    out.key = savedKey(kind, isCategory);
    if (out.key.isEmpty())
        return out;
    const QString stamp = m_storage.getStringData(out.key + store_keys::updateDateSuffix);
    // Only where the copy lies: tens of megabytes are read by the worker that decodes them.
    StoredValueSource copy = m_storage.getStringSource(out.key);
    out.data = QByteArray();
    if (stamp.isEmpty()) {
        renewRefreshTime(out.key);
        return out;
    }
    const QDateTime refreshed = QDateTime::fromString(stamp, QLatin1String(kDatePattern));
    if (!refreshed.isValid()) {
        qCWarning(lcContent) << "unreadable refresh time of" << out.key << "- fetching again";
        renewRefreshTime(out.key);
        return out;
    }
    const qint64 hours = refreshed.msecsTo(m_clock()) / 3600000;
    if (hours >= 24 || copy.storedSize() == 0) {
        renewRefreshTime(out.key);
        return out;
    }
    out.data = std::nullopt;
    out.copy = std::move(copy);
    return out;
}

bool ContentRepository::hasFreshCopy(ContentsType kind) const
{
    const QString key = savedKey(kind, false);
    const QDateTime refreshed = QDateTime::fromString(
        m_storage.getStringData(key + store_keys::updateDateSuffix), QLatin1String(kDatePattern));
    return refreshed.isValid() && refreshed.msecsTo(m_clock()) / 3600000 < 24 &&
           m_storage.getStringSource(key).storedSize() > 0;
}

ContentRepository::SavedData ContentRepository::getSavedData(ContentsType kind, bool isCategory)
{
    SavedData out = lookupSaved(kind, isCategory);
    if (kind != ContentsType::m3u || !out.copy)
        return out;
    const QByteArray json = m_storage.getStringBytes(out.key);
    out.copy.reset();
    std::optional<QByteArray> text = json.isEmpty() ? std::nullopt : json_string::decode(json);
    if (!text) {
        qCWarning(lcContent) << "the saved playlist copy is damaged - fetching again";
        renewRefreshTime(out.key);
        out.data = QByteArray();
        return out;
    }
    out.data = std::move(*text);
    return out;
}

QCoro::Task<std::optional<QByteArray>> ContentRepository::get(const QString &url, const QString &what,
                                                              RequestKind kind, QDeadlineTimer until,
                                                              QString *failure)
{
    QNetworkRequest request{QUrl(url)};
    request.setTransferTimeout(int(m_idleTimeout.count()));
    // Owned by this coroutine and deleted from the event loop: never while Qt is still inside one of the
    // reply's signals, and not left behind when the coroutine ends early.
    const std::unique_ptr<QNetworkReply, DeleteLater> reply(m_http.get(request));
    // Take the answer in pieces of at most 1 MiB as it arrives, and join them on a worker thread: reading
    // a catalogue of tens of megabytes at once would hold the window still while its memory is copied.
    reply->setReadBufferSize(1 << 20);
    auto chunks = std::make_shared<QList<QByteArray>>();
    QNetworkReply *raw = reply.get();
    // A details answer is small; one that grows past its cap is refused as it arrives.
    const qint64 cap = kind == RequestKind::Details ? kMaxDetailsBody : -1;
    auto received = std::make_shared<qint64>(0);
    auto tooLarge = std::make_shared<bool>(false);
    QObject::connect(raw, &QIODevice::readyRead, raw, [raw, chunks, cap, received, tooLarge] {
        if (*tooLarge)
            return;
        chunks->append(raw->readAll());
        *received += chunks->last().size();
        if (cap >= 0 && *received > cap) {
            *tooLarge = true;
            chunks->clear();
            raw->abort();
        }
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, raw, [raw] { raw->abort(); });
    std::chrono::milliseconds limit = kind == RequestKind::List ? m_deadlines.list : m_deadlines.single;
    if (!until.isForever())
        limit = std::min(limit, std::chrono::milliseconds(std::max<qint64>(0, until.remainingTime())));
    deadline.start(limit);
    co_await FinishedReply{raw};
    deadline.stop();
    if (*tooLarge) {
        qCWarning(lcContent).noquote() << what << "answered more than" << cap << "bytes";
        if (failure)
            *failure = answerTooLarge(m_words);
        co_return std::nullopt;
    }
    // The address carries the account: log what was asked and how it failed, never the address.
    if (reply->error() != QNetworkReply::NoError) {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        qCWarning(lcContent).noquote()
            << what << "failed with network error" << int(reply->error()) << "HTTP" << status;
        // Details and guides have answers of their own on their screens.
        if (kind == RequestKind::List)
            tellFailure(failureMessage(m_words, reply->error(), status));
        if (failure)
            *failure = failureMessage(m_words, reply->error(), status);
        co_return std::nullopt;
    }
    chunks->append(reply->readAll());
    if (cap >= 0 && *received + chunks->last().size() > cap) {
        qCWarning(lcContent).noquote() << what << "answered more than" << cap << "bytes";
        if (failure)
            *failure = answerTooLarge(m_words);
        co_return std::nullopt;
    }
    if (chunks->size() == 1)
        co_return chunks->first();
    // g++ 12 destroys a lambda's captures twice when the lambda stands inside a co_await expression.
    auto joining = QtConcurrent::run([chunks] { return joined(*chunks); });
    co_return co_await joining;
}

QCoro::Task<std::optional<QByteArray>> ContentRepository::savedOrFetched(const SavedData &saved,
                                                                         QString playerApiUrl,
                                                                         const QString &action,
                                                                         QDeadlineTimer until)
{
    if (saved.copy) {
        const StoredValueSource copy = *saved.copy;
        // g++ 12 destroys a lambda's captures twice when the lambda stands inside a co_await expression.
        auto reading = QtConcurrent::run([copy] { return copy.read(); });
        std::optional<QByteArray> read = co_await reading;
        if (!read) // the store replaced its file meanwhile: it knows where the copy lies now
            read = m_storage.getStringBytes(saved.key);
        if (!read->isEmpty())
            co_return *read;
        qCWarning(lcContent).noquote() << "the saved copy of" << action << "cannot be read - fetching again";
    }
    if (saved.data && !saved.data->isEmpty())
        co_return *saved.data;
    co_return co_await get(playerApiUrl + QStringLiteral("&action=") + action, action, RequestKind::List,
                           until);
}

bool ContentRepository::keepList(const SavedData &saved, const QByteArray &bytes, bool isList, bool isEmpty,
                                 bool recordsRead, const QString &action)
{
    const bool fromCopy = saved.copy || (saved.data && !saved.data->isEmpty());
    if (!isList) {
        qCWarning(lcContent).noquote() << action << "did not answer a list";
        if (!fromCopy)
            tellFailure(unreadableCatalogue(m_words));
        return false;
    }
    if (!recordsRead) {
        qCWarning(lcContent).noquote() << action << "holds a record that cannot be read";
        // Saved, it would stand in for the last good copy until the next refresh a day later.
        if (!fromCopy)
            tellFailure(unreadableCatalogue(m_words));
        return true;
    }
    // A fresh answer replaces the copy; an empty one is not saved, so the next load asks again.
    if (!fromCopy && !isEmpty)
        m_storage.saveStringBytes(saved.key, bytes);
    return true;
}

void ContentRepository::tellFailure(const QString &message) const
{
    if (m_failureListener)
        m_failureListener(message);
}

QCoro::Task<QList<CategoryPtr>> ContentRepository::getCategories(ProviderAccount account, ContentsType kind,
                                                                 QDeadlineTimer until)
{
    const QString action = actionFor(kind, true);
    if (action.isEmpty())
        co_return {};
    const SavedData saved = getSavedData(kind, true);
    const std::optional<QByteArray> body =
        co_await savedOrFetched(saved, account.playerApiUrl(), action, until);
    if (!body)
        co_return {};
    const QByteArray bytes = *body;
    // g++ 12 destroys a lambda's captures twice when the lambda stands inside a co_await expression.
    auto building = QtConcurrent::run([bytes] { return provider_lists::buildCategories(bytes); });
    provider_lists::BuiltList built = co_await building;
    if (!keepList(saved, bytes, built.isList, built.empty, !built.failed, action))
        co_return {};
    if (built.failed || built.categories.isEmpty())
        co_return {};
    QList<CategoryPtr> out;
    out.reserve(built.categories.size() + 3);
    if (kind == ContentsType::movie)
        out.append(pseudo("continue-watching", m_words.getText("continue_watching", "Continue Watching")));
    else
        out.append(pseudo("recent", m_words.getText("recently_viewed", "Recently Viewed")));
    out.append(pseudo("favorites", m_words.getText("favorites", "Favorites")));
    out.append(pseudo("all", m_words.getText("all", "ALL")));
    out.append(built.categories);
    co_return out;
}

QCoro::Task<ContentList> ContentRepository::getContents(ProviderAccount account, ContentsType kind,
                                                        QDeadlineTimer until)
{
    if (kind != ContentsType::movie && kind != ContentsType::series)
        co_return {};
    const QString action = actionFor(kind, false);
    const SavedData saved = getSavedData(kind, false);
    const std::optional<QByteArray> body =
        co_await savedOrFetched(saved, account.playerApiUrl(), action, until);
    if (!body)
        co_return {};
    const QByteArray bytes = *body;
    const provider_lists::Marks marks = marksOf(m_storage, kind);
    const bool movies = kind == ContentsType::movie;
    auto building = QtConcurrent::run(
        [bytes, movies, marks] { return provider_lists::buildContents(bytes, movies, marks); });
    provider_lists::BuiltList built = co_await building;
    if (!keepList(saved, bytes, built.isList, built.empty, !built.failed, action))
        co_return {};
    co_return built.contents;
}

QCoro::Task<QList<ChannelRef>> ContentRepository::getChannels(ProviderAccount account, QDeadlineTimer until)
{
    const QString action = actionFor(ContentsType::channel, false);
    const SavedData saved = getSavedData(ContentsType::channel, false);
    const std::optional<QByteArray> body =
        co_await savedOrFetched(saved, account.playerApiUrl(), action, until);
    if (!body)
        co_return {};
    const QByteArray bytes = *body;
    const provider_lists::Marks marks = marksOf(m_storage, ContentsType::channel);
    auto building = QtConcurrent::run([bytes, marks] { return provider_lists::buildChannels(bytes, marks); });
    provider_lists::BuiltList built = co_await building;
    if (!keepList(saved, bytes, built.isList, built.empty, !built.failed, action))
        co_return {};
    co_return built.channels;
}

QCoro::Task<ContentRepository::Catalogue> ContentRepository::getCatalogue(ProviderAccount account)
{
    const QDeadlineTimer until(m_deadlines.catalogue);
    // Each list looks up its saved copy before its first wait, so they start in this order: movie
    // categories first, as with a fresh playlist they write the refresh time the others follow.
    QCoro::Task<QList<CategoryPtr>> movieCategories = getCategories(account, ContentsType::movie, until);
    QCoro::Task<QList<CategoryPtr>> seriesCategories = getCategories(account, ContentsType::series, until);
    QCoro::Task<QList<CategoryPtr>> channelCategories = getCategories(account, ContentsType::channel, until);
    Catalogue out;
    if (hasFreshCopy(ContentsType::movie) && hasFreshCopy(ContentsType::series) &&
        hasFreshCopy(ContentsType::channel)) {
        // From saved copies the big lists are read one after the other, so that only one list's JSON
        // stands beside the records built so far (the peak was the three JSON texts at once); lists asked
        // of the provider still download side by side.
        QCoro::Task<ContentList> movies = getContents(account, ContentsType::movie, until);
        out.movies = co_await std::move(movies);
        QCoro::Task<ContentList> series = getContents(account, ContentsType::series, until);
        out.series = co_await std::move(series);
        QCoro::Task<QList<ChannelRef>> channels = getChannels(account, until);
        out.channels = co_await std::move(channels);
    } else {
        QCoro::Task<ContentList> movies = getContents(account, ContentsType::movie, until);
        QCoro::Task<ContentList> series = getContents(account, ContentsType::series, until);
        QCoro::Task<QList<ChannelRef>> channels = getChannels(account, until);
        out.movies = co_await std::move(movies);
        out.series = co_await std::move(series);
        out.channels = co_await std::move(channels);
    }
    out.movieCategories = co_await std::move(movieCategories);
    out.seriesCategories = co_await std::move(seriesCategories);
    out.channelCategories = co_await std::move(channelCategories);
    co_return out;
}

QCoro::Task<std::optional<QByteArray>> ContentRepository::detailsAnswer(const ProviderAccount &account,
                                                                        ContentsType kind, const QString &id,
                                                                        QString &failure)
{
    const QString action = kind == ContentsType::movie ? QStringLiteral("get_vod_info&vod_id")
                                                       : QStringLiteral("get_series_info&series_id");
    auto body = co_await get(
        account.playerApiUrl() + QStringLiteral("&action=") + action + QLatin1Char('=') + id,
        action.section(QLatin1Char('&'), 0, 0), RequestKind::Details, QDeadlineTimer::Forever, &failure);
    if (!body && failure.isEmpty())
        failure = unreadableDetails(m_words);
    co_return body;
}

QCoro::Task<Result<MovieDetails>> ContentRepository::getMovieDetails(ProviderAccount account, QString id)
{
    QString failure;
    const std::optional<QByteArray> body = co_await detailsAnswer(account, ContentsType::movie, id, failure);
    if (!body)
        co_return Failure{failure};
    const QByteArray bytes = *body;
    // g++ 12 destroys a lambda's captures twice when the lambda stands inside a co_await expression.
    auto reading = QtConcurrent::run([bytes] { return provider_details::readMovie(bytes); });
    co_return co_await reading;
}

QCoro::Task<Result<SeriesDetails>> ContentRepository::getSeriesDetails(ProviderAccount account,
                                                                       ContentRef series)
{
    QString failure;
    const std::optional<QByteArray> body =
        co_await detailsAnswer(account, ContentsType::series, series.id(), failure);
    if (!body)
        co_return Failure{failure};
    const QByteArray bytes = *body;
    const QString seasonWord = m_words.getText(QStringLiteral("season"), QStringLiteral("Season"));
    auto reading = QtConcurrent::run(
        [bytes, series, seasonWord] { return provider_details::readSeries(bytes, series, seasonWord); });
    co_return co_await reading;
}

QCoro::Task<ContentRepository::ProgramGuide> ContentRepository::getPrograms(ProviderAccount account,
                                                                            QString channelId)
{
    auto body = co_await get(account.playerApiUrl() +
                                 QStringLiteral("&action=get_simple_data_table&stream_id=") + channelId,
                             QStringLiteral("get_simple_data_table"), RequestKind::Single);
    if (!body) {
        ProgramGuide failed;
        failed.failed = true;
        co_return failed;
    }
    provider_lists::Guide read =
        provider_lists::readGuide(*body, m_clock().toMSecsSinceEpoch() / 1000, account.clockOffset());
    ProgramGuide guide;
    guide.programs = std::move(read.programs);
    guide.currentProgram = std::move(read.currentProgram);
    co_return guide;
}

namespace {

std::optional<QByteArray> decodeSavedPlaylist(QByteArray json)
{
    return json_string::decodeInPlace(std::move(json));
}

struct DownloadedPlaylist {
    QByteArray text; // UTF-8, to parse
    QByteArray json; // to save
};

// A downloaded playlist as UTF-8 text and its JSON text to save. A leading byte order mark is not kept, as
// a UTF-8 decoder drops it; bytes that are not UTF-8 are read as Windows-1252.
DownloadedPlaylist readDownloadedPlaylist(const QByteArray &body)
{
    QByteArrayView text(body);
    if (text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3);
    DownloadedPlaylist playlist;
    if (json_string::isUtf8(text)) {
        playlist.text = body;
    } else {
        qCWarning(lcM3u) << "the playlist is not UTF-8 throughout - reading its other bytes as Windows-1252";
        playlist.text = repairedUtf8(text);
        text = playlist.text;
    }
    playlist.json = json_string::encode(text).value_or(QByteArray());
    return playlist;
}

} // namespace

// g++ 12 destroys a lambda's captures twice when the lambda stands inside a co_await expression: each
// worker's future is made first and awaited after.
QCoro::Task<std::optional<M3uCatalogue>> ContentRepository::parseM3U(QString address)
{
    // A saved playlist runs to tens of megabytes: its JSON text is decoded and encoded on a worker.
    SavedData saved = lookupSaved(ContentsType::m3u, false);
    QByteArray text;
    if (saved.copy) {
        // Read, decrypted and decoded on the worker, so that its JSON text is freed there once decoded.
        const StoredValueSource copy = *std::exchange(saved.copy, std::nullopt);
        auto decoding = QtConcurrent::run([copy]() -> std::optional<std::optional<QByteArray>> {
            std::optional<QByteArray> json = copy.read();
            if (!json)
                return std::nullopt;
            return decodeSavedPlaylist(*std::move(json));
        });
        std::optional<std::optional<QByteArray>> decoded = co_await decoding;
        if (!decoded) {
            // The store replaced its file meanwhile: it knows where the copy lies now.
            const QByteArray savedJson = m_storage.getStringBytes(saved.key);
            decoded.emplace();
            if (!savedJson.isEmpty()) {
                auto again = QtConcurrent::run([savedJson] { return decodeSavedPlaylist(savedJson); });
                decoded.emplace(co_await again);
            }
        }
        std::optional<QByteArray> savedText = *std::move(decoded);
        if (savedText) {
            text = std::move(*savedText);
        } else {
            qCWarning(lcContent) << "the saved playlist copy is damaged - fetching again";
            renewRefreshTime(saved.key);
        }
    }
    if (text.isEmpty()) {
        std::optional<QByteArray> downloaded = co_await get(address, QStringLiteral("playlist download"));
        if (!downloaded) {
            qCWarning(lcM3u) << "the playlist could not be downloaded";
            co_return std::nullopt;
        }
        const QByteArray downloadedBytes = *downloaded;
        auto reading =
            QtConcurrent::run([downloadedBytes] { return readDownloadedPlaylist(downloadedBytes); });
        DownloadedPlaylist playlist = co_await reading;
        if (!downloadedBytes.isEmpty())
            m_storage.saveStringBytes(store_keys::savedM3uData, playlist.json);
        text = std::move(playlist.text);
    }

    M3uUserLists lists;
    const UserMarks &marks = m_storage.marks();
    lists.favoriteMovies = marks.liked(ContentsType::movie);
    lists.favoriteSeries = marks.liked(ContentsType::series);
    lists.favoriteEpisods = marks.liked(ContentsType::episod);
    lists.favoriteChannels = marks.liked(ContentsType::channel);
    lists.watchedMovies = marks.watched(ContentsType::movie);
    lists.watchedSeries = marks.watched(ContentsType::series);
    lists.watchedEpisods = marks.watched(ContentsType::episod);
    lists.watchedChannels = marks.watched(ContentsType::channel);
    lists.continueMovies = marks.resumeEntries(ContentsType::movie);
    lists.continueEpisods = marks.resumeEntries(ContentsType::episod);
    M3uTitles titles;
    const QString favorites = m_words.getText("favorites", "Favorites");
    titles.continueWatchingMovies = m_words.getText("continue_watching", "Continue Watching") +
                                    QLatin1Char(' ') + m_words.getText("movies", "Movies");
    titles.recentSeries = m_words.getText("recently_viewed", "Recently Viewed") + QLatin1Char(' ') +
                          m_words.getText("series", "Series");
    titles.recentLive = m_words.getText("recently_viewed", "Recently Viewed") + QLatin1Char(' ') +
                        m_words.getText("live_tv", "Live TV");
    titles.favorites = favorites;

    // g++ 12 destroys a lambda's captures twice when the lambda stands inside a co_await expression.
    auto parsing = QtConcurrent::run([text, lists, titles] { return M3uParser::parse(text, lists, titles); });
    M3uCatalogue catalogue = co_await parsing;
    for (const QString &line : catalogue.diagnostics)
        qCWarning(lcM3u).noquote() << line;
    co_return catalogue;
}
