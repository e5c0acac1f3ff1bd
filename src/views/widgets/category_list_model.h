#pragma once

#include "blocs/content/content_bloc.h"
#include "blocs/content/content_filter.h"
#include "blocs/parental/locked_categories.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqml.h>

// The category rows of one kind with their item counts, for the live, movie and series browsers. Hidden
// categories are left out. The counts come from one pass over the items per publish of the kind; only rows
// whose count changed are told. The rows reset only when the category list or the hidden ids change.
class CategoryListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ContentBloc *contentBloc READ contentBloc WRITE setContentBloc NOTIFY contentBlocChanged)
    Q_PROPERTY(LockedCategories *lockedCategories READ lockedCategories WRITE setLockedCategories NOTIFY
                   lockedCategoriesChanged)
    // "channel", "movie" or "series".
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY kindChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { CategoryIdRole = Qt::UserRole + 1, TitleRole, CountRole, AdultRole };
    Q_ENUM(Role)

    explicit CategoryListModel(QObject *parent = nullptr);

    ContentBloc *contentBloc() const { return m_contentBloc; }
    void setContentBloc(ContentBloc *bloc);
    LockedCategories *lockedCategories() const { return m_locked; }
    void setLockedCategories(LockedCategories *locked);
    QString kind() const { return m_kind; }
    void setKind(const QString &kind);
    int count() const { return int(m_rows.size()); }

    // The row of the category `id`, -1 when it is not shown.
    Q_INVOKABLE int indexOfId(const QString &id) const;
    Q_INVOKABLE QString idAt(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void contentBlocChanged();
    void lockedCategoriesChanged();
    void kindChanged();
    void countChanged();

private:
    QList<CategoryPtr> sourceCategories() const;
    // Takes the category list again; resets only when the visible rows differ.
    void rebuild(bool force);
    // Counts again and tells the rows whose count changed.
    void recount();
    void onRecordsChanged(ContentsType kind);

    QPointer<ContentBloc> m_contentBloc;
    QPointer<LockedCategories> m_locked;
    QString m_kind;
    std::optional<ContentsType> m_type;
    QList<CategoryPtr> m_source;
    QList<CategoryPtr> m_rows;
    QList<int> m_counts;
};
