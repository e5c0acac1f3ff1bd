#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM and SIGINT into a quit of the event loop, so that the program ends the way closing its
// window does: the stores close in order and their lock files go. A second signal of the same kind ends
// the process at once, for a program that does not get back to its event loop.
class QuitOnSignals : public QObject {
    Q_OBJECT

public:
    explicit QuitOnSignals(QObject *parent = nullptr);
    ~QuitOnSignals() override;

    // True once a signal has arrived (start-up checks this before it enters the event loop).
    bool received() const { return m_received; }

signals:
    void quitRequested();

private:
    void onReadable();

    QSocketNotifier *m_notifier = nullptr;
    bool m_received = false;
};
