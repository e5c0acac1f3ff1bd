#pragma once

#include <QString>

// The user chose the language `code` from the language list.
struct SelectLanguage {
    QString code;
};
