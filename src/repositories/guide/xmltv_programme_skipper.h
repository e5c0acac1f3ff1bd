#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

// Drops, before they are parsed, the <programme> elements of guide channels that feed no playlist channel:
// in a large guide most programmes belong to channels the playlist does not have, and reading them as XML
// is most of the work. It looks only where one programme has just ended and the next begins (after a
// "</programme>"), reads the next start tag's channel attribute, and skips to the programme's end when
// `unwanted` says so. CDATA sections and comments are stepped over whole, so a "</programme>" inside one
// ends nothing. Everything else, and every programme it cannot judge (an entity in the channel, a start tag
// or a section it cannot find the end of within 64 KiB), goes on to the XML reader whole; after such a
// section it stops skipping for the rest of the file rather than hold more.
class XmltvProgrammeSkipper {
public:
    using Sink = std::function<bool(QByteArrayView)>;
    using Unwanted = std::function<bool(const QString &channel)>;
    using Known = std::function<bool(const QString &channel)>; // declared or met before

    XmltvProgrammeSkipper(Known known, Unwanted unwanted, Sink sink);

    bool feed(QByteArrayView bytes);
    bool finish(); // hands on what is still held
    qint64 skippedProgrammes() const { return m_skipped; }

private:
    enum class State { Passing, AtBoundary, Skipping, Off };
    // Works through m_buffer from m_at; returns false when the sink said stop.
    bool run();
    bool pass(qsizetype until);
    bool flush();
    // The next "</programme>" from m_at outside CDATA and comments, or -1 when it is not in the buffer yet;
    // then `safe` is how far the bytes can be handed on or dropped while waiting for more.
    qsizetype findEnd(qsizetype &safe);
    qsizetype nextBang(qsizetype from);

    Known m_known;
    Unwanted m_unwanted;
    Sink m_sink;
    State m_state = State::Passing;
    QByteArray m_buffer;
    QByteArray m_out;            // passed on at the end of each feed
    qsizetype m_at = 0;          // what lies before has been passed on or dropped
    qsizetype m_bang = -1;       // where the next "<!" is, once found
    qsizetype m_bangScanned = 0; // no "<!" before this
    qint64 m_skipped = 0;
};
