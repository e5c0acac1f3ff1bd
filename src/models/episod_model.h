#pragma once

#include "models/stream_headers.h"

#include <QJsonObject>
#include <QString>

#include <memory>

// One episode of a series. `liked`, `watched` and `progress` change in place.
struct EpisodModel {
    QString id;
    QString seriesId;
    QString title;
    QString icon;
    QString season;
    QString extension;
    QString addedAt;
    QString m3uUrl;
    bool liked = false;
    bool watched = false;
    double progress = 0.0;
    StreamHeaders headers; // an M3U entry's request headers for its stream

    static std::shared_ptr<EpisodModel> fromJson(const QJsonObject &object, QString *error = nullptr);
    QJsonObject toJson() const;
};
using EpisodPtr = std::shared_ptr<EpisodModel>;
