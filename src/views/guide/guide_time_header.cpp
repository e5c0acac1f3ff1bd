/*
 * Draws a whole day's half-hour time labels into one opaque image and shows it as a single
 * scene-graph texture. Changes to the day, scale, font or colours mark the image dirty and request
 * a polish. `updatePolish` then paints the image again, and `updatePaintNode` uploads it once and
 * shows the part selected by `scrollX`. Scrolling never repaints; it only moves which part is
 * shown.
 */
#include "guide_time_header.h"

#include "guide_picture.h"

#include <QDateTime>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>

#include <cmath>

namespace {
// There is one label every 1800 seconds.
constexpr int kLabels = 48; // half hours of a day
}

GuideTimeHeader::GuideTimeHeader(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

void GuideTimeHeader::setDayStart(qint64 dayStart)
{
    if (m_dayStart == dayStart)
        return;
    m_dayStart = dayStart;
    emit lookChanged();
    invalidate();
}

void GuideTimeHeader::setMinuteWidth(qreal width)
{
    if (qFuzzyCompare(m_minuteWidth, width) || width <= 0)
        return;
    m_minuteWidth = width;
    emit lookChanged();
    invalidate();
}

void GuideTimeHeader::setScrollX(qreal scrollX)
{
    if (qFuzzyCompare(m_scrollX, scrollX))
        return;
    m_scrollX = scrollX;
    emit scrollXChanged();
    // The image already covers the whole day, so scrolling only needs a new paint node position.
    update();
}

void GuideTimeHeader::setFont(const QFont &font)
{
    if (m_font == font)
        return;
    m_font = font;
    emit lookChanged();
    invalidate();
}

void GuideTimeHeader::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    emit lookChanged();
    invalidate();
}

void GuideTimeHeader::setBackground(const QColor &color)
{
    if (m_background == color)
        return;
    m_background = color;
    emit lookChanged();
    invalidate();
}

QStringList GuideTimeHeader::labels() const
{
    QStringList out;
    // The times are formatted in local time; index 3, for example, is 5400 seconds after
    // `m_dayStart`.
    for (int index = 0; index < kLabels; ++index)
        out.append(QDateTime::fromSecsSinceEpoch(m_dayStart + index * 1800).toString(QStringLiteral("hh:mm")));
    return out;
}

void GuideTimeHeader::invalidate()
{
    m_dirty = true;
    polish();
}

void GuideTimeHeader::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // The image height follows the item's height, but its width depends only on `minuteWidth`, so
    // a width change needs no repaint.
    if (newGeometry.height() != oldGeometry.height())
        invalidate();
    else if (newGeometry.width() != oldGeometry.width())
        update();
}

void GuideTimeHeader::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    // The image's pixel size depends on the window's device pixel ratio.
    if (change == ItemSceneChange || change == ItemDevicePixelRatioHasChanged)
        invalidate();
}

void GuideTimeHeader::updatePolish()
{
    if (!m_dirty)
        return;
    m_dirty = false;
    m_pictureChanged = true;
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // For example, a minuteWidth of 4 gives 5760 px; at ratio 2 the image is 11520 px wide.
    const qreal width = 24 * 60 * m_minuteWidth;
    if (height() <= 0) {
        m_picture = QImage();
        return;
    }
    // Opaque over the screen's own colour: the renderer blends nothing.
    m_picture = QImage(QSize(int(std::ceil(width * ratio)), int(std::ceil(height() * ratio))), QImage::Format_RGB32);
    m_picture.setDevicePixelRatio(ratio);
    m_picture.fill(m_background);
    QPainter painter(&m_picture);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(m_font);
    painter.setPen(m_color);
    const QStringList texts = labels();
    // At a minuteWidth of 4 each label gets a 120 px slot and is left-aligned in it.
    const qreal step = 30 * m_minuteWidth;
    for (int index = 0; index < texts.size(); ++index)
        painter.drawText(QRectF(index * step, 0, step, height()), Qt::AlignLeft | Qt::AlignVCenter, texts[index]);
    // Schedules `updatePaintNode` so the new image is uploaded.
    update();
}

QSGNode *GuideTimeHeader::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    QQuickWindow *view = window();
    auto *node = static_cast<QSGImageNode *>(old);
    // No node is made while there is no image or no window.
    if (!node && (m_picture.isNull() || !view))
        return nullptr;
    if (!node) {
        node = view->createImageNode();
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Nearest);
        // A fresh node has no texture, so the current image must be uploaded even if it has not
        // changed.
        m_pictureChanged = true;
    }
    if (m_pictureChanged && !m_picture.isNull())
        node->setTexture(view->createTextureFromImage(m_picture));
    m_pictureChanged = false;
    // The day's start lies at x = -scrollX.
    guide_picture::showPart(node, m_picture, -m_scrollX, 0, width(), height());
    return node;
}
