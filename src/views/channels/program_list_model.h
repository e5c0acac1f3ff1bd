#pragma once

#include "models/program_model.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqml.h>

// The rows of a channel's guide: the decoded title, the time span in the user's time format, the local day
// for the day headings, and whether the row is the programme on air now.
class ProgramListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("given by a controller")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // The row of the programme on air, -1 without one.
    Q_PROPERTY(int currentRow READ currentRow NOTIFY countChanged)

public:
    enum Role {
        ProgramIdRole = Qt::UserRole + 1,
        TitleRole,
        TimeRole,
        DayRole,
        HighlightedRole,
        ArchiveRole
    };
    Q_ENUM(Role)

    explicit ProgramListModel(QObject *parent = nullptr) : QAbstractListModel(parent) {}

    // `current` may be null. `timeFormat` as the util service gives it.
    void setPrograms(QList<ProgramPtr> programs, const ProgramPtr &current, const QString &timeFormat);
    void clear() { setPrograms({}, nullptr, {}); }

    int count() const { return int(m_programs.size()); }
    int currentRow() const { return m_currentRow; }
    ProgramPtr at(int row) const { return m_programs.value(row); }

    // A Base64 title of UTF-8 text decoded; anything else as it came.
    static QString displayTitle(const QString &title);
    // "start  -  stop   " in `timeFormat`, local time.
    static QString timeText(const ProgramModel &program, const QString &timeFormat);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QList<ProgramPtr> m_programs;
    QString m_currentId;
    QString m_timeFormat;
    int m_currentRow = -1;
};
