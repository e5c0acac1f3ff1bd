#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// The value conversions every record's fromJson applies. A JSON null counts as an absent value.
namespace json_fields {

// A value written as text: a text as it is, a number without a needless fraction ("12", "4.5"),
// true/false, "null" for an absent value, compact JSON for a list or an object.
QString textForm(const QJsonValue &value);

// Reads the fields of one object and remembers the first conversion that failed.
class Reader {
public:
    explicit Reader(const QJsonObject &object) : m_object(object) {}

    // Must be text when present; `fallback` when absent.
    QString requiredText(QLatin1String key, const QString &fallback);
    // As requiredText, and an empty text gives `fallback` too.
    QString requiredTextOrIfEmpty(QLatin1String key, const QString &fallback);
    // The text form; absent gives "null".
    QString text(QLatin1String key) const;
    // The text form; absent (or empty, when `emptyToo`) gives `fallback`.
    QString textOr(QLatin1String key, const QString &fallback, bool emptyToo = false) const;
    bool flag(QLatin1String key) const;
    double real(QLatin1String key) const;
    // Only checks that the value is text when present.
    void checkText(QLatin1String key);

    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

private:
    QJsonValue find(QLatin1String key) const;

    const QJsonObject &m_object;
    QString m_error;
};

} // namespace json_fields
