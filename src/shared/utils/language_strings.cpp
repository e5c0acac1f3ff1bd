/*
 * Holds the single process-wide word table and builds a table from a JSON words object.
 */
#include "shared/utils/language_strings.h"

#include <QJsonObject>

QHash<QString, QString> &LanguageStrings::data()
{
    static QHash<QString, QString> table;
    return table;
}

QHash<QString, QString> LanguageStrings::fromWords(const QJsonValue &words)
{
    QHash<QString, QString> table;
    const QJsonObject object = words.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // Non-string members add nothing, and a non-object `words` converts to an empty object and
        // gives an empty table.
        if (it.value().isString())
            table.insert(it.key(), it.value().toString());
    }
    return table;
}
