#pragma once

#include "player/mpv_player.h"

#include <QtQml/qqml.h>

// The player itself lives in the core library, which knows nothing of QML modules.
struct MpvPlayerRegistration {
    Q_GADGET
    QML_FOREIGN(MpvPlayer)
    QML_NAMED_ELEMENT(MpvPlayer)
};
