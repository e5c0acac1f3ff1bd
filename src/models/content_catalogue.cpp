/*
 * Fills, reads and serialises ContentCatalogue rows, and makes handles to one-record catalogues.
 * Texts are stored as ColumnStore spans, and repeated fields are interned. Liked and watched are
 * row flags, progress is a vector kept in step with the rows, and seasons and episodes sit in a
 * side table that holds only rows that have them. Rows enter by append or appendJson, then
 * finishAppending runs. On its first call, foldedTitle lower-cases every title into one shared
 * buffer.
 */
#include "models/content_catalogue.h"

#include "models/json_fields.h"

#include <QJsonArray>

#include <algorithm>

namespace {
// Gives one default value per type, built on first use, so lookups for a row with no entry can
// return a reference that stays valid.
template <class T> const T &noneOf()
{
    static const T none;
    return none;
}
} // namespace

bool ContentCatalogue::isShared(Field field)
{
    // These four fields repeat across rows, so setText interns them and equal values share one
    // span; other fields are appended per row.
    return field == CategoryId || field == Rating || field == Extension || field == AddedAt;
}

void ContentCatalogue::reserve(qsizetype rows)
{
    ColumnStore::reserve(rows);
    m_progress.reserve(size_t(std::max<qsizetype>(0, rows)));
}

quint32 ContentCatalogue::append()
{
    // The progress vector grows with the rows, so m_progress[row] exists for every row that
    // appendRow hands out.
    m_progress.push_back(0.0);
    return appendRow();
}

quint32 ContentCatalogue::append(const ContentModel &f)
{
    const quint32 row = append();
    const QString *texts[kFieldCount] = {&f.id,        &f.categoryId, &f.title,  &f.icon,   &f.rating,
                                         &f.extension, &f.addedAt,    &f.m3uUrl, &f.trailer};
    for (int field = 0; field < kFieldCount; ++field)
        setText(row, Field(field), QStringView(*texts[field]));
    setLiked(row, f.liked);
    setWatched(row, f.watched);
    setProgress(row, f.progress);
    // Empty headers leave no side-table entry, and on a new row absent seasons and episodes leave
    // none either.
    setHeaders(row, f.headers);
    setSeasons(row, f.seasons);
    setEpisods(row, f.episods);
    return row;
}

bool ContentCatalogue::appendJson(const QJsonObject &object, QString *error)
{
    json_fields::Reader r(object);
    ContentModel f;
    // Every field is read before ok() is checked; the Reader keeps only the first failure in this
    // reading order.
    f.id = r.requiredText(QLatin1String("id"), QStringLiteral("null"));
    f.categoryId = r.requiredText(QLatin1String("category_id"), QStringLiteral("null"));
    // The title accepts any JSON type in its text form, and an empty title becomes "Unknown"; a
    // numeric title 42 is stored as "42".
    f.title = r.textOr(QLatin1String("title"), QStringLiteral("Unknown"), true);
    f.icon = r.requiredText(QLatin1String("icon"), QString());
    f.rating = r.requiredText(QLatin1String("rating"), QStringLiteral("0.0"));
    f.extension = r.requiredText(QLatin1String("extension"), QString());
    f.addedAt = r.requiredTextOrIfEmpty(QLatin1String("added"), QStringLiteral("0"));
    f.m3uUrl = r.requiredText(QLatin1String("m3u_url"), QString());
    f.trailer = r.requiredText(QLatin1String("trailer"), QString());
    f.liked = r.flag(QLatin1String("liked"));
    f.watched = r.flag(QLatin1String("watched"));
    f.progress = r.real(QLatin1String("progress"));
    // rating5 is only type-checked: a non-text value fails the whole record, yet nothing from it
    // is stored.
    r.checkText(QLatin1String("rating5"));
    if (!r.ok()) {
        if (error)
            *error = r.error();
        return false;
    }
    append(f);
    return true;
}

void ContentCatalogue::finishAppending()
{
    finishRows();
    m_progress.shrink_to_fit();
}

const std::optional<QList<SeasonPtr>> &ContentCatalogue::seasons(quint32 row) const
{
    const auto it = m_seriesParts.find(row);
    return it == m_seriesParts.end() ? noneOf<std::optional<QList<SeasonPtr>>>() : it->second.seasons;
}

const std::optional<QList<EpisodPtr>> &ContentCatalogue::episods(quint32 row) const
{
    const auto it = m_seriesParts.find(row);
    return it == m_seriesParts.end() ? noneOf<std::optional<QList<EpisodPtr>>>() : it->second.episods;
}

void ContentCatalogue::setSeasons(quint32 row, std::optional<QList<SeasonPtr>> seasons)
{
    // An entry is created only for a present value or to overwrite one already there, so setting
    // nullopt on a row with no series parts adds nothing.
    if (seasons || m_seriesParts.count(row))
        m_seriesParts[row].seasons = std::move(seasons);
}

void ContentCatalogue::setEpisods(quint32 row, std::optional<QList<EpisodPtr>> episods)
{
    if (episods || m_seriesParts.count(row))
        m_seriesParts[row].episods = std::move(episods);
}

void ContentCatalogue::fold() const
{
    Folded folded;
    folded.spans.reserve(size());
    for (quint32 row = 0; row < size(); ++row) {
        const QByteArrayView title = utf8(row, Title);
        const auto start = quint32(folded.text.size());
        // In a title whose bytes are all below 0x80, each byte is one UTF-16 unit and only A-Z
        // need mapping.
        const bool ascii = std::all_of(title.begin(), title.end(), [](char c) { return uchar(c) < 0x80; });
        if (ascii) {
            // Most titles: lower-cased byte by byte, without a QString on the way.
            for (const char c : title)
                folded.text.push_back(char16_t(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c));
        } else {
            // Other titles go through QString so non-ASCII letters are lower-cased too; the
            // result's length may differ from the UTF-8 byte count.
            const QString lower = QString::fromUtf8(title).toLower();
            folded.text.insert(folded.text.end(), lower.utf16(), lower.utf16() + lower.size());
        }
        // Spans are cumulative: "The Matrix" (10 units) then "Up" give spans {0,10} and {10,2}
        // over the text "the matrixup".
        folded.spans.push_back({start, quint32(folded.text.size() - start)});
    }
    folded.text.shrink_to_fit();
    m_folded = std::move(folded);
}

QStringView ContentCatalogue::foldedTitle(quint32 row) const
{
    // call_once runs fold once per catalogue and makes concurrent callers wait until m_folded is
    // filled, so later reads need no lock.
    std::call_once(m_foldOnce, [this] { fold(); });
    const TextSpan span = m_folded.spans[row];
    return QStringView(m_folded.text.data() + span.offset, qsizetype(span.length));
}

QJsonObject ContentCatalogue::toJson(quint32 row) const
{
    // The keys are camelCase (categoryId, addedAt, m3uUrl), not the provider keys that appendJson
    // reads.
    QJsonObject o{{QStringLiteral("id"), text(row, Id)},
                  {QStringLiteral("categoryId"), text(row, CategoryId)},
                  {QStringLiteral("title"), text(row, Title)},
                  {QStringLiteral("icon"), text(row, Icon)},
                  {QStringLiteral("rating"), text(row, Rating)},
                  {QStringLiteral("extension"), text(row, Extension)},
                  {QStringLiteral("addedAt"), text(row, AddedAt)},
                  {QStringLiteral("m3uUrl"), text(row, M3uUrl)},
                  {QStringLiteral("trailer"), text(row, Trailer)},
                  {QStringLiteral("liked"), liked(row)},
                  {QStringLiteral("watched"), watched(row)},
                  {QStringLiteral("progress"), progress(row)}};
    headers(row).addTo(o);
    // Seasons and episodes are written only when the optional holds a list; a present but empty
    // list gives an empty array.
    if (const auto &list = seasons(row)) {
        QJsonArray array;
        for (const auto &s : *list)
            array.append(s->toJson());
        o.insert(QStringLiteral("seasons"), array);
    }
    if (const auto &list = episods(row)) {
        QJsonArray array;
        for (const auto &e : *list)
            array.append(e->toJson());
        o.insert(QStringLiteral("episods"), array);
    }
    return o;
}

ContentModel ContentCatalogue::fields(quint32 row) const
{
    // Aggregate initialisation, so the values must follow ContentModel's member order.
    return ContentModel{
        text(row, Id),        text(row, CategoryId), text(row, Title),  text(row, Icon),    text(row, Rating),
        text(row, Extension), text(row, AddedAt),    text(row, M3uUrl), text(row, Trailer), liked(row),
        watched(row),         progress(row),         headers(row),      seasons(row),       episods(row)};
}

qsizetype ContentCatalogue::bytesReserved() const
{
    return rowBytesReserved() + qsizetype(m_progress.capacity() * sizeof(double)) +
           qsizetype(m_folded.text.capacity() * sizeof(char16_t) +
                     m_folded.spans.capacity() * sizeof(TextSpan));
}

ContentRef ContentRef::make(const ContentModel &fields)
{
    auto catalogue = std::make_shared<ContentCatalogue>();
    const quint32 row = catalogue->append(fields);
    return ContentRef(std::move(catalogue), row);
}

ContentRef ContentRef::fromJson(const QJsonObject &object, QString *error)
{
    auto catalogue = std::make_shared<ContentCatalogue>();
    // On failure the new catalogue is dropped and a null handle is returned; error names the first
    // failing key.
    if (!catalogue->appendJson(object, error))
        return {};
    return ContentRef(std::move(catalogue), 0);
}
