/*
 * A season's title, cover, number and release date, all kept as text, with its JSON reader and
 * writer.
 */
#pragma once

#include <QJsonObject>
#include <QString>

#include <memory>

// One season of a series.
struct SeasonModel {
    QString title;
    QString cover;
    QString number;
    QString releaseDate;

    static std::shared_ptr<SeasonModel> fromJson(const QJsonObject &object, QString *error = nullptr);
    QJsonObject toJson() const;
};
using SeasonPtr = std::shared_ptr<SeasonModel>;
