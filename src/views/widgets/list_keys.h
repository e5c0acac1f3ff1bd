#pragma once

#include <QObject>
#include <QtQml/qqml.h>

// Where the paging keys take the current row of a list or grid: Page Up/Down by a page, Home/End to the
// ends. The screens ask this rather than each working it out in script.
class ListKeys : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The new row for `key` from `current` in a list of `count` rows showing `perPage` rows (a grid passes
    // its cells per page), or -1 when the key is not a paging key or the list is empty.
    Q_INVOKABLE static int target(int key, int current, int count, int perPage);
    // A paging key (Page Up/Down, Home, End).
    Q_INVOKABLE static bool isPagingKey(int key);
    // The digit a key stands for (main row or keypad), else -1.
    Q_INVOKABLE static int digitOf(int key);
};
