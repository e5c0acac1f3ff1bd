#include "player/mpv_options.h"

QList<std::pair<QByteArray, QByteArray>> mpvOptions(const PlayerOutput &output)
{
    QList<std::pair<QByteArray, QByteArray>> options{
        {"vo", output.video ? "libmpv" : "null"},
        // Stay alive between items instead of quitting at the end of one.
        {"idle", "yes"},
        {"keep-open", "no"},
        // No youtube-dl hook probing failed addresses, no hardware decoder probing.
        {"ytdl", "no"},
        {"hwdec", "no"},
        {"gpu-hwdec-interop", "no"},
        {"input-default-bindings", "no"},
        {"input-vo-keyboard", "no"},
        {"osc", "no"},
        // Subtitles keep their margins from the picture's edges, not the black bars around it.
        {"sub-use-margins", "no"},
        // The control bar offers 0 to 200 %.
        {"volume-max", "200"},
        // A live MPEG-TS stream over HTTP has no length, so FFmpeg treats it as "streamed" and gives up at
        // the first dropped connection. Reconnect those too, including failed connects, with waits of 0, 1
        // and 3 seconds: a drop of up to about 4 seconds is bridged, a stream that really ended is given up
        // after those three tries. An HTTP error such as 404 is not retried.
        {"stream-lavf-o", "reconnect_streamed=1,reconnect_on_network_error=1,reconnect_delay_max=4"},
        // A connection that stays silent counts as broken after 10 seconds instead of a minute; the
        // player's own stall watchdog usually acts before that.
        {"network-timeout", "10"},
    };
    // Without a sound server or sound card mpv's own list goes on to SDL, whose audio start-up is not safe
    // when two players start at once and has crashed the program. Those four cover the desktops we run on.
    // "null" last: when none of them opens, mpv would play the picture without sound but then end the file
    // with "audio output initialization failed" instead of its end, and a finished film showed "no signal".
    options.append(
        std::pair<QByteArray, QByteArray>("ao", output.audio ? "pipewire,pulse,alsa,jack,null" : "null"));
    return options;
}
