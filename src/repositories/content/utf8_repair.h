#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <functional>

// Playlists saved by older tools or edited on Windows hold names in Windows-1252, often beside UTF-8 lines.
// Such a file is read rather than refused: every well-formed UTF-8 sequence stays, and every other byte is
// read as the Windows-1252 character it stands for.
QByteArray repairedUtf8(QByteArrayView bytes);

// The same reading for a text that arrives in pieces: the pieces' texts together are repairedUtf8() of the
// whole, wherever the pieces end. A UTF-8 sequence cut at a piece's end waits for the rest of it.
class Utf8Repair {
public:
    // The text of `piece`, less a sequence that may go on in the next piece.
    QByteArray next(QByteArrayView piece);
    // The bytes still waiting at the end of the text.
    QByteArray finish();
    // Whether some byte so far was not UTF-8.
    bool repaired() const { return m_repaired; }

private:
    void append(QByteArray &out, QByteArrayView bytes, bool last);

    QByteArray m_waiting; // at most three bytes: the start of a sequence cut at a piece's end
    bool m_repaired = false;
};

// A reader of a playlist in pieces that hands on the text repairedUtf8() makes of it, for a parser that
// reads in pieces. A failure of the source (-1) is handed on. While the text is UTF-8 (as nearly every
// playlist is throughout) the source reads straight into the caller's buffer and the bytes are only
// checked there; from the first byte that is not, the rest goes through a Utf8Repair.
class Utf8RepairingReader {
public:
    using Source = std::function<qsizetype(char *into, qsizetype capacity)>;
    explicit Utf8RepairingReader(Source source) : m_source(std::move(source)) {}

    // Up to `capacity` bytes of the text: 0 at its end, -1 when the source failed.
    qsizetype read(char *into, qsizetype capacity);
    bool repaired() const { return m_repair.repaired(); }

private:
    qsizetype readRepairing(char *into, qsizetype capacity);
    void startRepairing();

    Source m_source;
    Utf8Repair m_repair;
    QByteArray m_held; // while checking in place: the start of a sequence cut at the last piece's end
    bool m_repairing = false;
    QByteArray m_raw;
    QByteArray m_text; // read and repaired, from m_at on not handed on yet
    qsizetype m_at = 0;
    bool m_ended = false;
};
