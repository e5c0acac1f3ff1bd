#pragma once

#include <QVariant>

struct mpv_node;

// Converts a libmpv node (as observed for "track-list" or "playlist") into Qt values, checking each
// node's format: maps become QVariantMap, arrays QVariantList, numbers, flags and strings their Qt kind.
QVariant mpvNodeToVariant(const mpv_node *node);
