#pragma once

#include "models/content_model.h"
#include "models/episod_model.h"
#include "models/season_model.h"

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The seasons and episodes of a provider's series details.
namespace series_details {

// The user's marks on episodes: favourites and watched ("<series id>-<episode id>") and resume entries
// ("<series id>:<episode id>-...-<progress>").
struct Marks {
    QSet<QString> liked, seen;
    QStringList resume;
};

// False, with the reason in `error`, when the details cannot be read. `seasonWord` names a season the
// provider lists episodes for but does not describe.
bool read(const ContentModel &series, const QJsonObject &details, const Marks &marks,
          const QString &seasonWord, QList<SeasonPtr> &seasons, QList<EpisodPtr> &episods, QString &error);

} // namespace series_details
