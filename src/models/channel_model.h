#pragma once

#include "models/program_model.h"
#include "models/stream_headers.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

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

    // What an M3U entry adds; empty for the player API.
    QString tvgId;  // the programme guide's key for the channel
    QString number; // the channel number the playlist gives (tvg-chno)
    QString tvgShift; // hours to add to the guide's times
    QString catchup, catchupDays, catchupSource, timeshift;
    StreamHeaders headers;  // sent with the stream and the logo requests
    QStringList kodiProps;  // "key=value" of the entry's #KODIPROP lines, in order

    // The stream is encrypted and needs a licence server the player cannot use.
    bool needsLicence() const;

    static std::shared_ptr<ChannelModel> fromJson(const QJsonObject &object, QString *error = nullptr);
    QJsonObject toJson() const;
};
using ChannelPtr = std::shared_ptr<ChannelModel>;
