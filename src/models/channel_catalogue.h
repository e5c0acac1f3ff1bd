#pragma once

#include "models/column_store.h"
#include "models/program_model.h"
#include "models/stream_headers.h"

#include <QByteArrayView>
#include <QHashFunctions>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>

// A live channel's fields as plain values: what a parser or a test hands to ChannelCatalogue::append.
struct ChannelModel {
    QString id;
    QString title;
    QString icon;
    QString addedAt;
    QString extension;
    QString categoryId;
    QString m3uUrl;
    bool liked = false;
    bool watched = false;

    // What an M3U entry adds; empty for the player API.
    QString tvgId;          // the programme guide's key for the channel
    QString number;         // the channel number the playlist gives (tvg-chno)
    StreamHeaders headers;  // sent with the stream's requests
    // The rarer parts of an entry, shared by the entries that give the same (none for most channels).
    struct M3uExtras {
        QString tvgShift; // hours to add to the guide's times
        QString catchup, catchupDays, catchupSource, timeshift;
        QStringList kodiProps; // "key=value" of the entry's #KODIPROP lines, in order
        bool operator==(const M3uExtras &) const = default;
    };
    std::shared_ptr<const M3uExtras> m3uExtras;

    // What a provider's live-stream list adds (its guide key goes to `tvgId`, its `num` to `number`): the
    // provider keeps recordings of the channel for `archiveDays` days.
    bool tvArchive = false;
    int archiveDays = 0;
};

// A live channel's programmes, once the channels screen has loaded its guide.
struct ChannelGuide {
    std::optional<QList<ProgramPtr>> programs;
    ProgramPtr currentProgram;
};

// One list of live channels, stored by column (see ColumnStore): the marks and the archive as flags, and
// the rarer parts (request headers, an M3U entry's extras, the archive's length, the guide the channels
// screen sets) in side tables by row.
class ChannelCatalogue : public ColumnStore<9> {
public:
    enum Field : quint8 { Id, Title, Icon, AddedAt, Extension, CategoryId, M3uUrl, TvgId, Number, kFieldCount };
    static_assert(kFieldCount == 9);

    quint32 append() { return appendRow(); }
    quint32 append(const ChannelModel &fields);
    // A provider's live stream ("stream_id", "name", …) without its guide fields; false with the reason in
    // `error` when a field has the wrong type, and then no row is added.
    bool appendJson(const QJsonObject &object, QString *error = nullptr);
    // Added times, extensions and category ids repeat across rows: their values are interned.
    void setText(quint32 row, Field field, QStringView text) { setSpan(row, field, text, isShared(field)); }
    void setText(quint32 row, Field field, QByteArrayView utf8) { setSpan(row, field, utf8, isShared(field)); }
    // The end of appending: the interning table and spare room go.
    void finishAppending() { finishRows(); }

    bool liked(quint32 row) const { return flag(row, kLiked); }
    bool watched(quint32 row) const { return flag(row, kWatched); }
    bool tvArchive(quint32 row) const { return flag(row, kTvArchive); }
    void setLiked(quint32 row, bool liked) { setFlag(row, kLiked, liked); }
    void setWatched(quint32 row, bool watched) { setFlag(row, kWatched, watched); }
    int archiveDays(quint32 row) const;
    // A channel without an archive keeps no length.
    void setArchive(quint32 row, bool tvArchive, int days);

    const std::shared_ptr<const ChannelModel::M3uExtras> &m3uExtras(quint32 row) const;
    void setM3uExtras(quint32 row, std::shared_ptr<const ChannelModel::M3uExtras> extras);

    const ChannelGuide &guide(quint32 row) const;
    void setGuide(quint32 row, ChannelGuide guide);

    QJsonObject toJson(quint32 row) const;
    ChannelModel fields(quint32 row) const;

    qsizetype bytesReserved() const { return rowBytesReserved(); }

private:
    static constexpr quint8 kLiked = 1, kWatched = 2, kTvArchive = 4;
    static bool isShared(Field field) { return field == AddedAt || field == Extension || field == CategoryId; }

    std::unordered_map<quint32, int> m_archiveDays;
    std::unordered_map<quint32, std::shared_ptr<const ChannelModel::M3uExtras>> m_extras;
    std::unordered_map<quint32, ChannelGuide> m_guides;
};

// A live channel: a catalogue and a row in it. Copies are cheap and refer to the same channel; two handles
// are equal when they name the same row of the same catalogue. `c->title()` reads as it would on a pointer.
class ChannelRef {
public:
    ChannelRef() = default;
    ChannelRef(std::shared_ptr<ChannelCatalogue> catalogue, quint32 row)
        : m_catalogue(std::move(catalogue)), m_row(row)
    {
    }
    ChannelRef(std::nullptr_t) {}
    // A catalogue of one channel made from its fields.
    static ChannelRef make(const ChannelModel &fields);
    // A catalogue of one channel read as ChannelCatalogue::appendJson reads it; null on a failure.
    static ChannelRef fromJson(const QJsonObject &object, QString *error = nullptr);

    explicit operator bool() const { return bool(m_catalogue); }
    void reset() { *this = ChannelRef(); }
    const ChannelRef *operator->() const { return this; }
    const ChannelRef &operator*() const { return *this; }
    bool operator==(const ChannelRef &o) const { return m_catalogue == o.m_catalogue && m_row == o.m_row; }

    const std::shared_ptr<ChannelCatalogue> &catalogue() const { return m_catalogue; }
    quint32 row() const { return m_row; }

    QString id() const { return text(ChannelCatalogue::Id); }
    QString title() const { return text(ChannelCatalogue::Title); }
    QString icon() const { return text(ChannelCatalogue::Icon); }
    QString addedAt() const { return text(ChannelCatalogue::AddedAt); }
    QString extension() const { return text(ChannelCatalogue::Extension); }
    QString categoryId() const { return text(ChannelCatalogue::CategoryId); }
    QString m3uUrl() const { return text(ChannelCatalogue::M3uUrl); }
    QString tvgId() const { return text(ChannelCatalogue::TvgId); }
    QString number() const { return text(ChannelCatalogue::Number); }
    QString text(ChannelCatalogue::Field field) const { return m_catalogue->text(m_row, field); }
    QByteArrayView utf8(ChannelCatalogue::Field field) const { return m_catalogue->utf8(m_row, field); }

    bool liked() const { return m_catalogue->liked(m_row); }
    bool watched() const { return m_catalogue->watched(m_row); }
    // The marks change in place: every holder of the channel sees them.
    void setLiked(bool liked) const { m_catalogue->setLiked(m_row, liked); }
    void setWatched(bool watched) const { m_catalogue->setWatched(m_row, watched); }
    bool tvArchive() const { return m_catalogue->tvArchive(m_row); }
    int archiveDays() const { return m_catalogue->archiveDays(m_row); }

    const StreamHeaders &headers() const { return m_catalogue->headers(m_row); }
    const std::shared_ptr<const ChannelModel::M3uExtras> &m3uExtras() const { return m_catalogue->m3uExtras(m_row); }
    QString tvgShift() const { return extra(&ChannelModel::M3uExtras::tvgShift); }
    QString catchup() const { return extra(&ChannelModel::M3uExtras::catchup); }
    QString catchupDays() const { return extra(&ChannelModel::M3uExtras::catchupDays); }
    QString catchupSource() const { return extra(&ChannelModel::M3uExtras::catchupSource); }
    QString timeshift() const { return extra(&ChannelModel::M3uExtras::timeshift); }
    QStringList kodiProps() const { return m3uExtras() ? m3uExtras()->kodiProps : QStringList(); }
    // The stream is encrypted and needs a licence server the player cannot use.
    bool needsLicence() const;

    // Set by the channels screen once the guide has been loaded; every holder of the channel sees it.
    const std::optional<QList<ProgramPtr>> &programs() const { return m_catalogue->guide(m_row).programs; }
    const ProgramPtr &currentProgram() const { return m_catalogue->guide(m_row).currentProgram; }
    void setGuide(ChannelGuide guide) const { m_catalogue->setGuide(m_row, std::move(guide)); }

    QJsonObject toJson() const { return m_catalogue->toJson(m_row); }
    ChannelModel fields() const { return m_catalogue->fields(m_row); }

private:
    QString extra(QString ChannelModel::M3uExtras::*member) const
    {
        const auto &extras = m3uExtras();
        return extras ? (*extras).*member : QString();
    }

    std::shared_ptr<ChannelCatalogue> m_catalogue;
    quint32 m_row = 0;
};

inline size_t qHash(const ChannelRef &channel, size_t seed = 0)
{
    return qHashMulti(seed, channel.catalogue().get(), channel.row());
}

// What a list model knows a row's channel by: the same scheme as for movies and series.
inline std::pair<const void *, quint32> recordKey(const ChannelRef &channel)
{
    return {channel.catalogue().get(), channel.row()};
}
