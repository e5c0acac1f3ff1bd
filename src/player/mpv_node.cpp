/*
 * Recursively turns an mpv_node tree into QVariants, converting each element of an array or map
 * the same way. A null node or an unhandled format yields an invalid QVariant. For example, a map
 * whose key "id" holds int64 2 becomes a QVariantMap with "id" mapped to qint64 2.
 */
#include "player/mpv_node.h"

#include <QVariantList>
#include <QVariantMap>

#include <mpv/client.h>

QVariant mpvNodeToVariant(const mpv_node *node)
{
    if (!node)
        return {};
    switch (node->format) {
    case MPV_FORMAT_STRING:
        return QString::fromUtf8(node->u.string);
    case MPV_FORMAT_FLAG:
        return node->u.flag != 0;
    case MPV_FORMAT_INT64:
        return qint64(node->u.int64);
    case MPV_FORMAT_DOUBLE:
        return node->u.double_;
    case MPV_FORMAT_NODE_ARRAY: {
        QVariantList list;
        const mpv_node_list *l = node->u.list;
        // A null list pointer is treated as an empty list.
        for (int i = 0; l && i < l->num; ++i)
            list.append(mpvNodeToVariant(&l->values[i]));
        return list;
    }
    case MPV_FORMAT_NODE_MAP: {
        QVariantMap map;
        const mpv_node_list *l = node->u.list;
        for (int i = 0; l && i < l->num; ++i)
            map.insert(QString::fromUtf8(l->keys[i]), mpvNodeToVariant(&l->values[i]));
        return map;
    }
    default:
        return {};
    }
}
