#pragma once

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QSize>

#include <vector>

// An offscreen GL context with one colour framebuffer, which the player draws into (the path of the video
// item, without a window), and the pixels read back from it.
class GlTarget {
public:
    explicit GlTarget(QSize size) : m_size(size) {}

    bool create()
    {
        m_surface.create();
        if (!m_context.create() || !m_context.makeCurrent(&m_surface))
            return false;
        m_gl.initializeOpenGLFunctions();
        m_gl.glGenRenderbuffers(1, &m_colour);
        m_gl.glBindRenderbuffer(GL_RENDERBUFFER, m_colour);
        m_gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, m_size.width(), m_size.height());
        m_gl.glGenFramebuffers(1, &m_fbo);
        m_gl.glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
        m_gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colour);
        return m_gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }

    unsigned int fbo() const { return m_fbo; }
    QSize size() const { return m_size; }

    // RGBA bytes of the rectangle at (x, y), counted from the bottom left.
    const std::vector<unsigned char> &read(int x, int y, int width, int height)
    {
        m_pixels.resize(size_t(width) * size_t(height) * 4);
        m_gl.glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
        m_gl.glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, m_pixels.data());
        return m_pixels;
    }

private:
    QSize m_size;
    QOffscreenSurface m_surface;
    QOpenGLContext m_context;
    QOpenGLFunctions m_gl;
    GLuint m_fbo = 0;
    GLuint m_colour = 0;
    std::vector<unsigned char> m_pixels;
};
