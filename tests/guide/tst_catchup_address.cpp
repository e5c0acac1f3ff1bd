/*
 * Table-driven checks of catchupAddress. Each row gives a channel's catchup mode, live stream,
 * source template, days and hour shift, how many seconds after the programme start the viewer
 * asks, and the expected address. An empty expected string means no address. Every row uses the
 * same one-hour programme, and calendar placeholders are read in a UTC+1 zone.
 */
#include "repositories/guide/catchup_address.h"

#include <QTest>

namespace {
// 2024-03-07 20:00 UTC, an hour long, watched two hours after it began; calendar placeholders at UTC+1.
constexpr qint64 kStart = 1709841600;
// Also the programme length, so the end is kStart + 3600 and {duration} is 3600.
constexpr qint64 kHour = 3600;
} // namespace

class TestCatchupAddress : public QObject {
    Q_OBJECT

private slots:
    void addresses_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("stream");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("days");
        QTest::addColumn<double>("shift");
        QTest::addColumn<qint64>("nowAfterStart");
        QTest::addColumn<QString>("expected"); // empty: no address

        const auto row = [](const char *tag, const QString &mode, const QString &stream,
                            const QString &source, const QString &days, double shift, qint64 nowAfterStart,
                            const QString &expected) {
            QTest::newRow(tag) << mode << stream << source << days << shift << nowAfterStart << expected;
        };
        const QString live = QStringLiteral("http://s/live/1.ts");
        // Asking 7200 s after the start gives {lutc}, {now} and {timestamp} of 1709841600 + 7200 =
        // 1709848800, and an {offset} of 7200.
        const qint64 later = 2 * kHour;
        row("default, Unix times", "default", live, "http://s/a/{utc}-{utcend}-{duration}-{lutc}.ts", "3",
            0.0, later, "http://s/a/1709841600-1709845200-3600-1709848800.ts");
        row("default, dollar forms", "default", live,
            "http://s/a?s=${start}&e=${end}&t=${timestamp}&d=${duration}&n=${now}&o=${offset}", "3", 0.0,
            later, "http://s/a?s=1709841600&e=1709845200&t=1709848800&d=3600&n=1709848800&o=7200");
        // 20:00 UTC read in the UTC+1 zone gives 21:00.
        row("default, calendar in the zone", "default", live, "http://s/a?cutv={Y}-{m}-{d}T{H}:{M}:{S}", "3",
            0.0, later, "http://s/a?cutv=2024-03-07T21:00:00");
        row("default, formats", "default", live, "http://s/a?start={utc:Ymd-HM}&end=${end:YmdHMS}", "3", 0.0,
            later, "http://s/a?start=20240307-2100&end=20240307220000");
        // A number after the colon divides: {duration:60} is 3600 / 60 = 60, {offset:60} is 7200 /
        // 60 = 120, and a bare {offset} stays in seconds.
        row("default, units", "default", live, "http://s/a?d={duration:60}&o={offset:60}&o1={offset}", "3",
            0.0, later, "http://s/a?d=60&o=120&o1=7200");
        row("default, unknown placeholder kept", "default", live, "http://s/{catchup-id}/{utc}", "3", 0.0,
            later, "http://s/{catchup-id}/1709841600");
        row("default without a source", "default", live, "", "3", 0.0, later, "");
        row("append to a query", "append", "http://s/live/1.m3u8?tok=a", "&cutv={Y}-{m}-{d}T{H}:{M}:{S}", "3",
            0.0, later, "http://s/live/1.m3u8?tok=a&cutv=2024-03-07T21:00:00");
        // With no query in the stream, the source's leading & becomes ?.
        row("append starts a query", "append", live, "&utc={utc}", "3", 0.0, later,
            "http://s/live/1.ts?utc=1709841600");
        row("shift", "shift", live, "", "3", 0.0, later, "http://s/live/1.ts?utc=1709841600&lutc=1709848800");
        row("shift after a query", "shift", "http://s/live/1.ts?t=1", "", "3", 0.0, later,
            "http://s/live/1.ts?t=1&utc=1709841600&lutc=1709848800");
        row("timeshift attribute alone", "", live, "", "3", 0.0, later,
            "http://s/live/1.ts?utc=1709841600&lutc=1709848800");
        row("flussonic HLS", "flussonic", "http://s:8888/325/mono.m3u8?token=secret", "", "3", 0.0, later,
            "http://s:8888/325/mono-1709841600-3600.m3u8?token=secret");
        row("fs MPEG-TS", "fs", "http://s/ch/mpegts?token=x", "", "3", 0.0, later,
            "http://s/ch/timeshift_abs-1709841600.ts?token=x");
        // The stream's live/user/pass/id path becomes a timeshift path with the length in minutes
        // (60) and the start in the zone (21-00).
        row("fs on a provider API address", "fs", "http://s:8080/live/user/pass/1477.m3u8", "", "3", 0.0,
            later, "http://s:8080/timeshift/user/pass/60/2024-03-07:21-00/1477.m3u8");
        row("xc, TS", "xc", "http://s:8080/user/pass/1477", "", "3", 0.0, later,
            "http://s:8080/timeshift/user/pass/60/2024-03-07:21-00/1477.ts");
        // An address without the user/pass/id shape gives no address in xc mode.
        row("xc on another address", "xc", "http://s/channel/index.m3u8", "", "3", 0.0, later, "");
        // A 2.0-hour shift moves the start back 7200 s to 1709834400, and the zone hour from 21 to
        // 19.
        row("shift taken off the saved times", "default", live, "http://s/{utc}/{H}", "3", 2.0, later,
            "http://s/1709834400/19");
        // catchup-days of 1, asked two days after the start, is out of range.
        row("older than catchup-days", "default", live, "http://s/{utc}", "1", 0.0, 2 * 86400, "");
        // With empty days, 60 hours falls inside the three days and four days falls outside them.
        row("three days without catchup-days", "default", live, "http://s/{utc}", "", 0.0, 60 * kHour,
            "http://s/1709841600");
        row("past three days without catchup-days", "default", live, "http://s/{utc}", "", 0.0, 4 * 86400,
            "");
        // A negative offset means the programme has not begun.
        row("not started", "default", live, "http://s/{utc}", "3", 0.0, -kHour, "");
        row("no mode", "", live, "", "", 0.0, later, "");
        // An unknown mode gives no address even when a source template is set.
        row("unknown mode", "vod", live, "http://s/{utc}", "3", 0.0, later, "");
    }
    void addresses()
    {
        QFETCH(QString, mode);
        QFETCH(QString, stream);
        QFETCH(QString, source);
        QFETCH(QString, days);
        QFETCH(double, shift);
        QFETCH(qint64, nowAfterStart);
        QFETCH(QString, expected);
        const CatchupChannel channel{stream, mode, source, days, shift};
        // Start, stop and the viewing moment, with QTimeZone(3600) as a fixed UTC+1 offset.
        const CatchupMoment moment{kStart, kStart + kHour, kStart + nowAfterStart, QTimeZone(3600)};
        // A missing address becomes an empty string, so "no address" rows compare against "".
        QCOMPARE(catchupAddress(channel, moment).value_or(QString()), expected);
    }
};

QTEST_GUILESS_MAIN(TestCatchupAddress)
#include "tst_catchup_address.moc"
