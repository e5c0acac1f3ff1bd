#pragma once

#include "blocs/content/content_bloc.h"
#include "blocs/parental/locked_categories.h"
#include "models/category_model.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqml.h>

// The chooser of hidden categories for one kind: the kind's categories (pseudo-categories left out) as
// rows with a tick. The ticked ids start as the whole stored list, so ids of other kinds stay as they are;
// only `lock` stores them.
class LockCategoryController : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ContentBloc *contentBloc READ contentBloc WRITE setContentBloc NOTIFY inputsChanged)
    Q_PROPERTY(LockedCategories *lockedCategories READ lockedCategories WRITE setLockedCategories NOTIFY
                   inputsChanged)
    // "channel", "movie" or "series"; any other kind shows no categories.
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY inputsChanged)
    Q_PROPERTY(QStringList tickedIds READ tickedIds NOTIFY tickedIdsChanged)

public:
    enum Role { CategoryIdRole = Qt::UserRole + 1, TitleRole, TickedRole };

    explicit LockCategoryController(QObject *parent = nullptr);

    ContentBloc *contentBloc() const { return m_contentBloc; }
    void setContentBloc(ContentBloc *bloc);
    LockedCategories *lockedCategories() const { return m_locked; }
    void setLockedCategories(LockedCategories *locked);
    QString kind() const { return m_kind; }
    void setKind(const QString &kind);
    QStringList tickedIds() const { return m_ticked; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Unticks the row's id when ticked, else appends it to the ticked ids.
    Q_INVOKABLE void toggle(int row);
    // Stores the ticked ids (all kinds) as the selected playlist's hidden categories.
    Q_INVOKABLE void lock();

    // The categories of `kind` the chooser offers: the provider's, without the pseudo-categories.
    static QList<CategoryPtr> choosable(const ContentState &state, const QString &kind);

signals:
    void inputsChanged();
    void tickedIdsChanged();

private:
    void rebuild();

    QPointer<ContentBloc> m_contentBloc;
    QPointer<LockedCategories> m_locked;
    QString m_kind;
    QList<CategoryPtr> m_categories;
    QStringList m_ticked;
};
