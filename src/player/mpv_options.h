#pragma once

#include <QByteArray>
#include <QList>

#include <utility>

// Where the player sends picture and sound. Tests and the benchmark run without a display or a sound card.
struct PlayerOutput {
    bool video = true; // draw through the render API (needs a video item); false: no video output at all
    bool audio = true;
};

// The libmpv options every player starts with, in the order they are applied.
QList<std::pair<QByteArray, QByteArray>> mpvOptions(const PlayerOutput &output);
