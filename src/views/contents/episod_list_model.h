#pragma once

#include "blocs/episods/episods_bloc.h"
#include "widgets/record_list_model.h"

#include <QPointer>
#include <QtQml/qqml.h>

// The episodes of the season selected in the episodes state, narrowed by its search text. Worked out again
// when the season, the search text or the lists change (a reset); a watch mark or a resume position tells
// its one row.
class EpisodListModel : public RecordListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(EpisodsBloc *episodsBloc READ episodsBloc WRITE setEpisodsBloc NOTIFY episodsBlocChanged)

public:
    enum Role { EpisodIdRole = Qt::UserRole + 1, TitleRole, IconRole, WatchedRole, ProgressRole };
    Q_ENUM(Role)

    explicit EpisodListModel(QObject *parent = nullptr);

    EpisodsBloc *episodsBloc() const { return m_bloc; }
    void setEpisodsBloc(EpisodsBloc *bloc);

    EpisodPtr recordAt(int row) const { return m_rows.value(row); }

    // The episodes of season `seasonNumber` whose lower-cased title contains the lower-cased search text.
    static QList<EpisodPtr> seasonEpisods(const QList<EpisodPtr> &episods, const QString &seasonNumber,
                                          const QString &searchText);

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void episodsBlocChanged();

private:
    qsizetype recordCount() const override { return m_rows.size(); }
    QString recordId(qsizetype row) const override { return m_rows[row]->id; }

    QString selectedSeasonNumber() const;
    void refresh();
    void onStateChanged();
    void onRecordsChanged(const QStringList &ids);

    QPointer<EpisodsBloc> m_bloc;
    QString m_seasonNumber; // the inputs the rows were worked out with
    QString m_searchText;
    QList<EpisodPtr> m_rows;
};
