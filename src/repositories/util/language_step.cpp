/*
 * Keeps the portal's language list in storage and picks the interface language from it. apply
 * keeps only object entries and saves them. It settles the stored code on one the list has, or
 * "en", then loads that language's words into the shared table. find is a linear search by code,
 * and stored reads the saved list back.
 */
#include "repositories/util/language_step.h"

#include "repositories/storage/storage_repository.h"
#include "repositories/storage/store_keys.h"
#include "shared/config/app_values.h"
#include "shared/utils/language_strings.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLanguage, "mirelo.language")

namespace language_step {

std::optional<QJsonObject> find(const QJsonArray &languages, const QString &code, bool ignoreCase)
{
    for (const QJsonValue &entry : languages) {
        const QString entryCode = entry.toObject().value(QLatin1String("code")).toString();
        // Only the entry's code is lowered; the caller passes `code` already in lower case, as
        // apply does.
        if ((ignoreCase ? entryCode.toLower() : entryCode) == code)
            return entry.toObject();
    }
    return std::nullopt;
}

bool apply(StorageRepository &storage, const QJsonArray &languages)
{
    QJsonArray objects;
    for (const QJsonValue &entry : languages) {
        if (entry.isObject())
            objects.append(entry);
        else
            qCWarning(lcLanguage) << "a language entry that is not an object was left out";
    }
    storage.saveCoreData(store_keys::languages,
                         QString::fromUtf8(QJsonDocument(objects).toJson(QJsonDocument::Compact)));

    // Lowered so a stored "EN" matches an entry "en" or "En".
    QString code = storage.getCoreData(store_keys::languageCode).toLower();
    // An unknown stored code is overwritten with "en", so later starts read "en" directly.
    if (code.isEmpty() || !find(objects, code, true)) {
        code = QStringLiteral("en");
        storage.saveCoreData(store_keys::languageCode, code);
    }
    appValues().languageCode = code;

    // Looked up again because the fallback "en" may be missing too; then nothing is found.
    const auto language = find(objects, code, true);
    if (!language) {
        LanguageStrings::data().clear();
        qCWarning(lcLanguage) << "the portal's languages have neither the chosen language nor English";
        return false;
    }
    LanguageStrings::data() = LanguageStrings::fromWords(language->value(QLatin1String("words")));
    return true;
}

std::optional<QJsonArray> stored(const StorageRepository &storage)
{
    QJsonParseError error{};
    const QJsonDocument document =
        QJsonDocument::fromJson(storage.getCoreData(store_keys::languages).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    return document.array();
}

} // namespace language_step
