#pragma once

#include <QSize>

#include <functional>
#include <memory>

class MpvCore;
struct mpv_render_context;

// Draws one libmpv instance into OpenGL framebuffers through libmpv's render API. Lives on the render
// thread: create it, draw and destroy it there, with the GL context current. Frees its render context
// before it lets go of the libmpv instance.
class MpvGlRenderer {
public:
    // `onUpdate` is called from libmpv's threads when there is something new to draw: it must only post.
    MpvGlRenderer(std::shared_ptr<MpvCore> core, std::function<void()> onUpdate);
    ~MpvGlRenderer();
    MpvGlRenderer(const MpvGlRenderer &) = delete;
    MpvGlRenderer &operator=(const MpvGlRenderer &) = delete;

    bool isValid() const { return m_context != nullptr; }
    const std::shared_ptr<MpvCore> &core() const { return m_core; }

    // Draws the current picture, fitted and centred on black, into framebuffer `fbo` of `size`.
    // True when a new video frame was drawn (not only a redraw of the last one).
    bool render(unsigned int fbo, QSize size);

private:
    std::shared_ptr<MpvCore> m_core;
    std::function<void()> m_onUpdate;
    mpv_render_context *m_context = nullptr;
};
