/*
 * Builds small XMLTV documents and runs them through XmltvImport, so the guide tests share one way
 * to make input and read back what the import emits. programme() and tv() assemble the text,
 * gzip() compresses it, and importBytes() feeds it in chunks and collects the report and the
 * programmes.
 */
#pragma once

#include "repositories/guide/xmltv_import.h"

#include <QByteArray>
#include <QList>

#include <zlib.h>

// Small XMLTV texts and the helpers the guide tests share.
namespace guide_fixture {

inline QByteArray gzip(const QByteArray &plain)
{
    z_stream z{};
    // A window size of 15 + 16 makes zlib write a gzip header and trailer instead of a bare zlib
    // stream.
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // deflateBound is the worst case for one Z_FINISH call, and the extra 64 bytes cover the gzip
    // wrapper, so a single deflate call can finish.
    QByteArray out(int(deflateBound(&z, uLong(plain.size()))) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(plain.constData()));
    z.avail_in = uInt(plain.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    // Shrinks the worst-case buffer to the bytes actually written.
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

inline QByteArray programme(const char *channel, const char *start, const char *stop, const char *title)
{
    return QByteArray("  <programme start=\"") + start + "\" stop=\"" + stop + "\" channel=\"" + channel +
           "\">\n    <title lang=\"en\">" + title + "</title>\n    <desc>About " + title +
           "</desc>\n  </programme>\n";
}

inline QByteArray tv(const QByteArray &inner)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE tv SYSTEM \"xmltv.dtd\">\n<tv>\n" + inner +
           "</tv>\n";
}

struct Imported {
    XmltvImportReport report;
    QList<GuideProgramme> programmes;
};

// Runs the import over `bytes` handed over `piece` bytes at a time (small pieces split every token).
inline Imported importBytes(const QByteArray &bytes, const QList<GuideChannel> &channels, qsizetype piece = 7,
                            GuideWindow window = {0, qint64(1) << 40})
{
    Imported out;
    GuideChannelMatcher matcher(channels);
    // The sink returns true so the import keeps going. The default window of [0, 2^40) seconds
    // covers every test time, so no programme is dropped for its time.
    XmltvImport import(matcher, window, [&out](const GuideProgramme &p) {
        out.programmes.append(p);
        return true;
    });
    // Each slice is the smaller of piece and what remains: 20 bytes with piece 7 are fed as 7, 7
    // and 6. A false from feed stops feeding, and finish() still gives the report.
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
        if (!import.feed(QByteArrayView(bytes).sliced(at, std::min(piece, bytes.size() - at))))
            break;
    }
    out.report = import.finish();
    return out;
}

} // namespace guide_fixture
