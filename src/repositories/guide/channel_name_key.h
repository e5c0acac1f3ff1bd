#pragma once

#include <QString>

// The form in which a playlist's channel name and a guide's display name are compared: accents, case,
// punctuation and spaces gone, and a trailing quality mark ("HD", "FHD", "UHD", "4K", "SD") dropped, so that
// "Télé Sud HD" and "tele-sud" meet. Empty when nothing is left.
QString channelNameKey(const QString &name);
