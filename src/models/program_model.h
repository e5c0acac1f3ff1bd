#pragma once

#include <QJsonObject>
#include <QString>

#include <memory>

// One entry of a channel's programme guide. `title` stays as received (Base64 for the player API).
struct ProgramModel {
    QString id;
    QString title;
    QString startTime; // whole seconds since the epoch, decimal
    QString stopTime;
    bool hasArchive = false;

    static std::shared_ptr<ProgramModel> fromJson(const QJsonObject &object, QString *error = nullptr);
    QJsonObject toJson() const;
};
using ProgramPtr = std::shared_ptr<ProgramModel>;
