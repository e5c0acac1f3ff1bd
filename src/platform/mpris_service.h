#pragma once

#include <QObject>
#include <QString>

#include <functional>

// Media keys and the desktop's media panel: org.mpris.MediaPlayer2.mirelo on the session bus for as long
// as this object lives. Without a session bus the program simply runs without it.
class MprisService : public QObject {
    Q_OBJECT

public:
    static constexpr const char *kServiceName = "org.mpris.MediaPlayer2.mirelo";

    // `raise` brings the window to the front.
    explicit MprisService(std::function<void()> raise, QObject *parent = nullptr);
    ~MprisService() override;

    bool registered() const { return m_registered; }
    QString serviceName() const { return m_serviceName; }

private:
    bool m_registered = false;
    QString m_serviceName;
};
