/*
 * Writes JSON text for any value, including the scalars QJsonDocument will not hold at top level,
 * and builds objects whose members keep their insertion order. OrderedObject stores each member's
 * value as compact text, made by compact or by a nested object's toJson, and toJson only joins the
 * pieces.
 */
#include "repositories/data_encode/json_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cmath>

namespace json_text {

std::optional<QJsonValue> parseValue(const QByteArray &json)
{
    // Wrapping in brackets lets QJsonDocument read a scalar too; a text holding more than one value
    // gives more than one element or a parse error.
    QJsonParseError error{};
    // "5" becomes "[5]", one element; "1,2" gives two elements and an empty text none, so both of
    // those are rejected.
    const QJsonDocument document = QJsonDocument::fromJson('[' + json + ']', &error);
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1)
        return std::nullopt;
    return document.array().at(0);
}

QByteArray compact(const QJsonValue &value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    if (value.isUndefined())
        return QByteArrayLiteral("null");
    // A scalar is written inside an array and the brackets are cut off: [true] gives true.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

QString toText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Whole numbers below 9e15 print without a fraction, so 3.0 gives "3"; other numbers print
        // with 17 significant digits, so 2.5 stays 2.5.
        if (std::isfinite(number) && number == std::trunc(number) && std::abs(number) < 9.0e15)
            return QString::number(qint64(number));
        return QString::number(number, 'g', 17);
    }
    case QJsonValue::Array:
    case QJsonValue::Object:
        return QString::fromUtf8(compact(value));
    default:
        return {};
    }
}

OrderedObject &OrderedObject::add(const QString &key, const QJsonValue &value)
{
    // The value is turned into text at once; later changes to the caller's value do not reach the
    // object.
    m_members.append({key, compact(value)});
    return *this;
}

OrderedObject &OrderedObject::add(const QString &key, const OrderedObject &value)
{
    m_members.append({key, value.toJson()});
    return *this;
}

OrderedObject &OrderedObject::add(const QString &key, const QList<OrderedObject> &values)
{
    QByteArray array = "[";
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            array += ',';
        array += values.at(i).toJson();
    }
    array += ']';
    m_members.append({key, array});
    return *this;
}

QByteArray OrderedObject::toJson() const
{
    QByteArray out = "{";
    for (qsizetype i = 0; i < m_members.size(); ++i) {
        if (i > 0)
            out += ',';
        // The key is written as a JSON string, so quotes and backslashes in it are escaped.
        out += compact(QJsonValue(m_members.at(i).first));
        out += ':';
        out += m_members.at(i).second;
    }
    out += '}';
    return out;
}

} // namespace json_text
