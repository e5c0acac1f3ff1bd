/*
 * Reads a provider's live-stream JSON into a shared ChannelModel and writes a channel back to
 * JSON, with the same keys and checks as ChannelCatalogue. fromJson reads every field first and
 * gives null, with the reason in `error`, when any has the wrong kind. toJson adds M3U, archive,
 * header, KODIPROP and guide keys only when they have content.
 */
#include "models/channel_model.h"

#include "models/json_fields.h"

#include <QJsonArray>

#include <utility>

std::shared_ptr<ChannelModel> ChannelModel::fromJson(const QJsonObject &object, QString *error)
{
    json_fields::Reader r(object);
    auto record = std::make_shared<ChannelModel>();
    record->id = r.text(QLatin1String("stream_id"));
    record->title = r.textOr(QLatin1String("name"), QStringLiteral("Unknown"), true);
    record->icon = r.requiredText(QLatin1String("stream_icon"), QString());
    record->addedAt = r.requiredText(QLatin1String("added"), QString());
    record->extension = r.requiredText(QLatin1String("container_extension"), QStringLiteral("ts"));
    record->categoryId = r.requiredText(QLatin1String("category_id"), QString());
    record->m3uUrl = r.requiredText(QLatin1String("m3u_url"), QString());
    record->liked = r.flag(QLatin1String("liked"));
    record->watched = r.flag(QLatin1String("watched"));
    r.checkText(QLatin1String("stream_type"));
    // Asked once after every field, so one bad field rejects the whole record and no half-filled
    // record is returned.
    if (!r.ok()) {
        if (error)
            *error = r.error();
        return nullptr;
    }
    return record;
}

QJsonObject ChannelModel::toJson() const
{
    QJsonObject o{{QStringLiteral("id"), id},
                  {QStringLiteral("title"), title},
                  {QStringLiteral("icon"), icon},
                  {QStringLiteral("addedAt"), addedAt},
                  {QStringLiteral("extension"), extension},
                  {QStringLiteral("categoryId"), categoryId},
                  {QStringLiteral("m3uUrl"), m3uUrl},
                  {QStringLiteral("liked"), liked},
                  {QStringLiteral("watched"), watched}};
    // The table holds addresses, so each accessor used here must return a reference that outlives
    // the loop, not a temporary.
    const std::pair<const char *, const QString *> m3uFields[] = {
        {"tvgId", &tvgId},         {"number", &number},           {"tvgShift", &tvgShift()},
        {"catchup", &catchup()},   {"catchupDays", &catchupDays()}, {"catchupSource", &catchupSource()},
        {"timeshift", &timeshift()}};
    // A key appears only when its value is non-empty.
    for (const auto &[key, value] : m3uFields)
        if (!value->isEmpty())
            o.insert(QLatin1String(key), *value);
    // archiveDays is written only with the flag; a length without the flag is left out.
    if (tvArchive) {
        o.insert(QStringLiteral("tvArchive"), true);
        o.insert(QStringLiteral("archiveDays"), archiveDays);
    }
    headers.addTo(o);
    if (m3uExtras && !m3uExtras->kodiProps.isEmpty())
        o.insert(QStringLiteral("kodiProps"), QJsonArray::fromStringList(m3uExtras->kodiProps));
    // Programmes are written only once a list is present; an empty list still gives an empty
    // array.
    if (programs) {
        QJsonArray list;
        for (const auto &p : *programs)
            list.append(p->toJson());
        o.insert(QStringLiteral("programs"), list);
    }
    if (currentProgram)
        o.insert(QStringLiteral("currentProgram"), currentProgram->toJson());
    return o;
}

const QString &ChannelModel::noText()
{
    // One static empty string, so a reference to it stays valid for the life of the program.
    static const QString none;
    return none;
}

bool ChannelModel::needsLicence() const
{
    // No extras means no KODIPROP lines, so no licence is needed.
    if (!m3uExtras)
        return false;
    for (const QString &property : m3uExtras->kodiProps)
        if (property.startsWith(QLatin1String("inputstream.adaptive.license")) ||
            property.startsWith(QLatin1String("inputstream.adaptive.drm")))
            return true;
    return false;
}
