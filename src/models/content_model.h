#pragma once

#include "models/episod_model.h"
#include "models/season_model.h"
#include "models/stream_headers.h"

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
    StreamHeaders headers; // an M3U entry's request headers for its stream
    std::optional<QList<SeasonPtr>> seasons;
    std::optional<QList<EpisodPtr>> episods;

    static std::shared_ptr<ContentModel> fromJson(const QJsonObject &object, QString *error = nullptr);
    QJsonObject toJson() const;

    // The lower-cased title that the browser's sorts and search compare: made at its first use and again
    // only when `title` is replaced, so that no keystroke or sort lower-cases 100,000 titles.
    const QString &foldedTitle() const;

    mutable QString m_foldedTitle;
    mutable QString m_foldedFrom; // the title m_foldedTitle was made from (shares its text)
};
using ContentPtr = std::shared_ptr<ContentModel>;
