#pragma once

#include "blocs/localization/localization_event.h"
#include "blocs/localization/localization_state.h"

#include <QCoroTask>
#include <QObject>

class StorageRepository;

// Holds the language selection; choosing a language replaces the word table in use.
class LocalizationBloc : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString selectedCode READ selectedCode NOTIFY stateChanged)
public:
    explicit LocalizationBloc(StorageRepository &storage, QObject *parent = nullptr);

    const LocalizationState &state() const { return m_state; }
    QString selectedCode() const { return m_state.selectedCode; }

    // Handles the event; the task ends when the state is final.
    QCoro::Task<> add(SelectLanguage event);
    Q_INVOKABLE void selectLanguage(const QString &code);

signals:
    void stateChanged(const LocalizationState &state);

private:
    void publish(const LocalizationState &state);

    StorageRepository &m_storage;
    LocalizationState m_state;
};
