/*
 * Binds a libmpv render context to the current OpenGL context and draws frames with it. The
 * constructor creates the context with procAddress for GL lookups, routes libmpv's update callback
 * to onUpdate and marks the core render-ready. The destructor clears that flag, then frees the
 * context while m_core still holds the handle, because members are destroyed only after the
 * destructor body.
 */
#include "player/mpv_gl_renderer.h"

#include "player/mpv_core.h"

#include <QLoggingCategory>
#include <QOpenGLContext>

#include <mpv/render_gl.h>

Q_DECLARE_LOGGING_CATEGORY(lcPlayer)

namespace {

void *procAddress(void *, const char *name)
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void *>(context->getProcAddress(name)) : nullptr;
}

} // namespace

MpvGlRenderer::MpvGlRenderer(std::shared_ptr<MpvCore> core, std::function<void()> onUpdate)
    : m_core(std::move(core)), m_onUpdate(std::move(onUpdate))
{
    // Without a core or a current GL context, m_context stays null: render returns false and the
    // destructor does nothing.
    if (!m_core || !QOpenGLContext::currentContext())
        return;
    mpv_opengl_init_params gl{procAddress, nullptr};
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_OPENGL)},
        {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    const int rc = mpv_render_context_create(&m_context, m_core->handle(), params);
    if (rc < 0) {
        qCWarning(lcPlayer) << "no render context:" << mpv_error_string(rc);
        m_context = nullptr;
        return;
    }
    mpv_render_context_set_update_callback(
        m_context, [](void *self) { static_cast<MpvGlRenderer *>(self)->m_onUpdate(); }, this);
    m_core->setRenderReady(true);
}

MpvGlRenderer::~MpvGlRenderer()
{
    if (!m_context)
        return;
    m_core->setRenderReady(false);
    // No update callback runs after this returns; the handle goes only afterwards.
    mpv_render_context_free(m_context);
}

bool MpvGlRenderer::render(unsigned int fbo, QSize size)
{
    if (!m_context)
        return false;
    // Only the frame bit counts: when just other update bits are set, the picture is still drawn
    // but render returns false.
    const bool newFrame = mpv_render_context_update(m_context) & MPV_RENDER_UPDATE_FRAME;
    mpv_opengl_fbo target{int(fbo), size.width(), size.height(), 0};
    // Qt's framebuffers are not flipped.
    int flip = 0;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_OPENGL_FBO, &target},
        {MPV_RENDER_PARAM_FLIP_Y, &flip},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    mpv_render_context_render(m_context, params);
    return newFrame;
}
