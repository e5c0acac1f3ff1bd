#pragma once

#include <QJsonObject>
#include <QString>

#include <memory>

// A category of one kind, or one of the pseudo-categories "continue-watching", "recent", "favorites", "all".
struct CategoryModel {
    QString id;
    QString title;

    // Null (with `error` set) when a field has the wrong kind of value.
    static std::shared_ptr<CategoryModel> fromJson(const QJsonObject &object, QString *error = nullptr);
    QJsonObject toJson() const;
};
using CategoryPtr = std::shared_ptr<CategoryModel>;
