#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// JSON text helpers beyond QJsonDocument, which holds only objects and arrays and sorts object members.
namespace json_text {

// Any JSON value, scalars included; nothing when the text is not exactly one JSON value.
std::optional<QJsonValue> parseValue(const QByteArray &json);
// Compact JSON text of any value.
QByteArray compact(const QJsonValue &value);
// A value as text the way a loosely typed answer is read: strings as they are, whole numbers without a
// fraction, booleans as "true"/"false", null or absent as "".
QString toText(const QJsonValue &value);

// An object whose members keep the order they were added in.
class OrderedObject {
public:
    OrderedObject &add(const QString &key, const QJsonValue &value);
    OrderedObject &add(const QString &key, const OrderedObject &value);
    OrderedObject &add(const QString &key, const QList<OrderedObject> &values);
    QByteArray toJson() const;

private:
    QList<QPair<QString, QByteArray>> m_members; // key, compact JSON text of the value
};

} // namespace json_text
