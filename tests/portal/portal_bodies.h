/*
 * Builds portal request bodies: a JSON payload compacted, encoded by DataEncodeRepository and
 * wrapped as {"data": …}, and URL-encoded forms.
 */
#pragma once

#include "repositories/data_encode/data_encode_repository.h"
#include "repositories/data_encode/json_text.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

// Request bodies as the program and the mylist page send them: the scrambled device envelope and a form.
inline QByteArray envelope(const QJsonObject &payload)
{
    const QString data = DataEncodeRepository().customEncode(QString::fromUtf8(json_text::compact(payload)));
    return QJsonDocument(QJsonObject{{"data", data}}).toJson(QJsonDocument::Compact);
}

inline QByteArray playlistInfoBody(const QString &deviceId)
{
    return envelope({{"app_device_id", deviceId}, {"app_type", "windows"}, {"version", "1.0.0"}});
}

inline QByteArray formBody(const QList<QPair<QString, QString>> &fields)
{
    QByteArray body;
    // Only pairs after the first get a leading "&"; keys and values are percent-encoded, so {("a
    // b","1")} gives "a%20b=1". An empty list gives an empty body.
    for (const auto &[key, value] : fields)
        body +=
            (body.isEmpty() ? "" : "&") + QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    return body;
}
