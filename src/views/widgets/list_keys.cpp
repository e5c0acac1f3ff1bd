/*
 * Turns paging keys into a target row and digit keys into their value, as stateless static helpers
 * that keep nothing between calls.
 */
#include "widgets/list_keys.h"

#include <algorithm>

int ListKeys::target(int key, int current, int count, int perPage)
{
    if (count <= 0 || !isPagingKey(key))
        return -1;
    // A perPage of zero or below still moves by one row.
    const int page = std::max(1, perPage);
    // Clamping lets a current of -1 (no row yet) page from row 0: PageDown with perPage 5 over 20
    // rows gives row 5.
    const int from = std::clamp(current, 0, count - 1);
    switch (key) {
    case Qt::Key_PageUp: return std::max(0, from - page);
    case Qt::Key_PageDown: return std::min(count - 1, from + page);
    case Qt::Key_Home: return 0;
    // Only Key_End reaches this branch, since isPagingKey let just the four keys through.
    default: return count - 1;
    }
}

bool ListKeys::isPagingKey(int key)
{
    return key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Home || key == Qt::Key_End;
}

int ListKeys::digitOf(int key)
{
    return key >= Qt::Key_0 && key <= Qt::Key_9 ? key - Qt::Key_0 : -1;
}
