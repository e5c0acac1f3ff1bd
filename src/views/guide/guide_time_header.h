/*
 * Declares a QML item that draws the guide's time labels for one day, with the day's start, the
 * width of one minute, the font and two colours as properties. All the look properties share one
 * change signal, while the scroll offset has its own. Drawing follows the usual Qt Quick split:
 * updatePolish runs on the GUI thread before the next sync, and updatePaintNode runs during the
 * sync, which builds the scene graph node.
 */
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QQuickItem>
#include <QtQml/qqml.h>

// The guide's time header: the day's half hours drawn once as one picture, which scrolling moves. Made
// again only for another day or look.
class GuideTimeHeader : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qint64 dayStart READ dayStart WRITE setDayStart NOTIFY lookChanged)
    Q_PROPERTY(qreal minuteWidth READ minuteWidth WRITE setMinuteWidth NOTIFY lookChanged)
    Q_PROPERTY(qreal scrollX READ scrollX WRITE setScrollX NOTIFY scrollXChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY lookChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY lookChanged)
    Q_PROPERTY(QColor background READ background WRITE setBackground NOTIFY lookChanged)
    // The labels drawn, "hh:mm" from the day's midnight on, for whoever reads the header.
    Q_PROPERTY(QStringList labels READ labels NOTIFY lookChanged)

public:
    explicit GuideTimeHeader(QQuickItem *parent = nullptr);

    qint64 dayStart() const { return m_dayStart; }
    void setDayStart(qint64 dayStart);
    qreal minuteWidth() const { return m_minuteWidth; }
    void setMinuteWidth(qreal width);
    qreal scrollX() const { return m_scrollX; }
    void setScrollX(qreal scrollX);
    QFont font() const { return m_font; }
    void setFont(const QFont &font);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    QColor background() const { return m_background; }
    void setBackground(const QColor &color);
    QStringList labels() const;

signals:
    // Notified by the five look setters and by the labels, so any look change makes QML read the
    // label list again.
    void lookChanged();
    // Kept apart from lookChanged so that bindings on the labels do not run again on every scroll
    // step.
    void scrollXChanged();

protected:
    // Qt calls this on the GUI thread before the next frame's sync, once polish() has been asked
    // for.
    void updatePolish() override;
    // Qt calls this on the render thread while the GUI thread waits; old is the node this returned
    // last time, or null on the first call.
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void invalidate();

    qint64 m_dayStart = 0;
    qreal m_minuteWidth = 4;
    qreal m_scrollX = 0;
    QFont m_font;
    QColor m_color = Qt::white;
    QColor m_background = Qt::black;
    // Starts true because no picture exists until one has been drawn.
    bool m_dirty = true;
    QImage m_picture;
    bool m_pictureChanged = false;
};
