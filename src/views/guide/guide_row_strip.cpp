#include "guide_row_strip.h"

#include "guide_picture.h"
#include "channels/channel_list_model.h" // the grid keeps its channels in a guarded pointer

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>

#include <algorithm>
#include <cmath>

namespace {

const QColor kBackground(0x10, 0x14, 0x18);
constexpr qreal kMarkWidth = 20; // the mark and the gap after it
constexpr qreal kPadding = 6;
// A title that follows the view's edge stops this far before its programme's end.
constexpr qreal kTitleRoom = 46;

// The programmes lie over the screen's background: painted opaque, a label over one matches it exactly.
QColor cellColor(const QString &when)
{
    const qreal alpha = when == QLatin1String("now") ? 0.22 : when == QLatin1String("past") ? 0.07 : 0.12;
    const auto mix = [alpha](int channel) { return int(std::lround(channel * (1 - alpha) + 255 * alpha)); };
    return QColor(mix(kBackground.red()), mix(kBackground.green()), mix(kBackground.blue()));
}

} // namespace

GuideRowStrip::GuideRowStrip(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
    // clipRect() then tells the part of the strip the list shows.
    setFlag(ItemObservesViewport);
}

void GuideRowStrip::setGrid(GuideGrid *grid)
{
    if (m_grid == grid)
        return;
    disconnect(m_programmesWatch);
    disconnect(m_dayWatch);
    m_grid = grid;
    if (grid) {
        m_programmesWatch = connect(grid, &GuideGrid::programmesChanged, this, &GuideRowStrip::invalidate);
        m_dayWatch = connect(grid, &GuideGrid::dayChanged, this, &GuideRowStrip::invalidate);
    }
    emit gridChanged();
    invalidate();
}

void GuideRowStrip::setRow(int row)
{
    if (m_row == row)
        return;
    m_row = row;
    emit rowChanged();
    invalidate();
}

void GuideRowStrip::setFrom(qint64 from)
{
    if (m_from == from)
        return;
    m_from = from;
    emit windowChanged();
    hoursMoved();
}

void GuideRowStrip::setTo(qint64 to)
{
    if (m_to == to)
        return;
    m_to = to;
    emit windowChanged();
    hoursMoved();
}

void GuideRowStrip::setScrollX(qreal scrollX)
{
    if (qFuzzyCompare(m_scrollX, scrollX))
        return;
    m_scrollX = scrollX;
    emit scrollXChanged();
    moved();
}

void GuideRowStrip::setMinuteWidth(qreal width)
{
    if (qFuzzyCompare(m_minuteWidth, width) || width <= 0)
        return;
    m_minuteWidth = width;
    emit lookChanged();
    invalidate();
}

void GuideRowStrip::setTitleFont(const QFont &font)
{
    if (m_titleFont == font)
        return;
    m_titleFont = font;
    emit lookChanged();
    invalidate();
}

void GuideRowStrip::setMarkFont(const QFont &font)
{
    if (m_markFont == font)
        return;
    m_markFont = font;
    emit lookChanged();
    invalidate();
}

void GuideRowStrip::setMarkColor(const QColor &color)
{
    if (m_markColor == color)
        return;
    m_markColor = color;
    emit lookChanged();
    invalidate();
}

int GuideRowStrip::marked() const
{
    return int(std::count_if(m_cells.cbegin(), m_cells.cend(), [](const GuideCell &cell) { return cell.playable; }));
}

QVariantList GuideRowStrip::starts() const
{
    QVariantList out;
    for (const GuideCell &cell : m_cells)
        out.append(cell.start);
    return out;
}

qreal GuideRowStrip::xOf(qint64 instant) const
{
    const qint64 day = m_grid ? m_grid->dayStart() : 0;
    return qreal(instant - day) / 60 * m_minuteWidth - m_scrollX;
}

qreal GuideRowStrip::cellWidth(const GuideCell &cell) const
{
    return std::max<qreal>(2, qreal(cell.stop - cell.start) / 60 * m_minuteWidth - 2);
}

qreal GuideRowStrip::pixelRatio() const
{
    return window() ? window()->effectiveDevicePixelRatio() : 1.0;
}

void GuideRowStrip::invalidate()
{
    m_dirty = true;
    m_changed = true;
    polish();
}

void GuideRowStrip::hoursMoved()
{
    m_dirty = true;
    polish();
}

namespace {

// The time strips may spend per frame on pictures that can wait. Strips of one window are polished on one
// thread one after another; a pause longer than a frame's work starts the next frame's budget.
class SpareTime {
public:
    static SpareTime &instance()
    {
        static SpareTime time;
        return time;
    }
    void spent(qint64 nanoseconds) { roll(); m_spent += nanoseconds; }
    bool left() { roll(); return m_spent < kBudget; }

private:
    SpareTime() { m_clock.start(); }
    void roll()
    {
        const qint64 now = m_clock.nsecsElapsed();
        if (now - m_frameStart > kFrame) {
            m_frameStart = now;
            m_spent = 0;
        }
    }
    static constexpr qint64 kBudget = 4'000'000;
    static constexpr qint64 kFrame = 12'000'000;
    QElapsedTimer m_clock;
    qint64 m_frameStart = 0;
    qint64 m_spent = 0;
};

} // namespace

// A picture must be made now when the row shows another channel, day or programmes and is in view, or when
// the part of the day in view has left the picture. Otherwise it is made when a frame has time to spare:
// scrolling across the day moves the hours of every row in the same frame, while each picture still holds
// an hour either side of the view.
bool GuideRowStrip::canWait() const
{
    if (m_picture.isNull() && !m_cells.isEmpty())
        return false;
    const QRectF shown = clipRect();
    if (shown.isEmpty())
        return true;
    if (m_changed)
        return false;
    const qreal left = qreal(m_pictureFrom - m_pictureDay) / 60 * m_minuteWidth - m_scrollX;
    const qreal right = left + (m_picture.isNull() ? 0 : m_picture.width() / pixelRatio());
    return left <= shown.left() && right >= shown.right();
}

void GuideRowStrip::moved()
{
    polish();
    update();
}

void GuideRowStrip::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.height() != oldGeometry.height())
        invalidate();
    else if (newGeometry.width() != oldGeometry.width())
        moved();
}

void GuideRowStrip::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange || change == ItemDevicePixelRatioHasChanged)
        invalidate();
}

void GuideRowStrip::updatePolish()
{
    if (m_dirty && canWait() && !SpareTime::instance().left()) {
        // Asked again after this frame.
        QMetaObject::invokeMethod(this, &QQuickItem::polish, Qt::QueuedConnection);
    } else if (m_dirty) {
        QElapsedTimer painting;
        painting.start();
        m_dirty = false;
        m_changed = false;
        m_cells = m_grid && m_row >= 0 && m_to > m_from ? m_grid->cellsOf(m_row, m_from, m_to) : QList<GuideCell>{};
        paintPicture();
        m_labelCell = -1;
        m_labelText.clear();
        SpareTime::instance().spent(painting.nsecsElapsed());
        emit drawn();
    }
    updateLabel();
    update();
}

void GuideRowStrip::paintCell(QPainter &painter, const GuideCell &cell, qreal x, qreal labelX,
                              const QString &title) const
{
    const qreal top = 3, cellHeight = height() - 6;
    painter.setPen(Qt::NoPen);
    painter.setBrush(cellColor(cell.when));
    painter.drawRoundedRect(QRectF(x, top, cellWidth(cell), cellHeight), 4, 4);
    qreal textX = x + labelX;
    if (cell.playable) {
        painter.setFont(m_markFont);
        painter.setPen(m_markColor);
        painter.drawText(QRectF(textX, top, kMarkWidth, cellHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("history"));
        textX += kMarkWidth;
    }
    if (!title.isEmpty()) {
        painter.setFont(m_titleFont);
        painter.setPen(Qt::white);
        painter.drawText(QRectF(textX, top, std::max<qreal>(0, x + cellWidth(cell) - kPadding - textX), cellHeight),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
    }
}

void GuideRowStrip::paintPicture()
{
    const qreal width = qreal(m_to - m_from) / 60 * m_minuteWidth;
    m_pictureFrom = m_from;
    m_pictureDay = m_grid ? m_grid->dayStart() : 0;
    m_pictureChanged = true;
    if (width <= 0 || height() <= 6) {
        m_picture = QImage();
        return;
    }
    const qreal ratio = pixelRatio();
    m_picture = QImage(QSize(int(std::ceil(width * ratio)), int(std::ceil(height() * ratio))), QImage::Format_RGB32);
    m_picture.setDevicePixelRatio(ratio);
    m_picture.fill(kBackground);
    QPainter painter(&m_picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFontMetricsF metrics(m_titleFont);
    for (const GuideCell &cell : m_cells) {
        const qreal x = qreal(cell.start - m_from) / 60 * m_minuteWidth + 1;
        const qreal room = cellWidth(cell) - 2 * kPadding - (cell.playable ? kMarkWidth : 0);
        paintCell(painter, cell, x, kPadding,
                  room > 0 ? metrics.elidedText(cell.title, Qt::ElideRight, room) : QString());
    }
}

// The programme across the view's left edge: its title follows the edge until little of it is left.
void GuideRowStrip::updateLabel()
{
    if (m_picture.isNull()) {
        m_labelCell = -1;
        m_labelWidth = 0;
        return;
    }
    int found = -1;
    qreal cellX = 0;
    for (int i = 0; i < m_cells.size(); ++i) {
        cellX = xOf(m_cells[i].start) + 1;
        if (cellX < 0 && cellX + cellWidth(m_cells[i]) > 0) {
            found = i;
            break;
        }
    }
    const qreal labelX = found < 0 ? kPadding
                                   : std::max(kPadding, std::min(-cellX + kPadding, cellWidth(m_cells[found]) - kTitleRoom));
    if (labelX <= kPadding) {
        if (m_labelCell >= 0 || m_labelWidth > 0)
            m_labelChanged = true;
        m_labelCell = -1;
        m_labelWidth = 0;
        return;
    }
    const GuideCell &cell = m_cells[found];
    const qreal room = cellWidth(cell) - labelX - kPadding - (cell.playable ? kMarkWidth : 0);
    const QString title = room > 0 ? QFontMetricsF(m_titleFont).elidedText(cell.title, Qt::ElideRight, room) : QString();
    m_labelX = cellX + labelX - kPadding;
    m_labelWidth = cellWidth(cell) - labelX;
    if (found == m_labelCell && title == m_labelText && !m_label.isNull())
        return;
    // The label is drawn as its programme would be with the title at its left, then shown from its left.
    const qreal ratio = pixelRatio();
    m_label = QImage(QSize(int(std::ceil(cellWidth(cell) * ratio)), int(std::ceil(height() * ratio))),
                     QImage::Format_RGB32);
    m_label.setDevicePixelRatio(ratio);
    m_label.fill(cellColor(cell.when));
    QPainter painter(&m_label);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paintCell(painter, cell, kPadding - labelX, labelX, title);
    m_labelCell = found;
    m_labelText = title;
    m_labelChanged = true;
}

QSGNode *GuideRowStrip::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    QQuickWindow *view = window();
    if (!view)
        return old;
    QSGNode *root = old;
    if (!root) {
        root = new QSGNode;
        // Made again after the scene graph lost them.
        m_pictureChanged = m_pictureChanged || !m_picture.isNull();
        m_labelChanged = m_labelChanged || !m_label.isNull();
    }
    // A node is made only with its first texture: the renderer takes none without one.
    const auto imageNode = [&](int index, bool make) -> QSGImageNode * {
        if (root->childCount() > index)
            return static_cast<QSGImageNode *>(root->childAtIndex(index));
        if (!make || root->childCount() < index)
            return nullptr;
        QSGImageNode *node = view->createImageNode();
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Nearest);
        root->appendChildNode(node);
        return node;
    };
    const bool newPicture = m_pictureChanged && !m_picture.isNull();
    QSGImageNode *picture = imageNode(0, newPicture);
    if (newPicture)
        picture->setTexture(view->createTextureFromImage(m_picture));
    m_pictureChanged = false;
    if (picture) {
        const qreal left = qreal(m_pictureFrom - m_pictureDay) / 60 * m_minuteWidth - m_scrollX;
        guide_picture::showPart(picture, m_picture, left, 0, width(), height());
    }

    const bool newLabel = m_labelChanged && !m_label.isNull();
    QSGImageNode *label = imageNode(1, newLabel);
    if (newLabel && label)
        label->setTexture(view->createTextureFromImage(m_label));
    m_labelChanged = newLabel && !label;
    if (label)
        guide_picture::showPart(label, m_labelCell >= 0 ? m_label : QImage(), m_labelX, 0,
                                std::min(width(), m_labelX + m_labelWidth), height());
    return root;
}
