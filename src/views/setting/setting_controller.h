#pragma once

#include "blocs/content/content_bloc.h"
#include "blocs/parental/locked_categories.h"

#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqml.h>

// The settings screen's rules: which tiles ask for the PIN, the language list and its dialog height, and the
// clearings, which run on without the screen.
class SettingController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ContentBloc *contentBloc READ contentBloc WRITE setContentBloc NOTIFY inputsChanged)
    Q_PROPERTY(LockedCategories *lockedCategories READ lockedCategories WRITE setLockedCategories NOTIFY
                   inputsChanged)

public:
    // Tile positions, in the order they stand on the screen.
    enum Tile {
        ParentControl,
        HideLiveCategories,
        HideVodCategories,
        HideSeriesCategories,
        UserAccount,
        ChangeLanguage,
        ClearCache,
        ClearHistoryMovies,
        ClearHistorySeries,
        SubtitleSettings,
        TileCount
    };
    Q_ENUM(Tile)

    explicit SettingController(QObject *parent = nullptr);

    ContentBloc *contentBloc() const { return m_contentBloc; }
    void setContentBloc(ContentBloc *bloc);
    LockedCategories *lockedCategories() const { return m_locked; }
    void setLockedCategories(LockedCategories *locked);

    // The tiles that could undo the parental lock (hiding categories, clearing the stored PIN and hidden
    // categories) open their dialog only after the PIN.
    static bool tileAsksPin(int position);
    Q_INVOKABLE bool asksPin(int position) const { return tileAsksPin(position); }

    // 50 per language plus 50, at most 500.
    static int languageDialogHeightFor(int count);
    Q_INVOKABLE int languageDialogHeight(int count) const { return languageDialogHeightFor(count); }

    // The stored language list as {code, name} maps, in stored order; empty when nothing readable is stored.
    Q_INVOKABLE QVariantList languages() const;
    // The code of the language in use.
    Q_INVOKABLE QString languageCode() const;

    // `kind` "movie" or "series" empties that kind's watch history in every playlist store; "none" empties
    // every store. Runs on after the screen is gone; `cleared` follows when it is done.
    Q_INVOKABLE void clearData(const QString &kind);

signals:
    void inputsChanged();
    void cleared(const QString &kind);

private:
    QPointer<ContentBloc> m_contentBloc;
    QPointer<LockedCategories> m_locked;
};
