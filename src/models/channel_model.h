#pragma once

// Live channels live in column catalogues; a channel is a ChannelRef (a catalogue and a row) and
// ChannelModel is a channel's fields as plain values.
#include "models/channel_catalogue.h"
