#pragma once

#include "demo_options.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>

#include <mutex>

// The programme guide of the simulated channels: hourly programmes over yesterday, today and tomorrow in
// the provider's wall-clock time, Base64 titles, and recordings for part of the past programmes of every
// other channel.
namespace demo_guide {

// `get_simple_data_table`: every programme; an unknown channel gets an empty list.
QByteArray table(qint64 streamId, const DemoOptions &options, const QDateTime &serverNow);
// `get_short_epg`: the programme on air and the ones after it, `limit` entries (2 when not above 0).
QByteArray shortEpg(qint64 streamId, const DemoOptions &options, const QDateTime &serverNow, int limit);
// Whether programme `hour` (0 = yesterday's first) of a channel has a recording, given that it has ended.
bool hasArchive(qint64 streamId, int hour);

} // namespace demo_guide

// Test switches: make one channel's guide answer late, or fail.
class GuideSwitches {
public:
    struct Switch {
        int delayMs = 0;
        bool fail = false;
    };
    void set(qint64 streamId, Switch s);
    void clear();
    Switch of(qint64 streamId) const;

private:
    mutable std::mutex m_mutex;
    QHash<qint64, Switch> m_switches;
};
