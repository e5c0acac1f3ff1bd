#pragma once

#include "models/program_model.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// A live channel. `liked` and `watched` change in place; `programs` and `currentProgram` are set by the
// channels screen once the guide has been loaded.
struct ChannelModel {
    QString id;
    QString title;
    QString icon;
    QString addedAt;
    QString extension;
    QString categoryId;
    QString m3uUrl;
    std::optional<QList<ProgramPtr>> programs;
    ProgramPtr currentProgram;
    bool liked = false;
    bool watched = false;

    static std::shared_ptr<ChannelModel> fromJson(const QJsonObject &object, QString *error = nullptr);
    QJsonObject toJson() const;
};
using ChannelPtr = std::shared_ptr<ChannelModel>;
