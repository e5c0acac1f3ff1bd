#include "player/mpv_video_renderer.h"

#include "player/mpv_gl_renderer.h"
#include "player/mpv_video_item.h"
#include "player/video_item_relay.h"

#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QQuickOpenGLUtils>

MpvVideoRenderer::MpvVideoRenderer() = default;

// Runs on the render thread with the GL context current: the render context goes before the instance.
MpvVideoRenderer::~MpvVideoRenderer()
{
    m_gl.reset();
}

void MpvVideoRenderer::synchronize(QQuickFramebufferObject *item)
{
    auto *video = static_cast<MpvVideoItem *>(item);
    if (!m_relay)
        m_relay = video->relay();
    m_blank = video->blank();
    std::shared_ptr<MpvCore> core = video->core();
    if (core != m_core) {
        m_gl.reset();
        m_core = std::move(core);
    }
}

void MpvVideoRenderer::ensureContext()
{
    if (m_gl || !m_core)
        return;
    std::weak_ptr<VideoItemRelay> relay = m_relay;
    m_gl = std::make_unique<MpvGlRenderer>(m_core, [relay] {
        if (auto r = relay.lock())
            r->post("update");
    });
}

QOpenGLFramebufferObject *MpvVideoRenderer::createFramebufferObject(const QSize &size)
{
    ensureContext();
    return new QOpenGLFramebufferObject(size);
}

void MpvVideoRenderer::render()
{
    ensureContext();
    QOpenGLFramebufferObject *fbo = framebufferObject();
    if (!m_gl || !m_gl->isValid()) {
        QOpenGLFunctions *gl = QOpenGLContext::currentContext()->functions();
        gl->glClearColor(0, 0, 0, 1);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    const bool newFrame = m_gl->render(fbo->handle(), fbo->size());
    if (m_blank) {
        // libmpv is still drawn, so that it moves on to the new item's first frame; what it drew (the
        // previous item's last picture) is painted over.
        fbo->bind();
        QOpenGLFunctions *gl = QOpenGLContext::currentContext()->functions();
        gl->glClearColor(0, 0, 0, 1);
        gl->glClear(GL_COLOR_BUFFER_BIT);
    }
    QQuickOpenGLUtils::resetOpenGLState();
    if (newFrame && m_relay)
        m_relay->post("noteFrameDrawn");
}
