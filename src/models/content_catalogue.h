#pragma once

#include "models/column_store.h"
#include "models/episod_model.h"
#include "models/season_model.h"
#include "models/stream_headers.h"

#include <QByteArrayView>
#include <QHashFunctions>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringView>

#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

// A movie's or series' fields as plain values: what a parser or a test hands to ContentCatalogue::append.
// `seasons` and `episods` are set only for series of an M3U playlist.
struct ContentModel {
    QString id;
    QString categoryId;
    QString title;
    QString icon;
    QString rating;
    QString extension;
    QString addedAt;
    QString m3uUrl;
    QString trailer;
    bool liked = false;
    bool watched = false;
    double progress = 0.0;
    StreamHeaders headers;
    std::optional<QList<SeasonPtr>> seasons;
    std::optional<QList<EpisodPtr>> episods;
};

// One list of movies or series, stored by column (see ColumnStore): the marks as flags and a progress
// array (changed in place), and an M3U series' seasons and episodes in a side table by row.
class ContentCatalogue : public ColumnStore<9> {
public:
    enum Field : quint8 {
        Id,
        CategoryId,
        Title,
        Icon,
        Rating,
        Extension,
        AddedAt,
        M3uUrl,
        Trailer,
        kFieldCount
    };
    static_assert(kFieldCount == 9);

    void reserve(qsizetype rows);

    // A new row: every text empty, no marks, no progress.
    quint32 append();
    quint32 append(const ContentModel &fields);
    // A provider's record with its keys normalised ("id", "category_id", "added", …); false with the reason
    // in `error` when a field has the wrong type, and then no row is added.
    bool appendJson(const QJsonObject &object, QString *error = nullptr);
    // Category ids, ratings, extensions and added times repeat across rows: their values are interned.
    void setText(quint32 row, Field field, QStringView text) { setSpan(row, field, text, isShared(field)); }
    void setText(quint32 row, Field field, QByteArrayView utf8) { setSpan(row, field, utf8, isShared(field)); }
    // The end of appending: the interning table and spare room go.
    void finishAppending();

    bool liked(quint32 row) const { return flag(row, kLiked); }
    bool watched(quint32 row) const { return flag(row, kWatched); }
    double progress(quint32 row) const { return m_progress[row]; }
    void setLiked(quint32 row, bool liked) { setFlag(row, kLiked, liked); }
    void setWatched(quint32 row, bool watched) { setFlag(row, kWatched, watched); }
    void setProgress(quint32 row, double progress) { m_progress[row] = progress; }

    const std::optional<QList<SeasonPtr>> &seasons(quint32 row) const;
    const std::optional<QList<EpisodPtr>> &episods(quint32 row) const;
    void setSeasons(quint32 row, std::optional<QList<SeasonPtr>> seasons);
    void setEpisods(quint32 row, std::optional<QList<EpisodPtr>> episods);

    // The lower-cased title the browser's sorts and search compare. All rows are lower-cased together at the
    // first call (from any thread; the others wait), once per catalogue: call it only after appending ends.
    QStringView foldedTitle(quint32 row) const;

    // The record's JSON form, as the command line prints it and the tests compare.
    QJsonObject toJson(quint32 row) const;
    ContentModel fields(quint32 row) const;

    qsizetype bytesReserved() const;

private:
    static constexpr quint8 kLiked = 1, kWatched = 2;
    struct SeriesParts {
        std::optional<QList<SeasonPtr>> seasons;
        std::optional<QList<EpisodPtr>> episods;
    };
    struct Folded {
        std::vector<char16_t> text;
        std::vector<TextSpan> spans; // offsets into `text`, by row
    };
    static bool isShared(Field field);
    void fold() const;

    std::vector<double> m_progress;
    std::unordered_map<quint32, SeriesParts> m_seriesParts;
    mutable std::once_flag m_foldOnce;
    mutable Folded m_folded;
};

// A record: a catalogue and a row in it. Copies are cheap and refer to the same record; two handles are
// equal when they name the same row of the same catalogue. `c->title()` reads as it would on a pointer.
class ContentRef {
public:
    ContentRef() = default;
    ContentRef(std::shared_ptr<ContentCatalogue> catalogue, quint32 row)
        : m_catalogue(std::move(catalogue)), m_row(row)
    {
    }
    ContentRef(std::nullptr_t) {}
    // A catalogue of one record made from its fields.
    static ContentRef make(const ContentModel &fields);
    // A catalogue of one record read as ContentCatalogue::appendJson reads it; null on a failure.
    static ContentRef fromJson(const QJsonObject &object, QString *error = nullptr);

    explicit operator bool() const { return bool(m_catalogue); }
    void reset() { *this = ContentRef(); }
    const ContentRef *operator->() const { return this; }
    const ContentRef &operator*() const { return *this; }
    bool operator==(const ContentRef &o) const { return m_catalogue == o.m_catalogue && m_row == o.m_row; }

    const std::shared_ptr<ContentCatalogue> &catalogue() const { return m_catalogue; }
    quint32 row() const { return m_row; }

    QString id() const { return text(ContentCatalogue::Id); }
    QString categoryId() const { return text(ContentCatalogue::CategoryId); }
    QString title() const { return text(ContentCatalogue::Title); }
    QString icon() const { return text(ContentCatalogue::Icon); }
    QString rating() const { return text(ContentCatalogue::Rating); }
    QString extension() const { return text(ContentCatalogue::Extension); }
    QString addedAt() const { return text(ContentCatalogue::AddedAt); }
    QString m3uUrl() const { return text(ContentCatalogue::M3uUrl); }
    QString trailer() const { return text(ContentCatalogue::Trailer); }
    QString text(ContentCatalogue::Field field) const { return m_catalogue->text(m_row, field); }
    QByteArrayView utf8(ContentCatalogue::Field field) const { return m_catalogue->utf8(m_row, field); }

    bool liked() const { return m_catalogue->liked(m_row); }
    bool watched() const { return m_catalogue->watched(m_row); }
    double progress() const { return m_catalogue->progress(m_row); }
    // The marks change in place: every holder of the record sees them.
    void setLiked(bool liked) const { m_catalogue->setLiked(m_row, liked); }
    void setWatched(bool watched) const { m_catalogue->setWatched(m_row, watched); }
    void setProgress(double progress) const { m_catalogue->setProgress(m_row, progress); }

    const StreamHeaders &headers() const { return m_catalogue->headers(m_row); }
    const std::optional<QList<SeasonPtr>> &seasons() const { return m_catalogue->seasons(m_row); }
    const std::optional<QList<EpisodPtr>> &episods() const { return m_catalogue->episods(m_row); }
    QStringView foldedTitle() const { return m_catalogue->foldedTitle(m_row); }
    QJsonObject toJson() const { return m_catalogue->toJson(m_row); }
    ContentModel fields() const { return m_catalogue->fields(m_row); }

private:
    std::shared_ptr<ContentCatalogue> m_catalogue;
    quint32 m_row = 0;
};

inline size_t qHash(const ContentRef &record, size_t seed = 0)
{
    return qHashMulti(seed, record.catalogue().get(), record.row());
}

// What a list model knows a row's record by.
inline std::pair<const void *, quint32> recordKey(const ContentRef &record)
{
    return {record.catalogue().get(), record.row()};
}
