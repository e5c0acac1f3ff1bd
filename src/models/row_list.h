#pragma once

#include <QList>
#include <QtGlobal>

#include <cstddef>
#include <iterator>
#include <memory>

// Some rows of one column catalogue in a chosen order: the shared catalogue and the rows' numbers. A list of
// the catalogue's first rows in order holds no numbers at all; otherwise the numbers are an implicitly shared
// QList, so copying a list costs a reference count. A record handle (`Ref`, built from the catalogue and a
// row) is made on demand. Two lists are equal when they name the same rows of the same catalogue in the same
// order: records compare by identity, not by their texts.
template <class Catalogue, class Ref> class RowList {
public:
    RowList() = default;
    // The catalogue's rows [0, count) in order; every row it holds now by default.
    explicit RowList(std::shared_ptr<Catalogue> catalogue)
        : m_catalogue(std::move(catalogue)), m_count(m_catalogue ? qsizetype(m_catalogue->size()) : 0)
    {
    }
    RowList(std::shared_ptr<Catalogue> catalogue, qsizetype count)
        : m_catalogue(std::move(catalogue)), m_count(count)
    {
    }
    // The given rows of the catalogue, in that order.
    RowList(std::shared_ptr<Catalogue> catalogue, QList<quint32> rows)
        : m_catalogue(std::move(catalogue)), m_rows(std::move(rows)), m_numbered(true)
    {
    }

    qsizetype size() const { return m_numbered ? m_rows.size() : m_count; }
    qsizetype count() const { return size(); }
    bool isEmpty() const { return size() == 0; }
    const std::shared_ptr<Catalogue> &catalogue() const { return m_catalogue; }

    // The catalogue row at position `i`, 0 <= i < size().
    quint32 rowAt(qsizetype i) const
    {
        Q_ASSERT(i >= 0 && i < size());
        return m_numbered ? m_rows[i] : quint32(i);
    }
    Ref at(qsizetype i) const { return Ref(m_catalogue, rowAt(i)); }
    Ref operator[](qsizetype i) const { return at(i); }
    // A null handle outside the list.
    Ref value(qsizetype i) const { return i >= 0 && i < size() ? at(i) : Ref(); }
    Ref first() const { return at(0); }
    Ref front() const { return at(0); }
    Ref last() const { return at(size() - 1); }
    // The position of `row`, −1 when the list does not hold it.
    qsizetype indexOfRow(quint32 row) const
    {
        if (!m_numbered)
            return qsizetype(row) < m_count ? qsizetype(row) : -1;
        return m_rows.indexOf(row);
    }
    // Whether the rows are the catalogue's first ones in order, held without numbers.
    bool isLeadingRows() const { return !m_numbered; }
    // The row numbers (made for a list of leading rows).
    QList<quint32> rows() const
    {
        if (m_numbered)
            return m_rows;
        QList<quint32> rows(m_count);
        for (qsizetype i = 0; i < m_count; ++i)
            rows[i] = quint32(i);
        return rows;
    }

    void clear() { *this = RowList(); }
    void removeAt(qsizetype i)
    {
        numbered();
        m_rows.removeAt(i);
    }
    // `record` must be a row of this list's catalogue, or of any catalogue while the list has none.
    void insert(qsizetype i, const Ref &record)
    {
        if (!m_catalogue)
            m_catalogue = record.catalogue();
        Q_ASSERT(record.catalogue() == m_catalogue);
        numbered();
        m_rows.insert(i, record.row());
    }
    void append(const Ref &record) { insert(size(), record); }

    bool operator==(const RowList &o) const
    {
        if (size() != o.size())
            return false;
        if (isEmpty())
            return true;
        if (m_catalogue != o.m_catalogue)
            return false;
        if (m_numbered && o.m_numbered)
            return m_rows == o.m_rows; // shared numbers compare without a pass
        for (qsizetype i = 0, n = size(); i < n; ++i)
            if (rowAt(i) != o.rowAt(i))
                return false;
        return true;
    }
    bool operator!=(const RowList &o) const { return !(*this == o); }

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = Ref;
        using difference_type = qsizetype;
        using pointer = void;
        using reference = Ref;

        const_iterator() = default;
        const_iterator(const RowList *list, qsizetype i) : m_list(list), m_i(i) {}
        Ref operator*() const { return m_list->at(m_i); }
        Ref operator[](difference_type n) const { return m_list->at(m_i + n); }
        const_iterator &operator++() { return ++m_i, *this; }
        const_iterator operator++(int) { return {m_list, m_i++}; }
        const_iterator &operator--() { return --m_i, *this; }
        const_iterator operator--(int) { return {m_list, m_i--}; }
        const_iterator &operator+=(difference_type n) { return m_i += n, *this; }
        const_iterator &operator-=(difference_type n) { return m_i -= n, *this; }
        const_iterator operator+(difference_type n) const { return {m_list, m_i + n}; }
        const_iterator operator-(difference_type n) const { return {m_list, m_i - n}; }
        difference_type operator-(const const_iterator &o) const { return m_i - o.m_i; }
        bool operator==(const const_iterator &o) const { return m_i == o.m_i; }
        bool operator!=(const const_iterator &o) const { return m_i != o.m_i; }
        bool operator<(const const_iterator &o) const { return m_i < o.m_i; }
        // The position in the list.
        qsizetype index() const { return m_i; }

    private:
        const RowList *m_list = nullptr;
        qsizetype m_i = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

private:
    void numbered()
    {
        if (!m_numbered) {
            m_rows = rows();
            m_numbered = true;
        }
    }

    std::shared_ptr<Catalogue> m_catalogue;
    QList<quint32> m_rows;    // used when m_numbered
    qsizetype m_count = 0;    // the leading rows' count, when not m_numbered
    bool m_numbered = false;
};
