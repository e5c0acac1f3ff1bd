#pragma once

#include <QHash>
#include <QJsonValue>
#include <QString>

// The word table in use, word key → text: empty at start, replaced whenever a language is chosen.
// Read and written on the UI thread only.
class LanguageStrings {
public:
    static QHash<QString, QString> &data();

    // The text members of a language's `words` object; anything else is left out.
    static QHash<QString, QString> fromWords(const QJsonValue &words);
};
