/*
 * Converts a category between JSON and its record; reading fails with a reason when a field holds
 * the wrong kind of value.
 */
#include "models/category_model.h"

#include "models/json_fields.h"

std::shared_ptr<CategoryModel> CategoryModel::fromJson(const QJsonObject &object, QString *error)
{
    json_fields::Reader r(object);
    auto record = std::make_shared<CategoryModel>();
    record->id = r.requiredText(QLatin1String("id"), QStringLiteral("null"));
    record->title = r.textOr(QLatin1String("title"), QStringLiteral("Unknown"), true);
    // Checked once after both reads, so a failure in either field rejects the record.
    if (!r.ok()) {
        if (error)
            *error = r.error();
        return nullptr;
    }
    return record;
}

QJsonObject CategoryModel::toJson() const
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("title"), title}};
}
