/*
 * Reads a provider's JSON object into a shared ContentModel, keeps a lower-cased copy of its
 * title, and writes the record back as JSON. fromJson applies the same keys, fallbacks and type
 * checks as ContentCatalogue::appendJson. toJson writes the same camelCase keys as
 * ContentCatalogue::toJson.
 */
#include "models/content_model.h"

#include "models/json_fields.h"

#include <QJsonArray>

std::shared_ptr<ContentModel> ContentModel::fromJson(const QJsonObject &object, QString *error)
{
    json_fields::Reader r(object);
    auto record = std::make_shared<ContentModel>();
    record->id = r.requiredText(QLatin1String("id"), QStringLiteral("null"));
    record->categoryId = r.requiredText(QLatin1String("category_id"), QStringLiteral("null"));
    record->title = r.textOr(QLatin1String("title"), QStringLiteral("Unknown"), true);
    record->icon = r.requiredText(QLatin1String("icon"), QString());
    record->rating = r.requiredText(QLatin1String("rating"), QStringLiteral("0.0"));
    record->extension = r.requiredText(QLatin1String("extension"), QString());
    record->addedAt = r.requiredTextOrIfEmpty(QLatin1String("added"), QStringLiteral("0"));
    record->m3uUrl = r.requiredText(QLatin1String("m3u_url"), QString());
    record->trailer = r.requiredText(QLatin1String("trailer"), QString());
    record->liked = r.flag(QLatin1String("liked"));
    record->watched = r.flag(QLatin1String("watched"));
    record->progress = r.real(QLatin1String("progress"));
    r.checkText(QLatin1String("rating5"));
    if (!r.ok()) {
        if (error)
            *error = r.error();
        // Any type failure gives null rather than a partial record; the fields already read are
        // discarded.
        return nullptr;
    }
    return record;
}

const QString &ContentModel::foldedTitle() const
{
    // The kept copy shares the title's text, so the same text at the same place is the same title.
    if (m_foldedFrom.constData() != title.constData() || m_foldedFrom.size() != title.size()) {
        m_foldedTitle = title.toLower();
        m_foldedFrom = title;
    }
    return m_foldedTitle;
}

QJsonObject ContentModel::toJson() const
{
    QJsonObject o{{QStringLiteral("id"), id},           {QStringLiteral("categoryId"), categoryId},
                  {QStringLiteral("title"), title},     {QStringLiteral("icon"), icon},
                  {QStringLiteral("rating"), rating},   {QStringLiteral("extension"), extension},
                  {QStringLiteral("addedAt"), addedAt}, {QStringLiteral("m3uUrl"), m3uUrl},
                  {QStringLiteral("trailer"), trailer}, {QStringLiteral("liked"), liked},
                  {QStringLiteral("watched"), watched}, {QStringLiteral("progress"), progress}};
    headers.addTo(o);
    // seasons and episods appear only when set; a present but empty list gives an empty array.
    if (seasons) {
        QJsonArray list;
        for (const auto &s : *seasons)
            list.append(s->toJson());
        o.insert(QStringLiteral("seasons"), list);
    }
    if (episods) {
        QJsonArray list;
        for (const auto &e : *episods)
            list.append(e->toJson());
        o.insert(QStringLiteral("episods"), list);
    }
    return o;
}
