#pragma once

#include "blocs/content/content_bloc.h"
#include "blocs/episods/episods_bloc.h"
#include "models/content_model.h"
#include "models/episod_model.h"
#include "player/mpv_player.h"
#include "repositories/player/player_session.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqml.h>

// Wires the movie and episode player to its session (which item, the resume question, what to save, the
// next item), the player and the state holders, and follows the season for the episode strip.
class PlayerScreenController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ContentBloc *contentBloc READ contentBloc WRITE setContentBloc NOTIFY blocsChanged)
    Q_PROPERTY(EpisodsBloc *episodsBloc READ episodsBloc WRITE setEpisodsBloc NOTIFY blocsChanged)
    Q_PROPERTY(MpvPlayer *player READ player WRITE setPlayer NOTIFY playerChanged)
    // "movie" or "episod", and the item's id; the record is looked up in the content or episodes state.
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY itemChanged)
    Q_PROPERTY(QString itemId READ itemId WRITE setItemId NOTIFY itemChanged)
    Q_PROPERTY(QString title READ title NOTIFY itemChanged)
    Q_PROPERTY(QString cover READ cover NOTIFY itemChanged)
    Q_PROPERTY(double progress READ progress NOTIFY itemChanged)
    Q_PROPERTY(QString playUrl READ playUrl NOTIFY itemChanged)
    Q_PROPERTY(bool resumeAsked READ resumeAsked NOTIFY itemChanged)
    Q_PROPERTY(double subtitleSize READ subtitleSize NOTIFY itemChanged)
    Q_PROPERTY(QVariantList episods READ episods NOTIFY episodsChanged)
    Q_PROPERTY(int selectedEpisodIndex READ selectedEpisodIndex NOTIFY episodsChanged)

public:
    explicit PlayerScreenController(QObject *parent = nullptr);

    ContentBloc *contentBloc() const { return m_contentBloc; }
    void setContentBloc(ContentBloc *bloc);
    EpisodsBloc *episodsBloc() const { return m_episodsBloc; }
    void setEpisodsBloc(EpisodsBloc *bloc);
    MpvPlayer *player() const { return m_player; }
    void setPlayer(MpvPlayer *player);
    QString kind() const;
    void setKind(const QString &kind);
    QString itemId() const;
    void setItemId(const QString &id);

    QString title() const { return m_session.title(); }
    QString cover() const { return m_session.cover(); }
    double progress() const { return m_session.progress(); }
    QString playUrl() const { return m_session.playUrl(); }
    bool resumeAsked() const { return m_session.resumeAsked(); }
    double subtitleSize() const { return m_subtitleSize; }
    QVariantList episods() const;
    int selectedEpisodIndex() const;

    // Opens the item (and reports it watched). False when the record is not in the state.
    Q_INVOKABLE bool start();
    // Saves the position when the session says it is worth keeping.
    Q_INVOKABLE void addToContinue();
    // The previous or next item of the category or season, or episode `episodIndex` of the season.
    Q_INVOKABLE void onSkip(bool next, int episodIndex = -1);

signals:
    void blocsChanged();
    void playerChanged();
    void itemChanged();
    void episodsChanged();
    // Ask whether to go on from `second` (written as `timeText`).
    void resumeRequested(int second, const QString &timeText);
    // The item played to its end; it is marked watched and its resume entry is gone. `nextTitle` names the
    // episode after it in its season, empty for a movie or a season's last episode.
    void finished(const QString &nextTitle);

private:
    void showResumeAlert(double position);
    void reportWatched();
    void onEnded();
    QList<EpisodPtr> seasonEpisods() const;
    void openCurrent();

    QPointer<ContentBloc> m_contentBloc;
    QPointer<EpisodsBloc> m_episodsBloc;
    QPointer<MpvPlayer> m_player;
    bool m_isEpisod = false;
    QString m_requestedId;
    PlayerSession m_session;
    bool m_started = false;
    double m_subtitleSize = 20;
};
