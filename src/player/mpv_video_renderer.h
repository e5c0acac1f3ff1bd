/*
 * The renderer copies the item's core, blank flag and relay in synchronize and makes its GL render
 * context lazily.
 */
#pragma once

#include <QQuickFramebufferObject>

#include <memory>

class MpvCore;
class MpvGlRenderer;
class VideoItemRelay;

// The render-thread half of the video item: owns the libmpv render context.
class MpvVideoRenderer : public QQuickFramebufferObject::Renderer {
public:
    MpvVideoRenderer();
    ~MpvVideoRenderer() override;

protected:
    void synchronize(QQuickFramebufferObject *item) override;
    QOpenGLFramebufferObject *createFramebufferObject(const QSize &size) override;
    void render() override;

private:
    void ensureContext();

    std::shared_ptr<VideoItemRelay> m_relay;
    std::shared_ptr<MpvCore> m_core;
    std::unique_ptr<MpvGlRenderer> m_gl;
    // While true, render paints black over what libmpv drew.
    bool m_blank = false;
};
