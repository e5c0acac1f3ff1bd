#pragma once

#include <QObject>
#include <QTimer>
#include <QtQml/qqml.h>

// The channel number typed on the keyboard or a remote: digits gather while they come quickly, the number
// shows as it grows, and a short pause after the last digit hands it on. A number that reaches the longest
// length a channel number can have is handed on at once.
class ChannelNumberEntry : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString digits READ digits NOTIFY digitsChanged)
    Q_PROPERTY(int pause READ pause WRITE setPause NOTIFY pauseChanged)

public:
    static constexpr int kMaxDigits = 5;

    explicit ChannelNumberEntry(QObject *parent = nullptr);

    QString digits() const { return m_digits; }
    int pause() const { return m_timer.interval(); }
    void setPause(int ms);

    // Adds a digit (0–9); false for anything else. Leading zeros are kept while typing and dropped when the
    // number is handed on.
    Q_INVOKABLE bool addDigit(int digit);
    // Hands the number on now (Enter), or does nothing when none is being typed.
    Q_INVOKABLE void commit();
    Q_INVOKABLE void cancel();

signals:
    void digitsChanged();
    void pauseChanged();
    void numberEntered(const QString &number);

private:
    QString m_digits;
    QTimer m_timer;
};
