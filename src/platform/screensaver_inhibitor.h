#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <optional>

class MpvPlayer;

// Keeps the screensaver off (org.freedesktop.ScreenSaver on the session bus) while a full-window player
// plays: not paused, not showing the no-signal picture. The small preview never holds it. Released when
// playback stops and when this object goes (at the end of the program).
class ScreensaverInhibitor : public QObject {
    Q_OBJECT

public:
    explicit ScreensaverInhibitor(QObject *parent = nullptr);
    ~ScreensaverInhibitor() override;

    bool wanted() const { return m_wanted; }

private:
    void follow();
    void apply();
    void inhibit();
    void release(bool wait);

    QPointer<MpvPlayer> m_player;
    QTimer m_settle;
    bool m_wanted = false;
    bool m_requested = false;        // an Inhibit call is out or answered
    std::optional<quint32> m_cookie; // once the answer came
    quint64 m_generation = 0;        // an answer for an older request is released at once
};
