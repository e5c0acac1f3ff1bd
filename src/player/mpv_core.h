#pragma once

#include <QMutex>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <memory>

struct mpv_handle;

// One libmpv instance, shared by the player and the video renderer: the renderer may outlive the player
// (Quick Test tears down the item first) or the other way round (the program), so whichever lets go last
// frees the handle. The render context must be gone before that.
class MpvCore {
public:
    // Creates and initialises the instance with `options` (name, value) applied before initialisation.
    // Null when libmpv refuses (for example a wrong locale); `error` says why.
    static std::shared_ptr<MpvCore> create(const QList<std::pair<QByteArray, QByteArray>> &options,
                                           QString *error);
    ~MpvCore();
    MpvCore(const MpvCore &) = delete;
    MpvCore &operator=(const MpvCore &) = delete;

    mpv_handle *handle() const { return m_handle; }

    // The renderer says when it has a render context; the owner (the player) hears about it on its own
    // thread through a queued call of `renderReadyChanged()`.
    void setOwner(QObject *owner);
    void setRenderReady(bool ready);
    bool renderReady() const { return m_renderReady.load(); }

private:
    explicit MpvCore(mpv_handle *handle) : m_handle(handle) {}

    mpv_handle *m_handle;
    std::atomic<bool> m_renderReady{false};
    QMutex m_ownerLock;
    QObject *m_owner = nullptr;
};
