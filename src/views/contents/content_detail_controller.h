#pragma once

#include "blocs/content/content_bloc.h"
#include "blocs/episods/episods_bloc.h"

#include "repositories/content/provider_details.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqml.h>

// The details that the detail screen shows beside the item's own fields.
struct ContentDetails {
    QString plot;
    QString trailer;
    QString releaseDate;
    QString cast;
    QString duration;
    QString director;

    // Takes the fields `info` could read, in screen order: without an "info" map every field stays as it
    // was; after a value of the wrong type the fields read before it have their new values and the answer
    // counts as unreadable (false).
    bool apply(const DetailsInfo &info);
};

// Wires the detail screen of one movie or series: loads the details once, keeps the favourite mark, the
// trailer address, the season pages of a series and what Enter and the episode buttons play.
class ContentDetailController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ContentBloc *contentBloc READ contentBloc WRITE setContentBloc NOTIFY itemChanged)
    Q_PROPERTY(EpisodsBloc *episodsBloc READ episodsBloc WRITE setEpisodsBloc NOTIFY itemChanged)
    // "movie" or "series", and the item's id in the content state.
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY itemChanged)
    Q_PROPERTY(QString contentId READ contentId WRITE setContentId NOTIFY itemChanged)
    Q_PROPERTY(bool isSeries READ isSeries NOTIFY itemChanged)
    Q_PROPERTY(QString title READ title NOTIFY itemChanged)
    Q_PROPERTY(QString icon READ icon NOTIFY itemChanged)
    Q_PROPERTY(double rating READ rating NOTIFY itemChanged)
    Q_PROPERTY(bool liked READ liked NOTIFY likedChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY detailsChanged)
    Q_PROPERTY(QString trailer READ trailer NOTIFY detailsChanged)
    Q_PROPERTY(QString plot READ plot NOTIFY detailsChanged)
    Q_PROPERTY(QString releaseDate READ releaseDate NOTIFY detailsChanged)
    Q_PROPERTY(QString director READ director NOTIFY detailsChanged)
    Q_PROPERTY(QString duration READ duration NOTIFY detailsChanged)
    Q_PROPERTY(QString cast READ cast NOTIFY detailsChanged)
    // Series: the seasons of the episodes state and the selected one.
    Q_PROPERTY(QStringList seasonTitles READ seasonTitles NOTIFY episodsChanged)
    Q_PROPERTY(int selectedSeasonIndex READ selectedSeasonIndex NOTIFY episodsChanged)
    Q_PROPERTY(QString seasonTitle READ seasonTitle NOTIFY episodsChanged)
    Q_PROPERTY(QString seasonReleaseDate READ seasonReleaseDate NOTIFY episodsChanged)
    Q_PROPERTY(int selectedEpisodIndex READ selectedEpisodIndex NOTIFY episodsChanged)
    // Pages of four episodes of the selected season.
    Q_PROPERTY(int pageCount READ pageCount NOTIFY episodsChanged)
    Q_PROPERTY(int page READ page NOTIFY pageChanged)

public:
    explicit ContentDetailController(QObject *parent = nullptr);

    ContentBloc *contentBloc() const { return m_contentBloc; }
    void setContentBloc(ContentBloc *bloc);
    EpisodsBloc *episodsBloc() const { return m_episodsBloc; }
    void setEpisodsBloc(EpisodsBloc *bloc);
    QString kind() const { return m_isSeries ? QStringLiteral("series") : QStringLiteral("movie"); }
    void setKind(const QString &kind);
    QString contentId() const { return m_contentId; }
    void setContentId(const QString &id);

    bool isSeries() const { return m_isSeries; }
    QString title() const { return m_content ? m_content->title() : QString(); }
    QString icon() const { return m_content ? m_content->icon() : QString(); }
    double rating() const { return m_rating; }
    bool liked() const { return m_liked; }
    bool loading() const { return m_loading; }
    QString trailer() const { return m_details.trailer; }
    QString plot() const { return m_details.plot; }
    QString releaseDate() const { return m_details.releaseDate; }
    QString director() const { return m_details.director; }
    QString duration() const { return m_details.duration; }
    QString cast() const { return m_details.cast; }
    QStringList seasonTitles() const;
    int selectedSeasonIndex() const;
    QString seasonTitle() const;
    QString seasonReleaseDate() const;
    int selectedEpisodIndex() const;
    int pageCount() const;
    int page() const { return m_page; }

    // Asks for the details once; later calls do nothing.
    Q_INVOKABLE void load();
    // Flips the favourite mark and sends it to the content state.
    Q_INVOKABLE void onLike();
    // The watch page of the trailer: the configured base with the id percent-encoded.
    Q_INVOKABLE QString trailerUrl() const;
    // Opens the trailer's watch page in the default browser.
    Q_INVOKABLE void openTrailer() const;
    // Chooses season `index` and goes back to its first page.
    Q_INVOKABLE void selectSeason(int index);
    // One page on or back; false (and nothing changes) at either end.
    Q_INVOKABLE bool skipEpisods(bool forward);
    // "Harbour S02E07": the series title with the positions of the selected season and of the episode.
    Q_INVOKABLE QString episodLabel(int index) const;
    // Series: selects episode `index` of the selected season and gives its id ("" when there is none).
    Q_INVOKABLE QString playEpisod(int index);
    // The screen is left: the episodes state of a series is emptied and later answers are dropped.
    Q_INVOKABLE void leave();

signals:
    void itemChanged();
    void likedChanged();
    void detailsChanged();
    void episodsChanged();
    void pageChanged();
    // The details answer could not be read.
    void failed(const QString &message);

private:
    void lookUp();
    QList<EpisodPtr> shownEpisods() const;
    QCoro::Task<> loadDetails();

    QPointer<ContentBloc> m_contentBloc;
    QPointer<EpisodsBloc> m_episodsBloc;
    bool m_isSeries = false;
    QString m_contentId;
    ContentRef m_content;
    double m_rating = 0;
    bool m_liked = false;
    bool m_loading = true;
    bool m_started = false;
    bool m_left = false;
    ContentDetails m_details;
    int m_page = 0;
};
