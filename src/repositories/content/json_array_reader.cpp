/*
 * Splits a JSON array's text into its top-level elements by scanning the bytes and tracking
 * strings and bracket depth, so no whole document is ever built. Each element is parsed alone with
 * QJsonDocument and handed to `onObject`. An element that is not an object is still parsed, then
 * reported with an empty object and false. Any structural fault returns NotArray at once, possibly
 * after some elements were already reported.
 */
#include "repositories/content/json_array_reader.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

} // namespace

JsonArrayReader::Result JsonArrayReader::read(QByteArrayView text,
                                              const std::function<void(const QJsonObject &, bool)> &onObject)
{
    const char *p = text.data();
    const char *const end = p + text.size();
    auto skipSpace = [&] {
        while (p < end && isSpace(*p))
            ++p;
    };
    skipSpace();
    if (p == end || *p != '[')
        return Result::NotArray;
    ++p;
    skipSpace();
    if (p < end && *p == ']') {
        ++p;
        skipSpace();
        // Only white space may follow the closing bracket, so "[] x" is NotArray.
        return p == end ? Result::Array : Result::NotArray;
    }
    for (;;) {
        // Find the end of this element: the first "," or "]" outside strings and nested brackets.
        const char *start = p;
        int depth = 0;
        bool inString = false;
        for (; p < end; ++p) {
            const char c = *p;
            if (inString) {
                // The escaped byte is skipped so that \" does not close the string; a trailing
                // backslash can step p past end, which the check after the loop catches.
                if (c == '\\')
                    ++p;
                else if (c == '"')
                    inString = false;
            } else if (c == '"') {
                inString = true;
            } else if (c == '{' || c == '[') {
                ++depth;
            } else if (c == '}' || c == ']') {
                if (depth == 0) {
                    // A "}" here closes nothing: the list is malformed, not an element ending.
                    if (c == '}')
                        return Result::NotArray;
                    break;
                }
                --depth;
            } else if (c == ',' && depth == 0) {
                break;
            }
        }
        // Reaching the end without a "," or "]" at depth zero means the array was never closed.
        if (p >= end || depth != 0 || inString)
            return Result::NotArray;
        const qsizetype length = p - start;
        // "[,]" or "[1,,2]": a missing element.
        if (length == 0)
            return Result::NotArray;
        // The element keeps white space before its comma, e.g. `{"a":1} ` in `[{"a":1} , 2]`,
        // which the parser accepts.
        if (*start == '{') {
            QJsonParseError error{};
            const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromRawData(start, length), &error);
            if (error.error != QJsonParseError::NoError || !doc.isObject())
                return Result::NotArray;
            onObject(doc.object(), true);
        } else {
            // Not an object: still has to be valid JSON for the list to count as one.
            QJsonParseError error{};
            // Wrapping the element in brackets parses it as an array's only member, so a scalar
            // such as 2 is checked as well.
            QJsonDocument::fromJson("[" + QByteArray(start, length) + "]", &error);
            if (error.error != QJsonParseError::NoError)
                return Result::NotArray;
            onObject(QJsonObject(), false);
        }
        if (*p == ']') {
            ++p;
            skipSpace();
            return p == end ? Result::Array : Result::NotArray;
        }
        ++p; // the ","
        skipSpace();
    }
}
