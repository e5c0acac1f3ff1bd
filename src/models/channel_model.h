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
    QString tvgId;          // the programme guide's key for the channel
    QString number;         // the channel number the playlist gives (tvg-chno)
    StreamHeaders headers;  // sent with the stream's requests
    // The rarer parts of an entry, shared by the entries that give the same (none for most channels).
    struct M3uExtras {
        QString tvgShift; // hours to add to the guide's times
        QString catchup, catchupDays, catchupSource, timeshift;
        QStringList kodiProps; // "key=value" of the entry's #KODIPROP lines, in order
        bool operator==(const M3uExtras &) const = default;
    };
    std::shared_ptr<const M3uExtras> m3uExtras;

    // What a provider's live-stream list adds (its guide key goes to `tvgId`, its `num` to `number`): the
    // provider keeps recordings of the channel for `archiveDays` days.
    bool tvArchive = false;
    int archiveDays = 0;

    const QString &tvgShift() const { return m3uExtras ? m3uExtras->tvgShift : noText(); }
    const QString &catchup() const { return m3uExtras ? m3uExtras->catchup : noText(); }
    const QString &catchupDays() const { return m3uExtras ? m3uExtras->catchupDays : noText(); }
    const QString &catchupSource() const { return m3uExtras ? m3uExtras->catchupSource : noText(); }
    const QString &timeshift() const { return m3uExtras ? m3uExtras->timeshift : noText(); }
    QStringList kodiProps() const { return m3uExtras ? m3uExtras->kodiProps : QStringList(); }

    // The stream is encrypted and needs a licence server the player cannot use.
    bool needsLicence() const;

    static std::shared_ptr<ChannelModel> fromJson(const QJsonObject &object, QString *error = nullptr);
    QJsonObject toJson() const;

private:
    static const QString &noText();
};
using ChannelPtr = std::shared_ptr<ChannelModel>;
