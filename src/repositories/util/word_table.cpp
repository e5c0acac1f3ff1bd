/*
 * Reads and replaces the one process-wide word table held by LanguageStrings, which every
 * WordTable shares.
 */
#include "repositories/util/word_table.h"

#include "shared/utils/language_strings.h"

QString WordTable::getText(const QString &key, const QString &defaultText) const
{
    return LanguageStrings::data().value(key, defaultText);
}

void WordTable::setWords(QHash<QString, QString> words)
{
    LanguageStrings::data() = std::move(words);
}
