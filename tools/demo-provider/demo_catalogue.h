#pragma once

#include "demo_options.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The simulated provider's catalogue, made from the options' seed and counts. Answers are shaped as real
// providers send them: numbers sometimes as numbers and sometimes as text, extra members, nulls.
class DemoCatalogue {
public:
    DemoCatalogue(const DemoOptions &options, QString baseUrl);

    QByteArray login(const QDateTime &serverNow) const;
    QByteArray categories(int kind) const; // 0 movies, 1 series, 2 live
    QByteArray movies() const;
    QByteArray series() const;
    QByteArray channels() const;
    QByteArray vodInfo(qint64 id) const;    // "" for an unknown id
    QByteArray seriesInfo(qint64 id) const; // "" for an unknown id
    QByteArray m3u(const QString &output) const;

    int categoryCount(int kind) const;

private:
    QString name(quint32 salt, int words) const;
    QString picture(const char *file, qint64 id) const;
    QString categoryOf(int kind, qint64 index) const;
    QString movieName(qint64 index) const;
    int seasonLength(qint64 seriesIndex, int season) const;
    static qint64 episodeId(qint64 seriesId, int season, int episode);

    DemoOptions m_o;
    QString m_base;
};
