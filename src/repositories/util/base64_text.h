#pragma once

#include <QString>

namespace base64_text {

// The UTF-8 text of Base64 input ("" when it is not Base64): how providers send guide titles. Qt.atob
// would neither read UTF-8 nor refuse bad input.
QString decode(const QString &text);

} // namespace base64_text
