#pragma once

#include <QHash>
#include <QString>

// The word table in use: the text of a word key in the chosen language.
class WordTable {
public:
    // The text of word `key` in the selected language, or `defaultText` when the table lacks it.
    QString getText(const QString &key, const QString &defaultText) const;
    // Replaces the word table in use.
    void setWords(QHash<QString, QString> words);
};
