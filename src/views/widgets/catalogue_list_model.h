#pragma once

#include "blocs/content/content_bloc.h"
#include "blocs/parental/locked_categories.h"
#include "widgets/record_list_model.h"

#include <QPointer>
#include <QtQml/qqml.h>

// A list model of the browsers that follows the content state and the hidden category ids. It keeps the
// two inputs and their connections; a subclass answers through the hooks below.
class CatalogueListModel : public RecordListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(ContentBloc *contentBloc READ contentBloc WRITE setContentBloc NOTIFY contentBlocChanged)
    Q_PROPERTY(LockedCategories *lockedCategories READ lockedCategories WRITE setLockedCategories NOTIFY
                   lockedCategoriesChanged)

public:
    ContentBloc *contentBloc() const { return m_contentBloc; }
    void setContentBloc(ContentBloc *bloc);
    LockedCategories *lockedCategories() const { return m_locked; }
    void setLockedCategories(LockedCategories *locked);

signals:
    void contentBlocChanged();
    void lockedCategoriesChanged();

protected:
    using RecordListModel::RecordListModel;

    // The hidden ids; none without an owner.
    QSet<QString> lockedIds() const { return m_locked ? m_locked->ids() : QSet<QString>(); }

    // After a publish that replaced or emptied the lists, and when another content state is set.
    virtual void onListsReplaced() = 0;
    // After every publish of the content state.
    virtual void onStatePublished() {}
    // After a like, a watch mark or a resume position changed records of `kind` in place.
    virtual void onRecordsChanged(ContentsType /*kind*/, const QStringList & /*ids*/) {}
    // When the hidden ids changed, and when another owner of them is set.
    virtual void onHiddenIdsChanged() = 0;

private:
    QPointer<ContentBloc> m_contentBloc;
    QPointer<LockedCategories> m_locked;
};
