#pragma once

#include <QString>

#include <variant>

// Why an operation gave no result, in the words the user is shown.
struct Failure {
    QString message;
};

// A value, or the failure that stood in its way.
template <class T> using Result = std::variant<T, Failure>;
