#pragma once

#include "guide_grid.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqml.h>

// The programmes of one channel row of the guide over the hours in view. When the hours or the guide move,
// the list changes by what differs (programmes leave at one end and arrive at the other), so the cells that
// stay are kept as they are.
class GuideRowModel : public QAbstractListModel, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(GuideGrid *grid READ grid WRITE setGrid NOTIFY gridChanged)
    Q_PROPERTY(int row READ row WRITE setRow NOTIFY rowChanged)
    Q_PROPERTY(qint64 from READ from WRITE setFrom NOTIFY windowChanged)
    Q_PROPERTY(qint64 to READ to WRITE setTo NOTIFY windowChanged)

public:
    enum Role { TitleRole = Qt::UserRole + 1, StartRole, StopRole, WhenRole, PlayableRole };

    explicit GuideRowModel(QObject *parent = nullptr);

    GuideGrid *grid() const { return m_grid; }
    void setGrid(GuideGrid *grid);
    int row() const { return m_row; }
    void setRow(int row);
    qint64 from() const { return m_from; }
    void setFrom(qint64 from);
    qint64 to() const { return m_to; }
    void setTo(qint64 to);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void classBegin() override {}
    void componentComplete() override;

signals:
    void gridChanged();
    void rowChanged();
    void windowChanged();

private:
    // Reads the row's programmes again and applies the difference.
    void refresh();
    void replaceInPlace(const QList<GuideCell> &fresh);

    QPointer<GuideGrid> m_grid;
    QMetaObject::Connection m_watch;
    int m_row = -1;
    qint64 m_from = 0;
    qint64 m_to = 0;
    bool m_complete = false;
    QList<GuideCell> m_cells;
};
