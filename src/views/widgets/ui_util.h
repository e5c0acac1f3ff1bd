#pragma once

#include <QJSEngine>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqml.h>

class AppContext;

// Word, time and adult-title helpers for the screens, and the word table as a property so that every text
// bound to it follows a language change.
class UiUtil : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Util)
    QML_SINGLETON
    Q_PROPERTY(QVariantMap words READ words NOTIFY wordsChanged)
public:
    static UiUtil &instance();
    // The one instance, reading the clock format through the context of the engine that asks.
    static UiUtil *create(QQmlEngine *engine, QJSEngine *);

    QVariantMap words() const;
    // The word table was replaced.
    void refreshWords() { emit wordsChanged(); }

    Q_INVOKABLE QString getTimeFormat() const;
    Q_INVOKABLE QString getTimeStrFromSeconds(qint64 seconds) const;
    Q_INVOKABLE QString decodeBase64(const QString &text) const;
    Q_INVOKABLE bool isAdult(const QString &title) const;
    Q_INVOKABLE bool openingAsksPin(bool selectedCategoryAdult, bool itemAdult, bool itemCategoryAdult) const;

signals:
    void wordsChanged();

private:
    // Not default-constructible from outside: QML then takes the one instance from create() instead of
    // constructing a second object that no word-table change would reach.
    UiUtil() = default;

    QPointer<AppContext> m_context;
};
