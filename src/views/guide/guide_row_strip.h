#pragma once

#include "guide_grid.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QVariantList>
#include <QtQml/qqml.h>

// One channel row's programmes over the hours in view, drawn as one picture: it is drawn again only when the
// row's programmes, its channel or the hours change, and scrolling the day only moves it. A software
// renderer pays for every text item and every small rectangle on every frame; one texture per row costs
// one quad. The strip spans the view; the day's x of an instant is its minutes times `minuteWidth`, shown
// from `scrollX` on.
class GuideRowStrip : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(GuideGrid *grid READ grid WRITE setGrid NOTIFY gridChanged)
    Q_PROPERTY(int row READ row WRITE setRow NOTIFY rowChanged)
    Q_PROPERTY(qint64 from READ from WRITE setFrom NOTIFY windowChanged)
    Q_PROPERTY(qint64 to READ to WRITE setTo NOTIFY windowChanged)
    Q_PROPERTY(qreal scrollX READ scrollX WRITE setScrollX NOTIFY scrollXChanged)
    Q_PROPERTY(qreal minuteWidth READ minuteWidth WRITE setMinuteWidth NOTIFY lookChanged)
    Q_PROPERTY(QFont titleFont READ titleFont WRITE setTitleFont NOTIFY lookChanged)
    Q_PROPERTY(QFont markFont READ markFont WRITE setMarkFont NOTIFY lookChanged)
    Q_PROPERTY(QColor markColor READ markColor WRITE setMarkColor NOTIFY lookChanged)
    // What the picture shows: its programmes, and how many of them carry the recording mark.
    Q_PROPERTY(int count READ count NOTIFY drawn)
    Q_PROPERTY(int marked READ marked NOTIFY drawn)

public:
    explicit GuideRowStrip(QQuickItem *parent = nullptr);

    GuideGrid *grid() const { return m_grid; }
    void setGrid(GuideGrid *grid);
    int row() const { return m_row; }
    void setRow(int row);
    qint64 from() const { return m_from; }
    void setFrom(qint64 from);
    qint64 to() const { return m_to; }
    void setTo(qint64 to);
    qreal scrollX() const { return m_scrollX; }
    void setScrollX(qreal scrollX);
    qreal minuteWidth() const { return m_minuteWidth; }
    void setMinuteWidth(qreal width);
    QFont titleFont() const { return m_titleFont; }
    void setTitleFont(const QFont &font);
    QFont markFont() const { return m_markFont; }
    void setMarkFont(const QFont &font);
    QColor markColor() const { return m_markColor; }
    void setMarkColor(const QColor &color);
    int count() const { return int(m_cells.size()); }
    int marked() const;

    // The starts of the programmes drawn, in order.
    Q_INVOKABLE QVariantList starts() const;
    // Where `instant` lies, in the strip's coordinates.
    Q_INVOKABLE qreal xOf(qint64 instant) const;

signals:
    void gridChanged();
    void rowChanged();
    void windowChanged();
    void scrollXChanged();
    void lookChanged();
    void drawn();

protected:
    void updatePolish() override;
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    // The programmes are read again and the picture drawn anew before the next frame.
    void invalidate();
    // Only the hours moved: the old picture may do for a few frames more.
    void hoursMoved();
    bool canWait() const;
    void moved();
    void paintPicture();
    void updateLabel();
    void paintCell(QPainter &painter, const GuideCell &cell, qreal x, qreal labelX, const QString &title) const;
    qreal cellWidth(const GuideCell &cell) const;
    qreal pixelRatio() const;

    QPointer<GuideGrid> m_grid;
    QMetaObject::Connection m_programmesWatch;
    QMetaObject::Connection m_dayWatch;
    int m_row = -1;
    qint64 m_from = 0;
    qint64 m_to = 0;
    qreal m_scrollX = 0;
    qreal m_minuteWidth = 4;
    QFont m_titleFont;
    QFont m_markFont;
    QColor m_markColor = Qt::white;

    bool m_dirty = true;   // the programmes are to be read and drawn again
    bool m_changed = true; // ... and what the old picture shows is wrong, not only short
    QList<GuideCell> m_cells;
    // The picture of [m_pictureFrom, ...) at the day of m_pictureDay; handed to the scene graph once.
    QImage m_picture;
    qint64 m_pictureFrom = 0;
    qint64 m_pictureDay = 0;
    bool m_pictureChanged = false;

    // A programme begun left of the view keeps its title readable: a label drawn over its part in view.
    QImage m_label;
    int m_labelCell = -1;
    QString m_labelText;
    qreal m_labelX = 0;     // in the strip's coordinates
    qreal m_labelWidth = 0; // shown width
    bool m_labelChanged = false;
};
