#pragma once

#include "models/stream_headers.h"
#include "models/text_arena.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <unordered_map>
#include <vector>

// What the column catalogues of records share: the texts of every row in one TextArena with a span per
// field and row, a byte of flags per row (changed in place), and request headers, which few records have,
// in a side table by row. Rows are only appended; a row's texts never change once appended. `kFields` is
// the number of text fields; a subclass names them and says which ones repeat across rows (and are interned).
template <int kFields> class ColumnStore {
public:
    quint32 size() const { return quint32(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    void reserve(qsizetype rows) { m_rows.reserve(size_t(std::max<qsizetype>(0, rows))); }

    QString text(quint32 row, int field) const { return m_text.text(m_rows[row].spans[field]); }
    QByteArrayView utf8(quint32 row, int field) const { return m_text.view(m_rows[row].spans[field]); }
    // Whether two rows hold the same text in `field` (interned values compare by span alone).
    bool sameText(quint32 a, quint32 b, int field) const
    {
        const TextSpan x = m_rows[a].spans[field], y = m_rows[b].spans[field];
        return x == y || m_text.view(x) == m_text.view(y);
    }

    const StreamHeaders &headers(quint32 row) const
    {
        static const StreamHeaders none;
        const auto it = m_headers.find(row);
        return it == m_headers.end() ? none : it->second;
    }
    void setHeaders(quint32 row, StreamHeaders headers)
    {
        if (headers.isEmpty())
            m_headers.erase(row);
        else
            m_headers.insert_or_assign(row, std::move(headers));
    }

protected:
    ColumnStore() = default;
    ~ColumnStore() = default;

    quint32 appendRow()
    {
        m_rows.emplace_back();
        return quint32(m_rows.size() - 1);
    }
    void setSpan(quint32 row, int field, QStringView text, bool shared)
    {
        m_rows[row].spans[field] = shared ? m_text.intern(text) : m_text.append(text);
    }
    void setSpan(quint32 row, int field, QByteArrayView utf8, bool shared)
    {
        // Only well-formed UTF-8 is kept, so that comparing bytes is comparing texts; anything else is
        // stored as it reads.
        if (!utf8.isValidUtf8())
            return setSpan(row, field, QStringView(QString::fromUtf8(utf8)), shared);
        m_rows[row].spans[field] = shared ? m_text.intern(utf8) : m_text.append(utf8);
    }
    // The interning table and spare room go.
    void finishRows()
    {
        m_text.dropInternTable();
        m_rows.shrink_to_fit();
    }

    bool flag(quint32 row, quint8 bit) const { return m_rows[row].flags & bit; }
    void setFlag(quint32 row, quint8 bit, bool on)
    {
        m_rows[row].flags = on ? quint8(m_rows[row].flags | bit) : quint8(m_rows[row].flags & ~bit);
    }

    qsizetype rowBytesReserved() const
    {
        return m_text.bytesReserved() + qsizetype(m_rows.capacity() * sizeof(Row));
    }

    TextArena m_text;

private:
    struct Row {
        TextSpan spans[kFields];
        quint8 flags = 0;
    };
    std::vector<Row> m_rows;
    std::unordered_map<quint32, StreamHeaders> m_headers;
};
