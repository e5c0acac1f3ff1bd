#pragma once

#include "blocs/content/content_filter.h"
#include "widgets/catalogue_list_model.h"

#include <QtQml/qqml.h>

// The category rows of one kind with their item counts, for the live, movie and series browsers. Hidden
// categories are left out. The counts come from one pass over the items per publish of the kind; only rows
// whose count changed are told. The rows reset only when the category list or the hidden ids change.
class CategoryListModel : public CatalogueListModel {
    Q_OBJECT
    QML_ELEMENT
    // "channel", "movie" or "series".
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY kindChanged)

public:
    enum Role { CategoryIdRole = Qt::UserRole + 1, TitleRole, CountRole, AdultRole };
    Q_ENUM(Role)

    explicit CategoryListModel(QObject *parent = nullptr);

    QString kind() const { return m_kind; }
    void setKind(const QString &kind);

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void kindChanged();

private:
    qsizetype recordCount() const override { return m_rows.size(); }
    QString recordId(qsizetype row) const override { return m_rows[row]->id; }
    void onListsReplaced() override { rebuild(false); }
    void onRecordsChanged(ContentsType kind, const QStringList &ids) override;
    void onHiddenIdsChanged() override { rebuild(false); }

    QList<CategoryPtr> sourceCategories() const;
    // Takes the category list again; resets only when the visible rows differ.
    void rebuild(bool force);
    // Counts again and tells the rows whose count changed.
    void recount();

    QString m_kind;
    std::optional<ContentsType> m_type;
    QList<CategoryPtr> m_rows;
    QList<int> m_counts;
};
