#include "repositories/content/m3u_parser.h"

#include "models/mark_codec.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

using View = std::string_view;

constexpr View kMarker = "#EXTINF:-";

// Position of the first of `chars` at or after `from`, or npos. (std::string_view::find_first_of runs
// memchr over `chars` for every byte of the text: most of a whole parse's time went there.)
size_t findAny(View text, View chars, size_t from)
{
    for (size_t i = from; i < text.size(); ++i)
        for (const char c : chars)
            if (text[i] == c)
                return i;
    return View::npos;
}

// Position of the next line end at or after `from` ("\r\n", "\n" or a lone "\r"), or npos.
size_t lineEnd(View text, size_t from)
{
    for (size_t i = from; i < text.size(); ++i)
        if (text[i] == '\n' || text[i] == '\r')
            return i;
    return View::npos;
}

// ASCII only, without the C library's locale-aware call per byte.
bool isAsciiAlnum(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Position just past the line end at `at`.
size_t afterLineEnd(View text, size_t at)
{
    return text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? at + 2 : at + 1;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

View trimmed(View v)
{
    while (!v.empty() && isSpace(v.front()))
        v.remove_prefix(1);
    while (!v.empty() && isSpace(v.back()))
        v.remove_suffix(1);
    return v;
}

bool startsWith(View v, View prefix)
{
    return v.substr(0, prefix.size()) == prefix;
}

bool startsWithNoCase(View v, View prefix)
{
    if (v.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(v[i])) != prefix[i])
            return false;
    return true;
}

bool isKeyChar(char c)
{
    return isAsciiAlnum(c) || c == '-' || c == '_';
}

// The request-header values an entry names in one place (its attributes, its #EXTVLCOPT lines, its
// address suffix or the header line).
struct OptionViews {
    View userAgent, referrer, origin;

    // Takes `value` for the option `key` names, if it names one; false when it names none.
    bool take(View key, View value)
    {
        if (key == "user-agent" || key == "http-user-agent")
            userAgent = value;
        else if (key == "referrer" || key == "http-referrer" || key == "referer" || key == "http-referer")
            referrer = value;
        else if (key == "origin" || key == "http-origin")
            origin = value;
        else
            return false;
        return true;
    }
};

// The attributes of a marker or header line: the first `key="value"` of each key (the value may be empty).
struct Attributes {
    View name, logo, group, tvgId, number, shift, catchup, catchupDays, catchupSource, timeshift;
    View guide, guideX; // header only
    OptionViews options;
    bool hasGroup = false;

    static Attributes read(View line)
    {
        Attributes a;
        unsigned seen = 0;
        auto first = [&seen](unsigned bit) {
            const bool isFirst = !(seen & bit);
            seen |= bit;
            return isFirst;
        };
        size_t at = line.find("=\"");
        while (at != View::npos) {
            size_t keyStart = at;
            while (keyStart > 0 && isKeyChar(line[keyStart - 1]))
                --keyStart;
            const size_t valueStart = at + 2;
            const size_t valueEnd = line.find('"', valueStart);
            if (valueEnd == View::npos)
                break;
            const View key = line.substr(keyStart, at - keyStart);
            const View value = line.substr(valueStart, valueEnd - valueStart);
            at = line.find("=\"", valueEnd + 1);
            if (key == "tvg-name") {
                if (first(1u << 0))
                    a.name = value;
            } else if (key == "tvg-logo") {
                if (first(1u << 1))
                    a.logo = value;
            } else if (key == "group-title") {
                if (first(1u << 2)) {
                    a.group = value;
                    a.hasGroup = true;
                }
            } else if (key == "tvg-id") {
                if (first(1u << 3))
                    a.tvgId = value;
            } else if (key == "tvg-chno") {
                if (first(1u << 4))
                    a.number = value;
            } else if (key == "tvg-shift") {
                if (first(1u << 5))
                    a.shift = value;
            } else if (key == "catchup") {
                if (first(1u << 6))
                    a.catchup = value;
            } else if (key == "catchup-days") {
                if (first(1u << 7))
                    a.catchupDays = value;
            } else if (key == "catchup-source") {
                if (first(1u << 8))
                    a.catchupSource = value;
            } else if (key == "timeshift") {
                if (first(1u << 9))
                    a.timeshift = value;
            } else if (key == "url-tvg") {
                if (first(1u << 10))
                    a.guide = value;
            } else if (key == "x-tvg-url") {
                if (first(1u << 11))
                    a.guideX = value;
            } else {
                OptionViews found;
                if (found.take(key, value)) {
                    if (!found.userAgent.empty() && first(1u << 12))
                        a.options.userAgent = found.userAgent;
                    if (!found.referrer.empty() && first(1u << 13))
                        a.options.referrer = found.referrer;
                    if (!found.origin.empty() && first(1u << 14))
                        a.options.origin = found.origin;
                }
            }
        }
        return a;
    }
};

// The display name: the text after the marker line's last comma outside double quotes, trimmed.
View displayName(View line)
{
    bool quoted = false;
    size_t comma = View::npos;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ',' && !quoted)
            comma = i;
    }
    // An unmatched quote (a title holding one) would hide every comma after it.
    if (comma == View::npos && quoted)
        comma = line.rfind(',');
    return comma == View::npos ? View() : trimmed(line.substr(comma + 1));
}

// Kept before as well as now: any address naming "http:" or "https:". Newly kept: the streaming schemes
// the player opens.
bool isAddress(View line)
{
    if (line.find("http:") != View::npos || line.find("https:") != View::npos)
        return true;
    for (View scheme : {View("rtmp://"), View("rtmps://"), View("rtsp://"), View("udp://"), View("rtp://"),
                        View("mms://"), View("mmsh://")})
        if (startsWithNoCase(line, scheme))
            return true;
    return false;
}

// Where the address's path begins (after "scheme://host:port"), so that a host holding "vod" is no hint.
View pathOf(View address)
{
    const size_t scheme = address.find("://");
    if (scheme == View::npos)
        return address;
    const size_t path = findAny(address, "/?#", scheme + 3);
    return path == View::npos ? View() : address.substr(path);
}

// "=movie" not followed by a letter or digit (so "==movie==" too, but not "=movies").
bool hasMovieParameter(View path)
{
    for (size_t at = path.find("=movie"); at != View::npos; at = path.find("=movie", at + 1)) {
        const size_t after = at + 6;
        if (after == path.size() || !isAsciiAlnum(path[after]))
            return true;
    }
    return false;
}

bool isMovieAddress(View address)
{
    const View path = pathOf(address);
    if (path.find("/movie/") != View::npos || path.find("/vod/") != View::npos || hasMovieParameter(path))
        return true;
    const View beforeQuery = path.substr(0, findAny(path, "?#", 0));
    return beforeQuery.size() >= 4 && beforeQuery.substr(beforeQuery.size() - 4) == "/vod";
}

// The earlier rule: any "vod", "/movie/" or "=movie" anywhere in the address.
bool wasFiledAsMovie(View address)
{
    return address.find("/movie/") != View::npos || address.find("vod") != View::npos ||
           address.find("=movie") != View::npos;
}

bool isSeriesAddress(View address)
{
    return pathOf(address).find("/series/") != View::npos;
}

QString toQString(View v)
{
    return QString::fromUtf8(v.data(), qsizetype(v.size()));
}

QByteArrayView utf8(View v)
{
    return QByteArrayView(v.data(), qsizetype(v.size()));
}

// The part before the first "," with every double quote removed.
View beforeComma(View v)
{
    const size_t comma = v.find(',');
    return comma == View::npos ? v : v.substr(0, comma);
}

// Position of the first "S" followed by two digits, or npos.
size_t seasonMarker(View name)
{
    for (size_t i = 0; i + 2 < name.size(); ++i) {
        if (name[i] == 'S' && name[i + 1] >= '0' && name[i + 1] <= '9' && name[i + 2] >= '0' &&
            name[i + 2] <= '9')
            return i;
    }
    return View::npos;
}

// Keeps one QString per distinct category text, so that 100,000 records share a few hundred strings.
class Interner {
public:
    const QString &get(View v)
    {
        auto it = m_strings.find(v);
        if (it == m_strings.end())
            it = m_strings.emplace(std::string(v), toQString(v)).first;
        return it->second;
    }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(View v) const { return std::hash<View>{}(v); }
    };
    std::unordered_map<std::string, QString, Hash, std::equal_to<>> m_strings;
};

// The directive lines of one entry: those between its marker and its address, and those just before its
// marker (after the previous entry's address), where some playlists put them. Copies, not views: when the
// playlist is read in pieces, the piece they came from may be gone before the entry that uses them.
struct Directives {
    std::string userAgent, referrer,
        origin;                    // #EXTVLCOPT: a later line wins, as in the players that read them
    std::string group;             // #EXTGRP
    std::vector<std::string> kodi; // #KODIPROP, "key=value"

    void clear()
    {
        userAgent.clear();
        referrer.clear();
        origin.clear();
        group.clear();
        kodi.clear();
    }

    OptionViews vlc() const { return OptionViews{userAgent, referrer, origin}; }

    // `line` is trimmed and starts with "#"; other directives are passed over.
    void read(View line)
    {
        if (startsWith(line, "#EXTVLCOPT:")) {
            const View option = trimmed(line.substr(11));
            const size_t eq = option.find('=');
            const View value = eq == View::npos ? View() : trimmed(option.substr(eq + 1));
            OptionViews named;
            if (!value.empty() && named.take(trimmed(option.substr(0, eq)), value)) {
                if (!named.userAgent.empty())
                    userAgent = named.userAgent;
                if (!named.referrer.empty())
                    referrer = named.referrer;
                if (!named.origin.empty())
                    origin = named.origin;
            }
        } else if (startsWith(line, "#KODIPROP:")) {
            const View property = trimmed(line.substr(10));
            if (!property.empty())
                kodi.emplace_back(property);
        } else if (startsWith(line, "#EXTGRP:")) {
            group = trimmed(line.substr(8));
        }
    }
};

std::string percentDecoded(View v)
{
    std::string out;
    out.reserve(v.size());
    auto hex = [](char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] == '%' && i + 2 < v.size() && hex(v[i + 1]) >= 0 && hex(v[i + 2]) >= 0) {
            out.push_back(char(hex(v[i + 1]) * 16 + hex(v[i + 2])));
            i += 2;
        } else {
            out.push_back(v[i]);
        }
    }
    return out;
}

// The request headers an address names after a "|" ("…|User-Agent=A%20B&Referer=…"), decoded.
struct AddressSuffix {
    std::string userAgent, referrer, origin;

    static AddressSuffix read(View suffix)
    {
        AddressSuffix s;
        while (!suffix.empty()) {
            const size_t amp = suffix.find('&');
            const View pair = suffix.substr(0, amp);
            suffix = amp == View::npos ? View() : suffix.substr(amp + 1);
            const size_t eq = pair.find('=');
            if (eq == View::npos)
                continue;
            std::string key(trimmed(pair.substr(0, eq)));
            for (char &c : key)
                c = char(std::tolower(static_cast<unsigned char>(c)));
            View value = trimmed(pair.substr(eq + 1));
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            if (value.empty())
                continue;
            if (key == "user-agent")
                s.userAgent = percentDecoded(value);
            else if (key == "referer" || key == "referrer")
                s.referrer = percentDecoded(value);
            else if (key == "origin")
                s.origin = percentDecoded(value);
        }
        return s;
    }
};

// The comma-separated addresses of `list`, appended to `out` unless already there.
void appendGuideAddresses(View list, QStringList &out)
{
    while (!list.empty()) {
        const size_t comma = list.find(',');
        const View one = trimmed(list.substr(0, comma));
        list = comma == View::npos ? View() : list.substr(comma + 1);
        const QString address = toQString(one);
        if (!address.isEmpty() && !out.contains(address))
            out.append(address);
    }
}

CategoryPtr category(const QString &id, const QString &title)
{
    auto c = std::make_shared<CategoryModel>();
    c->id = id;
    c->title = title;
    return c;
}

} // namespace

double M3uParser::progressOf(const QStringList &continueList, const QString &key)
{
    return mark_codec::progressIndex(continueList).value(key, 0.0);
}

M3uCatalogue M3uParser::parse(QByteArrayView utf8Text, const M3uUserLists &lists, const M3uTitles &titles)
{
    return parse(View(utf8Text.data(), size_t(utf8Text.size())), nullptr, 0, lists, titles);
}

M3uCatalogue M3uParser::parse(const Reader &read, qsizetype expectedEntries, const M3uUserLists &lists,
                              const M3uTitles &titles)
{
    return parse(View(), &read, expectedEntries, lists, titles);
}

M3uCatalogue M3uParser::parse(std::string_view whole, const Reader *read, qsizetype expectedEntries,
                              const M3uUserLists &lists, const M3uTitles &titles)
{
    M3uCatalogue out;
    // The text at hand: all of it, or the piece read last with the unfinished entry before it.
    View text = whole;
    bool atEnd = read == nullptr; // whether `text` runs to the end of the playlist
    QByteArray buffer;

    const QSet<QString> favMovies(lists.favoriteMovies.begin(), lists.favoriteMovies.end());
    const QSet<QString> favSeries(lists.favoriteSeries.begin(), lists.favoriteSeries.end());
    const QSet<QString> favEpisods(lists.favoriteEpisods.begin(), lists.favoriteEpisods.end());
    const QSet<QString> favChannels(lists.favoriteChannels.begin(), lists.favoriteChannels.end());
    const QSet<QString> seenMovies(lists.watchedMovies.begin(), lists.watchedMovies.end());
    const QSet<QString> seenSeries(lists.watchedSeries.begin(), lists.watchedSeries.end());
    const QSet<QString> seenEpisods(lists.watchedEpisods.begin(), lists.watchedEpisods.end());
    const QSet<QString> seenChannels(lists.watchedChannels.begin(), lists.watchedChannels.end());
    const QHash<QString, double> movieProgress = mark_codec::progressIndex(lists.continueMovies);
    const QHash<QString, double> episodProgress = mark_codec::progressIndex(lists.continueEpisods);

    Interner strings;
    QSet<QString> movieCategoryIds, seriesCategoryIds, channelCategoryIds;
    // A group becomes a category, titled by its own name, the first time it appears.
    auto noteCategory = [](QSet<QString> &known, QList<CategoryPtr> &categories, const QString &group) {
        if (!known.contains(group)) {
            known.insert(group);
            categories.append(category(group, group));
        }
    };
    // Movies and series each go into one catalogue, which holds their texts.
    const auto movies = std::make_shared<ContentCatalogue>();
    const auto series = std::make_shared<ContentCatalogue>();
    const auto channels = std::make_shared<ChannelCatalogue>();
    QList<SeasonPtr> currentSeasons;
    QList<EpisodPtr> currentEpisods;
    std::string currentSeriesTitle; // owned: the piece of text it came from may be gone
    QString currentSeriesId;
    // The series read last gets the seasons and episodes gathered for it.
    auto closeSeries = [&] {
        const quint32 row = series->size() - 1;
        series->setSeasons(row, std::exchange(currentSeasons, {}));
        series->setEpisods(row, std::exchange(currentEpisods, {}));
    };
    int currentSeasonValue = -1;
    const QString uncategorized = QStringLiteral("Uncategorized");
    const QString unknown = QStringLiteral("Unknown");
    const QString zeroRating = QStringLiteral("0.0");
    const QString zeroAdded = QStringLiteral("0");
    const QString ts = QStringLiteral("ts");
    const QString mp4 = QStringLiteral("mp4");

    auto diagnose = [&out](qsizetype position, const QString &reason) {
        ++out.skippedEntries;
        if (out.diagnostics.size() < kMaxDiagnostics)
            out.diagnostics.append(QStringLiteral("parsing m3u error %1, %2").arg(position).arg(reason));
    };

    // Finds the next marker at or after `from`: "#EXTINF:-" followed by one digit.
    auto nextMarker = [&text](size_t from) {
        for (;;) {
            const size_t at = text.find(kMarker, from);
            if (at == View::npos)
                return View::npos;
            const size_t digit = at + kMarker.size();
            if (digit < text.size() && text[digit] >= '0' && text[digit] <= '9')
                return at;
            from = at + 1;
        }
    };

    // Growing lists of 100,000 pointers leave big freed blocks that slow every later small allocation down:
    // room for every entry is taken at once.
    qsizetype markers = expectedEntries;
    if (!read)
        for (size_t at = text.find(kMarker); at != View::npos; at = text.find(kMarker, at + kMarker.size()))
            ++markers;
    out.channels.reserve(markers);
    channels->reserve(markers);

    // Visits the lines of `block` from `from` on, trimmed, blank ones left out; `visit` returns false to
    // stop. Returns where it stopped (just past the line that stopped it).
    auto eachLine = [](View block, size_t from, auto &&visit) {
        while (from < block.size()) {
            size_t end = lineEnd(block, from);
            if (end == View::npos)
                end = block.size();
            const View line = trimmed(block.substr(from, end - from));
            from = end < block.size() ? afterLineEnd(block, end) : block.size();
            if (!line.empty() && !visit(line))
                break;
        }
        return from;
    };
    // Directives after an address belong to the next entry, unless another line comes between.
    auto readTrailing = [&eachLine](View block, size_t from, Directives &next) {
        next.clear();
        eachLine(block, from, [&next](View line) {
            if (line[0] != '#' || startsWith(line, "#EXTINF"))
                next.clear();
            else
                next.read(line);
            return true;
        });
    };

    Directives current, next;
    size_t marker = View::npos;
    // The header (the text before the first marker): guide addresses and request headers for every entry.
    auto readHeader = [&](View head) {
        eachLine(head, 0, [&](View line) {
            if (startsWith(line, "\xEF\xBB\xBF"))
                line.remove_prefix(3);
            if (startsWith(line, "#EXTM3U")) {
                const Attributes header = Attributes::read(line);
                appendGuideAddresses(header.guide, out.guideAddresses);
                appendGuideAddresses(header.guideX, out.guideAddresses);
                out.headerOptions =
                    StreamHeaders(toQString(header.options.userAgent), toQString(header.options.referrer),
                                  toQString(header.options.origin));
            }
            return true;
        });
        readTrailing(head, 0, current);
    };

    auto optionText = [&strings](View value) { return value.empty() ? QString() : strings.get(value); };
    // Entries that give the same headers or extras share one block of them.
    StreamHeaders lastHeaders = out.headerOptions;
    auto headersOf = [&](const Attributes &a, const Directives &d, View suffixText) {
        QString agent = out.headerOptions.userAgent(), referrer = out.headerOptions.referrer(),
                origin = out.headerOptions.origin();
        auto apply = [&](const OptionViews &o) {
            if (!o.userAgent.empty())
                agent = strings.get(o.userAgent);
            if (!o.referrer.empty())
                referrer = strings.get(o.referrer);
            if (!o.origin.empty())
                origin = strings.get(o.origin);
        };
        apply(a.options);
        apply(d.vlc());
        if (!suffixText.empty()) {
            const AddressSuffix suffix = AddressSuffix::read(suffixText);
            apply(OptionViews{suffix.userAgent, suffix.referrer, suffix.origin});
        }
        if (agent != lastHeaders.userAgent() || referrer != lastHeaders.referrer() ||
            origin != lastHeaders.origin())
            lastHeaders = StreamHeaders(agent, referrer, origin);
        return lastHeaders;
    };
    std::shared_ptr<const ChannelModel::M3uExtras> lastExtras;
    auto extrasOf = [&](const Attributes &a,
                        const Directives &d) -> std::shared_ptr<const ChannelModel::M3uExtras> {
        if (a.shift.empty() && a.catchup.empty() && a.catchupDays.empty() && a.catchupSource.empty() &&
            a.timeshift.empty() && d.kodi.empty())
            return nullptr;
        ChannelModel::M3uExtras extras{optionText(a.shift),       optionText(a.catchup),
                                       optionText(a.catchupDays), optionText(a.catchupSource),
                                       optionText(a.timeshift),   {}};
        for (const std::string &property : d.kodi)
            extras.kodiProps.append(strings.get(property));
        if (!lastExtras || !(*lastExtras == extras))
            lastExtras = std::make_shared<const ChannelModel::M3uExtras>(std::move(extras));
        return lastExtras;
    };

    qsizetype position = -1;
    size_t scanFrom = 0; // where the search for the marker after the unfinished entry goes on
    // The entries from `marker` on; before the end of the playlist, only those whose next marker is there.
    auto readEntries = [&] {
        while (marker != View::npos) {
            const size_t start = marker + kMarker.size() + 1;
            const size_t nextAt = nextMarker(std::max(start, scanFrom));
            if (nextAt == View::npos && !atEnd) {
                // The entry may go on in the next piece; the search goes on where it stopped (a marker may
                // begin in the last few bytes), so that a long entry is not searched again for every piece.
                scanFrom = std::max(start, text.size() > kMarker.size() ? text.size() - kMarker.size() : 0);
                return;
            }
            ++position;
            const View entry = text.substr(start, (nextAt == View::npos ? text.size() : nextAt) - start);
            marker = nextAt;

            // Line ends of every kind: "\r\n" (Windows), "\n" and a lone "\r" (old Mac files).
            const size_t firstBreak = lineEnd(entry, 0);
            if (firstBreak == View::npos) {
                diagnose(position, QStringLiteral("the entry has no address line"));
                current.clear();
                continue;
            }
            const View first = entry.substr(0, firstBreak);
            View addressLine;
            const size_t afterAddress = eachLine(entry, afterLineEnd(entry, firstBreak), [&](View line) {
                if (line[0] != '#') {
                    addressLine = line;
                    return false;
                }
                current.read(line);
                return true;
            });
            readTrailing(entry, afterAddress, next);
            // Whatever happens to this entry, the next one starts with the directives left before its marker.
            struct Advance {
                Directives &current, &next;
                ~Advance() { std::swap(current, next); }
            } advance{current, next};

            if (addressLine.empty() || !isAddress(addressLine))
                continue;
            // "address|User-Agent=…&Referer=…": the part after the bar is request headers, not address.
            View address = addressLine;
            View suffixText;
            if (const size_t bar = address.find('|');
                bar != View::npos && address.find('=', bar) != View::npos) {
                suffixText = address.substr(bar + 1);
                address = trimmed(address.substr(0, bar));
            }

            const Attributes a = Attributes::read(first);
            const View name = a.name.empty() ? displayName(first) : a.name;
            const View logo = a.logo;
            const View groupText = a.hasGroup && !a.group.empty() ? a.group : View(current.group);
            const bool noGroup = groupText.empty();
            const View group = noGroup ? View("Uncategorized") : groupText;
            const QString id = QString::number(position);
            const StreamHeaders headers = headersOf(a, current, suffixText);

            bool isMovie = isMovieAddress(address);
            bool isSeries = !isMovie && isSeriesAddress(address);
            // An entry the earlier rule filed as a film (its host naming "vod", say) that cannot be an
            // episode stays a film rather than vanish, so that its id keeps the marks stored for it.
            if (isSeries && seasonMarker(name) == View::npos && wasFiledAsMovie(addressLine)) {
                isSeries = false;
                isMovie = true;
            }
            if (isMovie) {
                const QString &categoryId = noGroup ? uncategorized : strings.get(group);
                noteCategory(movieCategoryIds, out.movieCategories, categoryId);
                // The texts go from the playlist's bytes straight into the catalogue.
                const quint32 row = movies->append();
                movies->setText(row, ContentCatalogue::Id, QStringView(id));
                movies->setText(row, ContentCatalogue::CategoryId, QStringView(categoryId));
                if (name.empty())
                    movies->setText(row, ContentCatalogue::Title, QStringView(unknown));
                else
                    movies->setText(row, ContentCatalogue::Title, utf8(name));
                movies->setText(row, ContentCatalogue::Icon, utf8(logo));
                movies->setText(row, ContentCatalogue::Rating, QStringView(zeroRating));
                movies->setText(row, ContentCatalogue::AddedAt, QStringView(zeroAdded));
                movies->setText(row, ContentCatalogue::M3uUrl, utf8(address));
                movies->setHeaders(row, headers);
                movies->setLiked(row, favMovies.contains(id));
                movies->setWatched(row, seenMovies.contains(id));
                movies->setProgress(row, movieProgress.value(id, 0.0));
                continue;
            }

            QString shortGroup;
            {
                const View part = beforeComma(group);
                if (part.find('"') == View::npos) {
                    shortGroup = strings.get(part);
                } else {
                    std::string cleaned;
                    for (char c : part)
                        if (c != '"')
                            cleaned.push_back(c);
                    shortGroup = strings.get(cleaned);
                }
            }

            if (isSeries) {
                const size_t markerAt = seasonMarker(name);
                if (markerAt == View::npos) {
                    diagnose(position, QStringLiteral("no season marker in the name"));
                    continue;
                }
                const View seriesTitle = name.substr(0, markerAt);
                const int seasonValue = (name[markerAt + 1] - '0') * 10 + (name[markerAt + 2] - '0');

                noteCategory(seriesCategoryIds, out.seriesCategories, shortGroup);

                // Episodes of one series follow each other: the identifier is built once per run.
                if (series->isEmpty() || seriesTitle != currentSeriesTitle) {
                    QString seriesId = toQString(seriesTitle);
                    seriesId.remove(QLatin1Char(' '));
                    seriesId.remove(QLatin1Char('-'));
                    if (series->isEmpty() || currentSeriesId != seriesId) {
                        if (!series->isEmpty())
                            closeSeries();
                        const quint32 row = series->append();
                        series->setText(row, ContentCatalogue::Id, QStringView(seriesId));
                        series->setText(row, ContentCatalogue::CategoryId, QStringView(shortGroup));
                        if (seriesTitle.empty())
                            series->setText(row, ContentCatalogue::Title, QStringView(unknown));
                        else
                            series->setText(row, ContentCatalogue::Title, utf8(seriesTitle));
                        series->setText(row, ContentCatalogue::Rating, QStringView(zeroRating));
                        series->setText(row, ContentCatalogue::AddedAt, QStringView(zeroAdded));
                        series->setLiked(row, favSeries.contains(seriesId));
                        series->setWatched(row, seenSeries.contains(seriesId));
                        currentSeriesId = seriesId;
                    }
                    currentSeriesTitle = seriesTitle;
                }
                const QString &seriesId = currentSeriesId;

                if (currentSeasons.isEmpty() || currentSeasonValue != seasonValue) {
                    auto season = std::make_shared<SeasonModel>();
                    season->number = QString::number(seasonValue);
                    season->title = QStringLiteral("Season ") + season->number;
                    currentSeasons.append(std::move(season));
                    currentSeasonValue = seasonValue;
                }

                auto episod = std::make_shared<EpisodModel>();
                episod->id = id;
                episod->seriesId = seriesId;
                episod->title = toQString(name);
                episod->icon = toQString(logo);
                episod->season = currentSeasons.last()->number;
                episod->extension = mp4;
                episod->m3uUrl = toQString(address);
                episod->headers = headers;
                if (!favEpisods.isEmpty() || !seenEpisods.isEmpty()) {
                    const QString episodKey = mark_codec::EpisodeKey{seriesId, id}.markText();
                    episod->liked = favEpisods.contains(episodKey);
                    episod->watched = seenEpisods.contains(episodKey);
                }
                if (!episodProgress.isEmpty())
                    episod->progress =
                        episodProgress.value(mark_codec::EpisodeKey{seriesId, id}.resumeText(), 0.0);
                currentEpisods.append(std::move(episod));
                continue;
            }

            noteCategory(channelCategoryIds, out.channelCategories, shortGroup);
            // As for movies, the texts go from the playlist's bytes straight into the catalogue.
            const quint32 row = channels->append();
            channels->setText(row, ChannelCatalogue::Id, QStringView(id));
            if (name.empty())
                channels->setText(row, ChannelCatalogue::Title, QStringView(unknown));
            else
                channels->setText(row, ChannelCatalogue::Title, utf8(name));
            channels->setText(row, ChannelCatalogue::Icon, utf8(logo));
            channels->setText(row, ChannelCatalogue::Extension, QStringView(ts));
            channels->setText(row, ChannelCatalogue::CategoryId, QStringView(shortGroup));
            channels->setText(row, ChannelCatalogue::M3uUrl, utf8(address));
            channels->setText(row, ChannelCatalogue::TvgId, utf8(a.tvgId));
            channels->setText(row, ChannelCatalogue::Number, utf8(a.number));
            channels->setHeaders(row, headers);
            channels->setM3uExtras(row, extrasOf(a, current));
            channels->setLiked(row, favChannels.contains(id));
            channels->setWatched(row, seenChannels.contains(id));
            out.channels.append(ChannelRef(channels, row));
        }
    };

    if (!read) {
        marker = nextMarker(0);
        readHeader(text.substr(0, marker == View::npos ? text.size() : marker));
        readEntries();
    } else {
        constexpr qsizetype kPiece = qsizetype(4) << 20;
        bool headerRead = false;
        size_t headerSearchFrom = 0;
        while (!atEnd) {
            const qsizetype kept = buffer.size();
            // Room for a piece after the unfinished entry; a reader may give less than asked for.
            if (buffer.capacity() - kept < kPiece / 2)
                buffer.reserve(std::max(kept * 2, kept + kPiece));
            const qsizetype room = buffer.capacity() - kept;
            buffer.resize(kept + room);
            const qsizetype got = (*read)(buffer.data() + kept, room);
            buffer.truncate(kept + std::max<qsizetype>(got, 0));
            atEnd = got <= 0;
            text = View(buffer.constData(), size_t(buffer.size()));
            if (!headerRead) {
                marker = nextMarker(headerSearchFrom);
                if (marker == View::npos && !atEnd) {
                    // A marker may begin in the last few bytes and end in the next piece.
                    headerSearchFrom = text.size() > kMarker.size() ? text.size() - kMarker.size() : 0;
                    continue;
                }
                readHeader(text.substr(0, marker == View::npos ? text.size() : marker));
                headerRead = true;
            }
            readEntries();
            if (!atEnd && marker > 0) {
                // Only the unfinished entry is kept for the next piece.
                const qsizetype rest = buffer.size() - qsizetype(marker);
                std::memmove(buffer.data(), buffer.constData() + marker, size_t(rest));
                buffer.truncate(rest);
                scanFrom -= marker;
                marker = 0;
            }
        }
    }

    if (!series->isEmpty())
        closeSeries();
    movies->finishAppending();
    series->finishAppending();
    out.movies = ContentList(movies);
    out.series = ContentList(series);
    channels->finishAppending();

    const QString favorites = QStringLiteral("favorites");
    if (!out.movieCategories.isEmpty()) {
        out.movieCategories.insert(
            0, category(QStringLiteral("continue-watching"), titles.continueWatchingMovies));
        out.movieCategories.insert(1, category(favorites, titles.favorites));
    }
    if (!out.seriesCategories.isEmpty()) {
        out.seriesCategories.insert(0, category(QStringLiteral("recent"), titles.recentSeries));
        out.seriesCategories.insert(1, category(favorites, titles.favorites));
    }
    if (!out.channelCategories.isEmpty()) {
        out.channelCategories.insert(0, category(QStringLiteral("recent"), titles.recentLive));
        out.channelCategories.insert(1, category(favorites, titles.favorites));
    }
    return out;
}
