#pragma once

#include <QString>

// A playlist address fit to show: the password before the host and every value of the query and the
// fragment are replaced by "***" (a token may travel under any name); the parameter names stay, so that
// users can still tell their addresses apart. Works on the text, so an address no parser accepts is
// masked all the same.
QString displayAddress(const QString &address);
