#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Playlists saved by older tools or edited on Windows hold names in Windows-1252, often beside UTF-8 lines.
// Such a file is read rather than refused: every well-formed UTF-8 sequence stays, and every other byte is
// read as the Windows-1252 character it stands for.
QByteArray repairedUtf8(QByteArrayView bytes);
