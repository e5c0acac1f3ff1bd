/*
 * Lists the episodes of the episodes bloc's selected season that match its search text, kept as
 * shared records in m_rows. refresh stores the season number and search text it used, then resets
 * the rows. Replaced lists always trigger refresh, while other state changes trigger it only when
 * the season or search text differs from the stored pair. Record changes re-announce just the
 * watched and progress roles of the rows whose ids are shown.
 */
#include "contents/episod_list_model.h"

#include "blocs/content/content_filter.h"

EpisodListModel::EpisodListModel(QObject *parent) : RecordListModel(parent) {}

void EpisodListModel::setEpisodsBloc(EpisodsBloc *bloc)
{
    if (m_bloc == bloc)
        return;
    // Signals from a replaced bloc must not reach this model any more.
    if (m_bloc)
        disconnect(m_bloc, nullptr, this, nullptr);
    m_bloc = bloc;
    if (bloc) {
        connect(bloc, &EpisodsBloc::listsReplaced, this, &EpisodListModel::refresh);
        connect(bloc, &EpisodsBloc::stateChanged, this, &EpisodListModel::onStateChanged);
        connect(bloc, &EpisodsBloc::recordsChanged, this, &EpisodListModel::onRecordsChanged);
    }
    // Runs for a null bloc too, which empties the rows.
    refresh();
    emit episodsBlocChanged();
}

QList<EpisodPtr> EpisodListModel::seasonEpisods(const QList<EpisodPtr> &episods, const QString &seasonNumber,
                                                const QString &searchText)
{
    // The search text is lowered once, outside the loop, and matchesSearch receives the lowered
    // text.
    const QString lowerSearch = searchText.toLower();
    QList<EpisodPtr> out;
    for (const EpisodPtr &episod : episods)
        if (episod->season == seasonNumber && content_filter::matchesSearch(episod->title, lowerSearch))
            out.append(episod);
    return out;
}

QVariant EpisodListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // The row is known to be in range from checkIndex, so the record is dereferenced directly.
    const EpisodModel &episod = *m_rows[index.row()];
    switch (role) {
    case EpisodIdRole:
        return episod.id;
    case Qt::DisplayRole:
    case TitleRole:
        return episod.title;
    case IconRole:
        return episod.icon;
    case WatchedRole:
        return episod.watched;
    case ProgressRole:
        return episod.progress;
    default:
        return {};
    }
}

QHash<int, QByteArray> EpisodListModel::roleNames() const
{
    return {{EpisodIdRole, "episodId"},
            {TitleRole, "title"},
            {IconRole, "icon"},
            {WatchedRole, "watched"},
            {ProgressRole, "progress"}};
}

QString EpisodListModel::selectedSeasonNumber() const
{
    if (!m_bloc)
        return {};
    const EpisodsState &state = m_bloc->state();
    const int at = state.selectedSeasonIndex;
    // A selected index outside the seasons gives an empty number, and refresh then shows no rows.
    return at >= 0 && at < state.seasons.size() ? state.seasons[at]->number : QString();
}

void EpisodListModel::refresh()
{
    m_seasonNumber = selectedSeasonNumber();
    m_searchText = m_bloc ? m_bloc->state().searchTitle : QString();
    // With no season there are no rows, whatever the search text.
    resetRows(m_rows, m_bloc && !m_seasonNumber.isEmpty()
                          ? seasonEpisods(m_bloc->state().episods, m_seasonNumber, m_searchText)
                          : QList<EpisodPtr>());
}

void EpisodListModel::onStateChanged()
{
    // Comparing the stored inputs avoids a reset on unrelated state changes, such as picking
    // another episode.
    if (m_bloc && (selectedSeasonNumber() != m_seasonNumber || m_bloc->state().searchTitle != m_searchText))
        refresh();
}

void EpisodListModel::onRecordsChanged(const QStringList &ids)
{
    for (const QString &id : ids) {
        const int row = indexOfId(id);
        // Only watched and progress are re-announced; a new title or icon reaches the rows only
        // through listsReplaced.
        if (row >= 0)
            emit dataChanged(index(row), index(row), {WatchedRole, ProgressRole});
    }
}
