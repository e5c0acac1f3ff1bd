#pragma once

#include "models/episod_model.h"
#include "models/season_model.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// A movie or a series. `liked`, `watched` and `progress` change in place; `seasons` and `episods` are set
// only for series of an M3U playlist.
struct ContentModel {
    QString id;
    QString categoryId;
    QString title;
    QString icon;
    QString rating;
    QString extension;
    QString addedAt;
    QString m3uUrl;
    QString trailer;
    bool liked = false;
    bool watched = false;
    double progress = 0.0;
    std::optional<QList<SeasonPtr>> seasons;
    std::optional<QList<EpisodPtr>> episods;

    static std::shared_ptr<ContentModel> fromJson(const QJsonObject &object, QString *error = nullptr);
    QJsonObject toJson() const;
};
using ContentPtr = std::shared_ptr<ContentModel>;
