#pragma once

#include "blocs/content/content_bloc.h"
#include "blocs/content/content_filter.h"
#include "blocs/parental/locked_categories.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqml.h>

// The cover grid of the movie or series browser: the items of one category, narrowed by the content state's
// search text and sorted. The list is worked out again only when an input changes (category, search text,
// sort, hidden ids, a replaced list), which resets the rows. A like, a watch mark or a resume position tells
// the one row it changed; in "favorites", "recent" and "continue-watching" it inserts or removes that row.
class ContentListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ContentBloc *contentBloc READ contentBloc WRITE setContentBloc NOTIFY contentBlocChanged)
    Q_PROPERTY(LockedCategories *lockedCategories READ lockedCategories WRITE setLockedCategories NOTIFY
                   lockedCategoriesChanged)
    // "movie" or "series".
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY kindChanged)
    Q_PROPERTY(QString categoryId READ categoryId WRITE setCategoryId NOTIFY categoryIdChanged)
    // 0 Default, 1 Added, 2 A - Z, 3 Z - A, 4 Rating.
    Q_PROPERTY(int sortIndex READ sortIndex WRITE setSortIndex NOTIFY sortIndexChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        ContentIdRole = Qt::UserRole + 1,
        TitleRole,
        IconRole,
        LikedRole,
        WatchedRole,
        ProgressRole,
        CategoryIdRole,
        AdultRole,
        CategoryAdultRole
    };
    Q_ENUM(Role)

    explicit ContentListModel(QObject *parent = nullptr);

    ContentBloc *contentBloc() const { return m_contentBloc; }
    void setContentBloc(ContentBloc *bloc);
    LockedCategories *lockedCategories() const { return m_locked; }
    void setLockedCategories(LockedCategories *locked);
    QString kind() const { return m_kind; }
    void setKind(const QString &kind);
    QString categoryId() const { return m_categoryId; }
    void setCategoryId(const QString &id);
    int sortIndex() const { return m_sortIndex; }
    void setSortIndex(int index);
    int count() const { return int(m_rows.size()); }

    Q_INVOKABLE QString idAt(int row) const;
    Q_INVOKABLE int indexOfId(const QString &id) const;
    // The record behind a row, for the controllers (C++ only).
    ContentPtr recordAt(int row) const { return m_rows.value(row); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void contentBlocChanged();
    void lockedCategoriesChanged();
    void kindChanged();
    void categoryIdChanged();
    void sortIndexChanged();
    void countChanged();

private:
    QList<ContentPtr> computeRows() const;
    // Works the list out again and resets the rows.
    void refresh();
    void onStateChanged();
    void onRecordsChanged(ContentsType kind, const QStringList &ids);
    // Brings the rows to `next` by single-row inserts and removals (both lists follow one order).
    void applyDiff(const QList<ContentPtr> &next);
    void resetTo(QList<ContentPtr> rows);

    QPointer<ContentBloc> m_contentBloc;
    QPointer<LockedCategories> m_locked;
    QString m_kind;
    std::optional<ContentsType> m_type;
    QString m_categoryId;
    int m_sortIndex = 0;
    QString m_searchText; // the content state's search text the rows were worked out with
    QSet<QString> m_adultCategoryIds;
    QList<ContentPtr> m_rows;
};
