#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

// Where one text sits in a TextArena. The empty text is {0, 0} in every arena.
struct TextSpan {
    quint32 offset = 0;
    quint32 length = 0;

    bool isEmpty() const { return length == 0; }
    bool operator==(const TextSpan &) const = default;
};

// UTF-8 text of many records, appended into chunks that never move, so a view of a span stays valid as long
// as the arena lives. Repeated values (category ids, extensions, ratings) can be interned: equal values then
// share one span. Appending is for one thread at a time; reading appended spans is safe from any thread
// while nothing is appended.
class TextArena {
public:
    // Each chunk owns this much of the offset space; a text longer than that gets a chunk of its own that
    // spans as many slots as it needs. The offsets cover 4 GiB of text.
    static constexpr quint32 kChunkSpan = 1u << 18;

    TextArena() = default;
    TextArena(const TextArena &) = delete;
    TextArena &operator=(const TextArena &) = delete;
    TextArena(TextArena &&) = default;
    TextArena &operator=(TextArena &&) = default;

    // Copies the text in. An arena that has run out of offsets throws std::length_error.
    TextSpan append(QByteArrayView utf8);
    TextSpan append(QStringView text);
    // As append, but a text equal to one interned before gives that span again.
    TextSpan intern(QByteArrayView utf8);
    TextSpan intern(QStringView text);
    // Lets go of the interning table (the texts stay); later interns start a new table.
    void dropInternTable();

    QByteArrayView view(TextSpan span) const
    {
        if (span.length == 0)
            return {};
        return QByteArrayView(m_chunks[span.offset / kChunkSpan].data.get() + span.offset % kChunkSpan,
                              qsizetype(span.length));
    }
    QString text(TextSpan span) const { return QString::fromUtf8(view(span)); }

    // Bytes held by the chunks (allocated, used or not) and by the interning table, roughly.
    qsizetype bytesReserved() const;

private:
    struct Chunk {
        std::unique_ptr<char[]> data;
        quint32 capacity = 0;
    };
    // Room for `length` more bytes; gives where they go, as an offset.
    quint32 reserve(quint32 length);
    TextSpan finish(quint32 offset, quint32 length);

    std::vector<Chunk> m_chunks;
    quint32 m_used = 0; // bytes used in the last chunk
    // The first chunks are small, so a catalogue of a few records costs a few kilobytes.
    quint32 m_growth = 4096;
    std::unordered_map<std::string_view, TextSpan> m_interned;
};
