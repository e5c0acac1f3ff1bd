#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

class StorageRepository;

// Choosing the user-interface language from the portal's language objects ({code, name, words}).
namespace language_step {

// The start-up step: stores the list under "languages", takes the stored "language-code" when the list has
// it (compared without case) or else "en", sets languageCode and the word table. False when the list has
// neither; the word table is then empty and the start-up flow stops.
bool apply(StorageRepository &storage, const QJsonArray &languages);

// The stored "languages"; nothing when the stored text is not a JSON list.
std::optional<QJsonArray> stored(const StorageRepository &storage);

// The first language whose code equals `code`, lower-cased first when `ignoreCase`.
std::optional<QJsonObject> find(const QJsonArray &languages, const QString &code, bool ignoreCase);

} // namespace language_step
