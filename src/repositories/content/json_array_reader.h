#pragma once

#include <QByteArrayView>
#include <QJsonObject>

#include <functional>

// Reads a JSON array one element at a time, so that a list of 100,000 objects never exists as one document:
// each element is parsed on its own and handed over as an object.
class JsonArrayReader {
public:
    enum class Result { Array, NotArray };

    // Calls `onObject` for each element in order; `isObject` is false for an element that is valid JSON but
    // no object. Gives NotArray (after perhaps some calls) when the text is not one well-formed JSON array.
    static Result read(QByteArrayView text,
                       const std::function<void(const QJsonObject &, bool isObject)> &onObject);
};
