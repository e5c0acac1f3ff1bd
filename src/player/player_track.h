#pragma once

#include <QMetaType>
#include <QString>
#include <QVariantMap>

// One audio or subtitle track as the menus show it. The pseudo-tracks "auto" (the engine's own choice)
// and "no" (off) carry only their id.
struct PlayerTrack {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString language MEMBER language)

public:
    QString id;
    QString title;    // empty when the media names none
    QString language; // empty when the media names none

    static PlayerTrack autoTrack() { return {QStringLiteral("auto"), {}, {}}; }
    static PlayerTrack noTrack() { return {QStringLiteral("no"), {}, {}}; }
    bool isPseudo() const { return id == QLatin1String("auto") || id == QLatin1String("no"); }

    QVariantMap toVariant() const
    {
        return {{QStringLiteral("id"), id},
                {QStringLiteral("title"), title},
                {QStringLiteral("language"), language}};
    }
    friend bool operator==(const PlayerTrack &, const PlayerTrack &) = default;
};
Q_DECLARE_METATYPE(PlayerTrack)
