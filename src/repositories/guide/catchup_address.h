#pragma once

#include <QString>
#include <QTimeZone>

#include <optional>

// A channel's catch-up settings as an M3U entry gives them.
struct CatchupChannel {
    QString streamAddress; // the live address
    QString mode;   // catchup: default, append, shift, flussonic (or fs), xc; empty with `timeshift` is shift
    QString source; // catchup-source: a template (default) or a query to append (append)
    QString days;   // catchup-days, or the older `timeshift` attribute
    double shiftHours = 0; // tvg-shift and the playlist's shift together
};

// The programme to play back, with its times as the saved guide has them (shift included), and the clock.
struct CatchupMoment {
    qint64 start = 0; // seconds since the epoch
    qint64 stop = 0;
    qint64 now = 0;
    QTimeZone zone = QTimeZone::systemTimeZone(); // of the calendar placeholders ({Y}, {H}, ...)
};

// The catch-up address of a programme, or nothing when the channel has no archive, the mode cannot be built
// from its addresses, or the programme is not in the archive (not started yet, or older than catchup-days,
// 3 days when the entry gives none).
//
// Unix-time placeholders are UTC: {utc} and ${start} the start, {utcend} and ${end} the end, {lutc}, ${now}
// and ${timestamp} the present; {duration} (and ${duration}) the length in seconds, {duration:N} in units of
// N seconds; {offset} (and ${offset}) the seconds since the start, {offset:N} in units of N. {Y} {m} {d} {H}
// {M} {S} are the start in `zone`, and a format after a colon ({utc:Ymd-HM}) writes those letters in `zone`
// too. The saved guide's times carry the channel's shift, while a provider keeps its archive on the clock of
// its own guide: the shift is taken off again before the placeholders are filled.
std::optional<QString> catchupAddress(const CatchupChannel &channel, const CatchupMoment &moment);
