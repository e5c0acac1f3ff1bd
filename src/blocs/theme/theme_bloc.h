/*
 * Declares the bloc that holds the background picture name. QML reads `theme` and calls
 * selectTheme, which goes through add; each changed state emits stateChanged, the property's
 * notify signal. The storage is held by reference and must outlive the bloc.
 */
#pragma once

#include "blocs/theme/theme_event.h"
#include "blocs/theme/theme_state.h"

#include <QCoroTask>
#include <QObject>

class StorageRepository;

// Holds the background picture; the choice is kept in the core store.
class ThemeBloc : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString theme READ theme NOTIFY stateChanged)
public:
    explicit ThemeBloc(StorageRepository &storage, QObject *parent = nullptr);

    const ThemeState &state() const { return m_state; }
    QString theme() const { return m_state.theme; }

    QCoro::Task<> add(SelectTheme event);
    Q_INVOKABLE void selectTheme(const QString &theme);

signals:
    void stateChanged(const ThemeState &state);

private:
    void publish(const ThemeState &state);

    StorageRepository &m_storage;
    ThemeState m_state;
};
