#pragma once

#include <QString>

namespace html_text {

// Text made safe to print inside HTML elements and quoted attributes.
QString escape(const QString &text);

} // namespace html_text
