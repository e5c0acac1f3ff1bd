#pragma once

#include <QList>
#include <QString>

// One query parameter of a playlist address: its key and the first value given for that key.
struct UriQuerytModel {
    QString key;
    QString value;

    // The parameters of an encoded query text ("a=1&b=2"), decoded ("+" is a space), one per distinct key
    // in the order the keys first appear.
    static QList<UriQuerytModel> fromQuery(const QString &encodedQuery);

    bool operator==(const UriQuerytModel &) const = default;
};
