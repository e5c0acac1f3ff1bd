/*
 * Implements the JSON-to-text and number conversions behind each record's fromJson.
 */
#include "models/json_fields.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace json_fields {

QString textForm(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double d = value.toDouble();
        // Whole numbers below 9e15 in magnitude, where doubles are still exact integers, print
        // without a fraction. So 12.0 gives "12", while 4.5 gives "4.5" and 1e16 takes the
        // shortest 'g' form.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    // Null and Undefined both land here.
    default:
        return QStringLiteral("null");
    }
}

QJsonValue Reader::find(QLatin1String key) const
{
    const auto it = m_object.constFind(key);
    // Undefined marks a missing key, which callers treat like null.
    return it == m_object.constEnd() ? QJsonValue(QJsonValue::Undefined) : it.value();
}

QString Reader::requiredText(QLatin1String key, const QString &fallback)
{
    const QJsonValue v = find(key);
    if (v.isString())
        return v.toString();
    if (v.isUndefined() || v.isNull())
        return fallback;
    // Only the first failure is kept, and the fallback is still returned so reading continues;
    // "rating": 4 yields "0.0" and an error naming rating.
    if (m_error.isEmpty())
        m_error = QStringLiteral("\"%1\" is not text").arg(key);
    return fallback;
}

QString Reader::requiredTextOrIfEmpty(QLatin1String key, const QString &fallback)
{
    const QString s = requiredText(key, fallback);
    return s.isEmpty() ? fallback : s;
}

QString Reader::text(QLatin1String key) const
{
    return textForm(find(key));
}

QString Reader::textOr(QLatin1String key, const QString &fallback, bool emptyToo) const
{
    const QJsonValue v = find(key);
    if (v.isUndefined() || v.isNull())
        return fallback;
    QString s = textForm(v);
    return emptyToo && s.isEmpty() ? fallback : s;
}

bool Reader::flag(QLatin1String key) const
{
    // Only a JSON bool counts: 1 or the text "true" give false.
    return find(key).toBool(false);
}

double Reader::real(QLatin1String key) const
{
    const QJsonValue v = find(key);
    if (v.isDouble())
        return v.toDouble();
    // Numeric text is parsed, so "0.5" gives 0.5; unparsable text and other types give 0.0 without
    // recording an error.
    if (v.isString()) {
        bool ok = false;
        const double d = v.toString().toDouble(&ok);
        return ok ? d : 0.0;
    }
    return 0.0;
}

void Reader::checkText(QLatin1String key)
{
    const QJsonValue v = find(key);
    if (!v.isString() && !v.isUndefined() && !v.isNull() && m_error.isEmpty())
        m_error = QStringLiteral("\"%1\" is not text").arg(key);
}

} // namespace json_fields
