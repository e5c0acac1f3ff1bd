#include "fuzz_check.h"
#include "fuzz_entries.h"

#include "repositories/guide/xmltv_import.h"

#include <QStringDecoder>

#include <algorithm>
#include <vector>

namespace {

// Playlist channels fed by tvg-id, by display name, and one guide channel feeding two of them, with shifts
// both ways so that shifted times are checked too.
QList<GuideChannel> playlistChannels()
{
    return {
        {QStringLiteral("1"), QStringLiteral("one.tv"), QStringLiteral("One"), 0},
        {QStringLiteral("2"), QString(), QStringLiteral("Two HD"), 3600},
        {QStringLiteral("3"), QStringLiteral("one.tv"), QStringLiteral("Three"), -1800},
    };
}

struct Outcome {
    XmltvImportReport report;
    std::vector<GuideProgramme> programmes;
};

// Feeds `input` to a fresh import in pieces whose sizes come round from `sizes` (none: whole).
Outcome import(QByteArrayView input, const std::vector<qsizetype> &sizes)
{
    GuideChannelMatcher matcher(playlistChannels());
    // Wide enough for any guide's times, with room for the shifts.
    const GuideWindow window{-(qint64(1) << 40), qint64(1) << 40};
    Outcome out;
    XmltvImport importer(matcher, window, [&out](const GuideProgramme &p) {
        out.programmes.push_back(p);
        return true;
    });
    qsizetype at = 0;
    for (std::size_t i = 0; at < input.size(); ++i) {
        const qsizetype n = sizes.empty() ? input.size() : std::min(sizes[i % sizes.size()], input.size() - at);
        if (!importer.feed(input.sliced(at, n)))
            break;
        at += n;
    }
    out.report = importer.finish();
    return out;
}

bool validText(const QString &text)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString back = decoder(text.toUtf8());
    return !decoder.hasError() && back == text;
}

bool same(const GuideProgramme &a, const GuideProgramme &b)
{
    return a.channelId == b.channelId && a.start == b.start && a.stop == b.stop && a.title == b.title
        && a.description == b.description;
}

} // namespace

// A guide file as a playlist's guide address serves it: plain, gzip, any declared encoding. The import
// either fails with a reason or hands over programmes that make sense; cut into pieces anywhere, the same
// stream gives the same programmes.
int fuzzXmltv(const uint8_t *data, size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char *>(data), qsizetype(size));
    const Outcome whole = import(input, {});
    FUZZ_CHECK(whole.report.ok == whole.report.error.isEmpty());
    FUZZ_CHECK(whole.report.programmesKept == qint64(whole.programmes.size()));
    for (const GuideProgramme &p : whole.programmes) {
        FUZZ_CHECK(p.channelId == QLatin1String("1") || p.channelId == QLatin1String("2")
                   || p.channelId == QLatin1String("3"));
        FUZZ_CHECK(p.start < p.stop);
        FUZZ_CHECK(validText(p.title) && validText(p.description));
    }
    FUZZ_CHECK(validText(whole.report.error));

    // Piece sizes from the last bytes, so that the start of the document stays free for the fuzzer.
    std::vector<qsizetype> sizes;
    for (size_t i = 0; i < std::min<size_t>(size, 4); ++i)
        sizes.push_back(1 + data[size - 1 - i] % 113);
    if (sizes.empty())
        sizes.push_back(1);
    const Outcome pieces = import(input, sizes);
    FUZZ_CHECK(pieces.report.ok == whole.report.ok);
    // A damaged gzip stream may show as broken XML first or as bad compression first, depending on how far
    // the inflater got before the damage: both fail, but the reason may differ.
    const bool gzip = size >= 2 && data[0] == 0x1f && data[1] == 0x8b;
    if (!gzip)
        FUZZ_CHECK(pieces.report.error == whole.report.error);
    if (whole.report.ok) {
        FUZZ_CHECK(pieces.programmes.size() == whole.programmes.size());
        for (std::size_t i = 0; i < whole.programmes.size(); ++i)
            FUZZ_CHECK(same(pieces.programmes[i], whole.programmes[i]));
    }
    return 0;
}
