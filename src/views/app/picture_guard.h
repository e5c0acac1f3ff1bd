#pragma once

#include "app/picture_limits.h"

#include <QString>

class QNetworkReply;
class QUrl;

// Whether a provider's picture address may be fetched: web addresses only, never a local file or device.
bool isPictureAddress(const QUrl &address);

// Holds `reply` to `limits` while its body arrives: a declared or received body past the size cap, or a
// transfer past the deadline, aborts it. Called right after the request is made, in the reply's thread.
void guardPictureReply(QNetworkReply *reply, const PictureLimits &limits);

// Why a guarded reply was aborted, or empty when the guard did not abort it.
QString pictureRefusal(const QNetworkReply *reply);
