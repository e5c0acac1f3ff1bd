#pragma once

#include <QMetaType>
#include <QString>

#include <optional>

enum class ThemeProcessStatus { INIT, SELECT, SELECTED };

// The background picture in use, by file name under the pictures folder.
struct ThemeState {
    ThemeProcessStatus status = ThemeProcessStatus::INIT;
    QString theme = QStringLiteral("bg_black.jpg");

    ThemeState copyWith(std::optional<ThemeProcessStatus> newStatus, std::optional<QString> newTheme = std::nullopt) const
    {
        return ThemeState{newStatus.value_or(status), newTheme.value_or(theme)};
    }
    bool operator==(const ThemeState &) const = default;
};

Q_DECLARE_METATYPE(ThemeState)
