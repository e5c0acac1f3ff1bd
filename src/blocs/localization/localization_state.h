/*
 * Defines the language selection's status and code as a value; copyWith keeps each field it is not
 * given, the default equality compares both fields, and the metatype declaration lets the state be
 * held in a QVariant.
 */
#pragma once

#include <QMetaType>
#include <QString>

#include <optional>

enum class LocalizationProcessStatus { INIT, SELECT, SELECTED };

// The language selection as the screens see it.
struct LocalizationState {
    LocalizationProcessStatus status = LocalizationProcessStatus::INIT;
    QString selectedCode;

    LocalizationState copyWith(std::optional<LocalizationProcessStatus> newStatus,
                               std::optional<QString> newSelectedCode = std::nullopt) const
    {
        return LocalizationState{newStatus.value_or(status), newSelectedCode.value_or(selectedCode)};
    }
    bool operator==(const LocalizationState &) const = default;
};

Q_DECLARE_METATYPE(LocalizationState)
