/*
 * Loads the language word tables from JSON files into one array of {code, name, words} objects.
 * loadDirectory clears the array, reads each *.json file in name order through addFile, stops at
 * the first bad file, then moves English to the front. builtIn loads the tables from the program's
 * Qt resources and ends the program if they are bad.
 */
#include "word_tables.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

WordTables WordTables::builtIn()
{
    WordTables tables;
    QString error;
    // ":/languages" is a Qt resource path, so the tables ship inside the binary and a failure here
    // cannot be fixed at run time.
    if (!tables.loadDirectory(QStringLiteral(":/languages"), &error))
        qFatal("the built-in word tables are damaged: %s", qPrintable(error));
    return tables;
}

bool WordTables::loadDirectory(const QString &directory, QString *error)
{
    // Cleared first so that a reload replaces the tables. If a later file fails, the files added
    // before it stay in the array.
    m_languages = QJsonArray();
    const QDir dir(directory);
    // Sorted by name, so the order is stable. For de.json, en.json and fr.json it becomes en, de,
    // fr after putEnglishFirst.
    const QStringList files = dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    if (files.isEmpty()) {
        *error = QStringLiteral("no word tables (*.json) in %1").arg(directory);
        return false;
    }
    for (const QString &file : files) {
        if (!addFile(dir.filePath(file), error))
            return false;
    }
    putEnglishFirst();
    return true;
}

bool WordTables::addFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    const QJsonObject language = document.object();
    // Rejects a parse error, a non-object, a missing or empty code, a name that is not a string,
    // and words that are not an object.
    if (parseError.error != QJsonParseError::NoError || !document.isObject() ||
        language.value(QLatin1String("code")).toString().isEmpty() ||
        !language.value(QLatin1String("name")).isString() ||
        !language.value(QLatin1String("words")).isObject()) {
        *error = QStringLiteral("%1 is not a word table: a JSON object with code, name and words is expected")
                     .arg(path);
        return false;
    }
    const QJsonObject words = language.value(QLatin1String("words")).toObject();
    for (auto it = words.begin(); it != words.end(); ++it) {
        if (!it.value().isString()) {
            *error = QStringLiteral("%1: the word %2 is not a text").arg(path, it.key());
            return false;
        }
    }
    // Only these three keys are kept; any other key in the file is dropped.
    m_languages.append(QJsonObject{{QStringLiteral("code"), language.value(QLatin1String("code"))},
                                   {QStringLiteral("name"), language.value(QLatin1String("name"))},
                                   {QStringLiteral("words"), words}});
    return true;
}

void WordTables::putEnglishFirst()
{
    for (qsizetype i = 0; i < m_languages.size(); ++i) {
        // The match ignores case, so "EN" counts. Only the first match moves, and with no English
        // the order stays as loaded.
        if (m_languages.at(i).toObject().value(QLatin1String("code")).toString().toLower() ==
            QLatin1String("en")) {
            const QJsonValue english = m_languages.takeAt(i);
            m_languages.prepend(english);
            return;
        }
    }
}
