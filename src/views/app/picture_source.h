#pragma once

#include "models/stream_headers.h"

#include <QString>
#include <QUrl>

// The "image://picture/" source of a provider picture: its address percent-encoded and, when the server
// answers only requests that carry certain headers, "?h=" and those headers in base64url (characters a URL
// passes unchanged, so the engine's own URL handling cannot alter them).
QString pictureSource(const QString &address, const StreamHeaders &headers = {});

// What the picture provider is asked for, read back from the source's id.
struct PictureRequestId {
    QUrl address;
    StreamHeaders headers;
};
PictureRequestId readPictureId(const QString &id);
