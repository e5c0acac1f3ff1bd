/*
 * Fills and reads ChannelCatalogue rows and builds single-channel ChannelRef handles. A row is
 * added from a ChannelModel or from a provider's JSON object: the nine text fields go to the
 * column store, the liked, watched and archive marks to flags, and the archive length, M3U extras
 * and guide to side maps keyed by row. The setters erase a row's side entry when given nothing to
 * keep. toJson and fields read a row back, and the side-table readers give empty or zero values
 * for rows without an entry. needsLicence scans the KODIPROP lines.
 */
#include "models/channel_catalogue.h"

#include "models/json_fields.h"

#include <QJsonArray>

quint32 ChannelCatalogue::append(const ChannelModel &f)
{
    const quint32 row = append();
    // The array follows the Field enum's order, so the index is the field: index 7 is TvgId and 8
    // is Number. Both must change together.
    const QString *texts[kFieldCount] = {&f.id,         &f.title,  &f.icon,  &f.addedAt, &f.extension,
                                         &f.categoryId, &f.m3uUrl, &f.tvgId, &f.number};
    for (int field = 0; field < kFieldCount; ++field)
        setText(row, Field(field), QStringView(*texts[field]));
    setLiked(row, f.liked);
    setWatched(row, f.watched);
    // Zero days erases any stored length, so a channel without one costs no map entry.
    setArchive(row, f.tvArchive, f.archiveDays);
    setHeaders(row, f.headers);
    setM3uExtras(row, f.m3uExtras);
    return row;
}

bool ChannelCatalogue::appendJson(const QJsonObject &object, QString *error)
{
    // Every field is read and checked before any row exists, so on a failure the catalogue is left
    // unchanged, which ChannelRef::fromJson relies on.
    json_fields::Reader r(object);
    const QString id = r.text(QLatin1String("stream_id"));
    const QString title = r.textOr(QLatin1String("name"), QStringLiteral("Unknown"), true);
    const QString icon = r.requiredText(QLatin1String("stream_icon"), QString());
    const QString addedAt = r.requiredText(QLatin1String("added"), QString());
    const QString extension = r.requiredText(QLatin1String("container_extension"), QStringLiteral("ts"));
    const QString categoryId = r.requiredText(QLatin1String("category_id"), QString());
    const QString m3uUrl = r.requiredText(QLatin1String("m3u_url"), QString());
    const bool liked = r.flag(QLatin1String("liked"));
    const bool watched = r.flag(QLatin1String("watched"));
    // stream_type is only checked for its kind, never stored.
    r.checkText(QLatin1String("stream_type"));
    if (!r.ok()) {
        if (error)
            *error = r.error();
        return false;
    }
    // Only seven of the nine text columns are set; TvgId, Number, the archive, headers and extras
    // stay as the new row has them.
    const quint32 row = append();
    setText(row, Id, QStringView(id));
    setText(row, Title, QStringView(title));
    setText(row, Icon, QStringView(icon));
    setText(row, AddedAt, QStringView(addedAt));
    setText(row, Extension, QStringView(extension));
    setText(row, CategoryId, QStringView(categoryId));
    setText(row, M3uUrl, QStringView(m3uUrl));
    setLiked(row, liked);
    setWatched(row, watched);
    return true;
}

int ChannelCatalogue::archiveDays(quint32 row) const
{
    const auto it = m_archiveDays.find(row);
    // A row with no entry reads as 0 days.
    return it == m_archiveDays.end() ? 0 : it->second;
}

void ChannelCatalogue::setArchive(quint32 row, bool tvArchive, int days)
{
    setFlag(row, kTvArchive, tvArchive);
    if (days != 0)
        m_archiveDays.insert_or_assign(row, days);
    else
        m_archiveDays.erase(row);
}

const std::shared_ptr<const ChannelModel::M3uExtras> &ChannelCatalogue::m3uExtras(quint32 row) const
{
    // A function-local static gives a lasting null pointer to return by reference for rows without
    // extras; a temporary would dangle.
    static const std::shared_ptr<const ChannelModel::M3uExtras> none;
    const auto it = m_extras.find(row);
    return it == m_extras.end() ? none : it->second;
}

void ChannelCatalogue::setM3uExtras(quint32 row, std::shared_ptr<const ChannelModel::M3uExtras> extras)
{
    // A null pointer erases the entry instead of being stored, so the map holds only rows that
    // have extras.
    if (extras)
        m_extras.insert_or_assign(row, std::move(extras));
    else
        m_extras.erase(row);
}

const ChannelGuide &ChannelCatalogue::guide(quint32 row) const
{
    // Rows without a guide share one empty ChannelGuide, returned by reference.
    static const ChannelGuide none;
    const auto it = m_guides.find(row);
    return it == m_guides.end() ? none : it->second;
}

void ChannelCatalogue::setGuide(quint32 row, ChannelGuide guide)
{
    // A guide with neither a programme list nor a current programme is dropped; a present but
    // empty list still counts and is kept.
    if (guide.programs || guide.currentProgram)
        m_guides.insert_or_assign(row, std::move(guide));
    else
        m_guides.erase(row);
}

QJsonObject ChannelCatalogue::toJson(quint32 row) const
{
    QJsonObject o{{QStringLiteral("id"), text(row, Id)},
                  {QStringLiteral("title"), text(row, Title)},
                  {QStringLiteral("icon"), text(row, Icon)},
                  {QStringLiteral("addedAt"), text(row, AddedAt)},
                  {QStringLiteral("extension"), text(row, Extension)},
                  {QStringLiteral("categoryId"), text(row, CategoryId)},
                  {QStringLiteral("m3uUrl"), text(row, M3uUrl)},
                  {QStringLiteral("liked"), liked(row)},
                  {QStringLiteral("watched"), watched(row)}};
    // Missing extras read as the empty `none`, which the loop below then skips.
    const auto &extras = m3uExtras(row);
    const QString none;
    const std::pair<const char *, QString> m3uFields[] = {
        {"tvgId", text(row, TvgId)},
        {"number", text(row, Number)},
        {"tvgShift", extras ? extras->tvgShift : none},
        {"catchup", extras ? extras->catchup : none},
        {"catchupDays", extras ? extras->catchupDays : none},
        {"catchupSource", extras ? extras->catchupSource : none},
        {"timeshift", extras ? extras->timeshift : none}};
    // A key is written only when its value is non-empty.
    for (const auto &[key, value] : m3uFields)
        if (!value.isEmpty())
            o.insert(QLatin1String(key), value);
    // A row without the archive flag omits archiveDays even if setArchive stored a length for it.
    if (tvArchive(row)) {
        o.insert(QStringLiteral("tvArchive"), true);
        o.insert(QStringLiteral("archiveDays"), archiveDays(row));
    }
    headers(row).addTo(o);
    if (extras && !extras->kodiProps.isEmpty())
        o.insert(QStringLiteral("kodiProps"), QJsonArray::fromStringList(extras->kodiProps));
    const ChannelGuide &g = guide(row);
    // A present but empty programme list still writes an empty array.
    if (g.programs) {
        QJsonArray list;
        for (const auto &p : *g.programs)
            list.append(p->toJson());
        o.insert(QStringLiteral("programs"), list);
    }
    if (g.currentProgram)
        o.insert(QStringLiteral("currentProgram"), g.currentProgram->toJson());
    return o;
}

// The extras come back as the same shared pointer; the guide has no field in ChannelModel and is
// left out.
ChannelModel ChannelCatalogue::fields(quint32 row) const
{
    ChannelModel f;
    f.id = text(row, Id);
    f.title = text(row, Title);
    f.icon = text(row, Icon);
    f.addedAt = text(row, AddedAt);
    f.extension = text(row, Extension);
    f.categoryId = text(row, CategoryId);
    f.m3uUrl = text(row, M3uUrl);
    f.liked = liked(row);
    f.watched = watched(row);
    f.tvgId = text(row, TvgId);
    f.number = text(row, Number);
    f.headers = headers(row);
    f.m3uExtras = m3uExtras(row);
    f.tvArchive = tvArchive(row);
    f.archiveDays = archiveDays(row);
    return f;
}

// Each call makes a new catalogue, so two handles made from equal fields still compare unequal.
ChannelRef ChannelRef::make(const ChannelModel &fields)
{
    auto catalogue = std::make_shared<ChannelCatalogue>();
    const quint32 row = catalogue->append(fields);
    return ChannelRef(std::move(catalogue), row);
}

ChannelRef ChannelRef::fromJson(const QJsonObject &object, QString *error)
{
    auto catalogue = std::make_shared<ChannelCatalogue>();
    // Row 0 is the only row of the fresh catalogue; a failed read returns the default handle,
    // which tests false.
    if (!catalogue->appendJson(object, error))
        return {};
    return ChannelRef(std::move(catalogue), 0);
}

bool ChannelRef::needsLicence() const
{
    const auto &extras = m3uExtras();
    if (!extras)
        return false;
    // Matching is by prefix, so "inputstream.adaptive.license_type=x" and
    // "inputstream.adaptive.drm_legacy=x" both count; the first match ends the scan.
    for (const QString &property : extras->kodiProps)
        if (property.startsWith(QLatin1String("inputstream.adaptive.license")) ||
            property.startsWith(QLatin1String("inputstream.adaptive.drm")))
            return true;
    return false;
}
