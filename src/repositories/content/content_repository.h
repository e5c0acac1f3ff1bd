#pragma once

#include "models/category_model.h"
#include "models/channel_model.h"
#include "models/content_model.h"
#include "models/contents_type.h"
#include "models/failure.h"
#include "models/program_model.h"
#include "models/provider_account.h"
#include "repositories/content/m3u_parser.h"
#include "repositories/content/provider_details.h"
#include "repositories/storage/stored_value_source.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class StorageRepository;
class WordTable;

// The provider API client with its saved copies, and the M3U loader. Every operation gives an empty
// result on failure; nothing is thrown to the caller.
class ContentRepository {
public:
    using Clock = std::function<QDateTime()>; // local time

    ContentRepository(StorageRepository &storage, WordTable &words);

    void setClock(Clock clock) { m_clock = std::move(clock); }
    // A provider request fails when no data arrives for this long; a big catalogue that keeps flowing is not
    // cut.
    void setIdleTimeout(std::chrono::milliseconds timeout) { m_idleTimeout = timeout; }
    // Besides the idle time-out, which restarts with every byte, a whole request must end within its
    // deadline: a provider that sends a byte now and then cannot hold it for ever.
    struct Deadlines {
        std::chrono::milliseconds list{120000};      // a catalogue list, the M3U file
        std::chrono::milliseconds single{15000};     // details, the programme guide
        std::chrono::milliseconds catalogue{120000}; // the six lists of one catalogue load, together
    };
    void setDeadlines(Deadlines deadlines) { m_deadlines = deadlines; }
    // The most a details answer may carry; a longer one is refused while it arrives.
    static constexpr qint64 kMaxDetailsBody = 8 << 20;
    // Told, with a message for the user, when a catalogue list or the playlist file could not be had: the
    // provider failed the request, or answered something that cannot be read. The saved copies stay.
    void setFailureListener(std::function<void(const QString &message)> listener)
    {
        m_failureListener = std::move(listener);
    }

    struct SavedData {
        QString key;                    // empty: the kind has no saved copy
        std::optional<QByteArray> data; // the copy (JSON text; for m3u the playlist text), "" to fetch again
        // A copy still to be read, off the window's thread (data is then unset).
        std::optional<StoredValueSource> copy;
    };
    // Gives the saved copy of a list, not yet read, or "" when it is empty or its own refresh time is 24
    // hours old (or missing); in that case the refresh time is renewed. The M3U copy comes read and decoded.
    SavedData getSavedData(ContentsType kind, bool isCategory);

    // Player-API requests go to `account`'s address; `until` bounds the list's request besides its own
    // deadline.
    QCoro::Task<QList<CategoryPtr>> getCategories(ProviderAccount account, ContentsType kind,
                                                  QDeadlineTimer until = QDeadlineTimer::Forever);
    QCoro::Task<ContentList> getContents(ProviderAccount account, ContentsType kind,
                                         QDeadlineTimer until = QDeadlineTimer::Forever);
    QCoro::Task<QList<ChannelRef>> getChannels(ProviderAccount account,
                                               QDeadlineTimer until = QDeadlineTimer::Forever);

    struct Catalogue {
        QList<CategoryPtr> movieCategories, seriesCategories, channelCategories;
        ContentList movies, series;
        QList<ChannelRef> channels;
    };
    // The six lists, requested side by side under one deadline for the whole load; each is saved as its own
    // copy, and each failure is told as getCategories and the others tell it.
    QCoro::Task<Catalogue> getCatalogue(ProviderAccount account);
    // A movie's or a series' details; a Failure when the provider did not send a readable answer of at most
    // kMaxDetailsBody bytes.
    QCoro::Task<Result<MovieDetails>> getMovieDetails(ProviderAccount account, QString id);
    QCoro::Task<Result<SeriesDetails>> getSeriesDetails(ProviderAccount account, ContentRef series);

    struct ProgramGuide {
        std::optional<QList<ProgramPtr>> programs; // absent: the empty object (no guide, or a failure)
        ProgramPtr currentProgram;
        bool failed = false; // the request did not get an answer: worth asking again later
    };
    // The guide's times are read on `account`'s clock.
    QCoro::Task<ProgramGuide> getPrograms(ProviderAccount account, QString channelId);

    // Null on a failure of the whole operation (download, a body that is not text).
    QCoro::Task<std::optional<M3uCatalogue>> parseM3U(QString address);

    static QString savedKey(ContentsType kind, bool isCategory);
    static QByteArray jsonStringEncode(const QString &text);
    static std::optional<QString> jsonStringDecode(const QByteArray &json);

private:
    enum class RequestKind { List, Single, Details }; // selects the deadline (and the cap of details)
    // Null on a failure, with the user's message in `failure` when one is given.
    QCoro::Task<std::optional<QByteArray>> get(const QString &url, const QString &what,
                                               RequestKind kind = RequestKind::List,
                                               QDeadlineTimer until = QDeadlineTimer::Forever,
                                               QString *failure = nullptr);
    QCoro::Task<std::optional<QByteArray>> detailsAnswer(const ProviderAccount &account, ContentsType kind,
                                                         const QString &id, QString &failure);
    // A list's bytes: the saved copy when there is one, otherwise the provider's answer to `action`.
    QCoro::Task<std::optional<QByteArray>> savedOrFetched(const SavedData &saved, QString playerApiUrl,
                                                          const QString &action, QDeadlineTimer until);
    // False when the answer was not a list; otherwise saves a fetched, non-empty answer whose records could
    // all be read as the new copy.
    bool keepList(const SavedData &saved, const QByteArray &bytes, bool isList, bool isEmpty,
                  bool recordsRead, const QString &action);
    void tellFailure(const QString &message) const;
    QString now(const char *pattern) const;
    // The copy's own refresh time (and the shared one) set to this hour.
    void renewRefreshTime(const QString &key);
    // getSavedData without decoding the M3U copy's JSON text.
    SavedData lookupSaved(ContentsType kind, bool isCategory);
    // Whether lookupSaved would give the list's saved copy (refreshed within a day, not empty), asking
    // nothing to be refreshed.
    bool hasFreshCopy(ContentsType kind) const;

    QNetworkAccessManager m_http;
    StorageRepository &m_storage;
    WordTable &m_words;
    Clock m_clock;
    std::chrono::milliseconds m_idleTimeout{30000};
    Deadlines m_deadlines;
    std::function<void(const QString &)> m_failureListener;
};
