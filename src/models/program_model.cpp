/*
 * Reads one guide entry into a shared ProgramModel and writes its fields back under the model's
 * own member names.
 */
#include "models/program_model.h"

#include "models/json_fields.h"

std::shared_ptr<ProgramModel> ProgramModel::fromJson(const QJsonObject &object, QString *error)
{
    json_fields::Reader r(object);
    auto record = std::make_shared<ProgramModel>();
    record->id = r.requiredText(QLatin1String("id"), QStringLiteral("null"));
    record->title = r.requiredText(QLatin1String("title"), QStringLiteral("Unknown"));
    record->startTime = r.requiredText(QLatin1String("start_timestamp"), QStringLiteral("null"));
    record->stopTime = r.requiredText(QLatin1String("stop_timestamp"), QStringLiteral("null"));
    // The archive flag is set only when the text read is exactly "1".
    record->hasArchive = r.textOr(QLatin1String("has_archive"), QStringLiteral("0")) == QLatin1String("1");
    // channel_id is not kept in the record; it only takes part in the check below.
    r.checkText(QLatin1String("channel_id"));
    // All reads run before this one check, so a failure drops the whole record and hands on the
    // reader's error.
    if (!r.ok()) {
        if (error)
            *error = r.error();
        return nullptr;
    }
    return record;
}

QJsonObject ProgramModel::toJson() const
{
    // The keys differ from those read (startTime, not start_timestamp), so this output is not
    // fromJson's input.
    return {{QStringLiteral("id"), id},
            {QStringLiteral("title"), title},
            {QStringLiteral("startTime"), startTime},
            {QStringLiteral("stopTime"), stopTime},
            {QStringLiteral("hasArchive"), hasArchive}};
}
