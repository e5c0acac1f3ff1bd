#pragma once

#include <QJsonArray>
#include <QString>

// The user-interface languages the portal hands to every device: one JSON file per language,
// {"code", "name", "words": {word key: text}}, English first.
class WordTables {
public:
    // The tables built into the portal.
    static WordTables builtIn();
    // Every *.json file of `directory`. On failure gives false and sets `error`.
    bool loadDirectory(const QString &directory, QString *error);

    const QJsonArray &languages() const { return m_languages; }

private:
    bool addFile(const QString &path, QString *error);
    void putEnglishFirst();

    QJsonArray m_languages;
};
