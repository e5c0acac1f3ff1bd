#pragma once

#include <QString>

// A background picture was chosen ("" for the default one).
struct SelectTheme {
    QString theme;
};
