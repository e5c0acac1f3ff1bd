#pragma once

#include "blocs/content/content_bloc.h"
#include "blocs/parental/locked_categories.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqml.h>

// The rules of the movie and series browser: which category the grid shows (the one picked for the kind,
// else the default entry), the highlighted card, the sort option, the PIN question and the guard against a
// second detail screen. One object serves both kinds and keeps each kind's selection while it lives, so the
// home screen holds it and hands it to the browser it shows.
class ContentScreenController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ContentBloc *contentBloc READ contentBloc WRITE setContentBloc NOTIFY contentBlocChanged)
    Q_PROPERTY(LockedCategories *lockedCategories READ lockedCategories WRITE setLockedCategories NOTIFY
                   lockedCategoriesChanged)
    // "movie" or "series": selects which kind's selection the properties below show.
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY kindChanged)
    // Position of the picked row in the visible category list; −1 while none was picked.
    Q_PROPERTY(int categoryIndex READ categoryIndex NOTIFY selectionChanged)
    // The category the grid shows: the picked one, else the default; "" when there is none.
    Q_PROPERTY(QString categoryId READ categoryId NOTIFY selectionChanged)
    Q_PROPERTY(bool categoryAdult READ categoryAdult NOTIFY selectionChanged)
    Q_PROPERTY(int highlightedIndex READ highlightedIndex WRITE setHighlightedIndex NOTIFY highlightChanged)
    Q_PROPERTY(int sortIndex READ sortIndex NOTIFY sortIndexChanged)
    Q_PROPERTY(QString sortLabel READ sortLabel NOTIFY sortIndexChanged)
    Q_PROPERTY(QStringList sortLabels READ sortLabels CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // True from a card's opening until its detail screen is closed.
    Q_PROPERTY(bool detailOpen READ detailOpen NOTIFY detailOpenChanged)

public:
    explicit ContentScreenController(QObject *parent = nullptr);

    ContentBloc *contentBloc() const { return m_contentBloc; }
    void setContentBloc(ContentBloc *bloc);
    LockedCategories *lockedCategories() const { return m_locked; }
    void setLockedCategories(LockedCategories *locked);
    QString kind() const;
    void setKind(const QString &kind);

    int categoryIndex() const { return current().categoryIndex; }
    QString categoryId() const { return m_effective.id; }
    bool categoryAdult() const { return m_effective.adult; }
    int highlightedIndex() const { return current().highlighted; }
    void setHighlightedIndex(int index);
    int sortIndex() const { return m_sortIndex; }
    QString sortLabel() const;
    QStringList sortLabels() const;
    bool loading() const;
    bool detailOpen() const { return m_detailOpen; }

    // A row of the visible category list was pressed (after its PIN): it becomes the kind's category and
    // the highlight goes.
    Q_INVOKABLE void selectCategory(int index, const QString &categoryId);
    // A sort option was chosen; the highlight of the current kind goes.
    Q_INVOKABLE void setSort(int index);
    // Whether opening an item asks for the PIN first, given the item's own marks.
    Q_INVOKABLE bool openingAsksPin(bool itemAdult, bool itemCategoryAdult) const;
    // Claims the right to open a detail screen: false while one opened from here is still up.
    Q_INVOKABLE bool beginOpening();
    // The detail screen opened from here was closed.
    Q_INVOKABLE void detailClosed();
    // Forgets both kinds' selections (a new catalogue).
    Q_INVOKABLE void resetSelections();

signals:
    void contentBlocChanged();
    void lockedCategoriesChanged();
    void kindChanged();
    void selectionChanged();
    void highlightChanged();
    void sortIndexChanged();
    void loadingChanged();
    void detailOpenChanged();

private:
    struct Selection {
        int categoryIndex = -1;
        QString categoryId; // "" while none was picked
        int highlighted = -1;
    };
    struct Effective {
        QString id;
        bool adult = false;
        bool operator==(const Effective &o) const { return id == o.id && adult == o.adult; }
    };

    Selection &current() { return m_isSeries ? m_series : m_movies; }
    const Selection &current() const { return m_isSeries ? m_series : m_movies; }
    QList<CategoryPtr> visibleCategories() const;
    // Works the shown category out again and tells when it changed.
    void update();
    void onListsReplaced();

    QPointer<ContentBloc> m_contentBloc;
    QPointer<LockedCategories> m_locked;
    bool m_isSeries = false;
    Selection m_movies;
    Selection m_series;
    Effective m_effective;
    int m_sortIndex = 0;
    bool m_detailOpen = false;
    bool m_wasLoading = false;
};
