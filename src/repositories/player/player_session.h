#pragma once

#include "models/content_model.h"
#include "models/episod_model.h"
#include "models/provider_account.h"

#include <QList>
#include <QString>

#include <optional>

// One movie or series episode in the full-window player: which item plays, from what address, whether the
// resume question is due, what to save on leaving and which item is the previous or next one. The screen
// wires it to the player and the state holders; the rules live here so they can be checked without a window.
class PlayerSession {
public:
    // `account` is the one the catalogue was loaded with: the addresses of its records are built from it.
    explicit PlayerSession(ProviderAccount account = {}) : m_account(std::move(account)) {}
    void setAccount(ProviderAccount account) { m_account = std::move(account); }

    // Opens the movie or episode `id` of `items`. False (and nothing changes) when it is not among them.
    bool openMovie(const ContentList &movies, const QString &id);
    bool openEpisod(const QList<EpisodPtr> &episods, const QString &id);

    bool isOpen() const { return m_movie || m_episod; }
    bool isEpisod() const { return bool(m_episod); }
    const ContentRef &movie() const { return m_movie; }
    const EpisodPtr &episod() const { return m_episod; }
    QString itemId() const;
    QString title() const;
    // The picture of what plays: the episode's own, else the movie's cover (an http address).
    QString cover() const;
    // The saved fraction of the current item, taken from the record when it became current.
    double progress() const { return m_progress; }
    QString playUrl() const { return m_playUrl; }
    bool resumeAsked() const { return m_resumeAsked; }

    // The second to offer resuming from, once the position (seconds) has passed the first second; marks the
    // question asked. None when it is not due: already asked, nothing saved, too early, or the item that
    // opened the screen had no saved position (only such a screen ever asks, even after stepping).
    std::optional<qint64> takeResumeSecond(double position, double duration);

    // The fraction to save when leaving at `position` of `duration`, or none (see continueFraction).
    std::optional<double> fractionToSave(double position, double duration) const
    {
        return continueFraction(position, duration);
    }
    // The key under which the position is kept: the movie id, or "<series id>:<episode id>".
    QString continueKey() const;
    // The key reported as watched: the movie id, or "<series id>-<episode id>".
    QString watchedKey() const;

    // Steps to the previous or next movie of the current one's category, in the order of `movies`. False at
    // either end (no wrap-around) or when the current movie is no longer listed.
    bool stepMovie(const ContentList &movies, bool next);
    // Steps within `season` (the selected season's episodes): to `chosen` when it is 0 or more, else to the
    // previous or next episode. The index of the new episode in `season`, or -1 when nothing changes.
    int stepEpisod(const QList<EpisodPtr> &season, bool next, int chosen = -1);

    // "04:07", "01:05:09": hours only when there are any.
    static QString resumeTimeText(qint64 seconds);
    // (whole seconds of position) / (whole seconds of duration) when it lies strictly between 0.05 and 0.99;
    // none outside that range or when the media reports no length.
    static std::optional<double> continueFraction(double position, double duration);
    // The episodes of `season` (a season number) in the order of `episods`.
    static QList<EpisodPtr> seasonEpisods(const QList<EpisodPtr> &episods, const QString &season);

private:
    void setMovie(ContentRef movie);
    void setEpisod(EpisodPtr episod);

    ProviderAccount m_account;
    ContentRef m_movie;
    EpisodPtr m_episod;
    double m_progress = 0;
    QString m_playUrl;
    bool m_resumeAsked = false;
    bool m_offersResume = false;
};
