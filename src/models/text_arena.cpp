/*
 * Copies UTF-8 texts into chunks that never move and hands out spans whose offset is slot times
 * kChunkSpan plus the position in that slot's chunk. reserve finds or allocates room, the caller
 * copies or encodes into it, and finish records how much of the last chunk is now used. Interning
 * looks a text up by its stored bytes before appending it.
 */
#include "models/text_arena.h"

#include <QStringEncoder>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {
// Offsets are 32-bit, so slots times kChunkSpan may not pass 2^32: with kChunkSpan 2^18, at most
// 16384 slots.
constexpr quint64 kOffsetSpace = quint64(1) << 32;
} // namespace

quint32 TextArena::reserve(quint32 length)
{
    // The text fits in the last chunk: its offset is that chunk's slot start plus the bytes
    // already used.
    if (!m_chunks.empty() && m_chunks.back().capacity - m_used >= length)
        return quint32((m_chunks.size() - 1) * kChunkSpan + m_used);
    // The slots the text spans, rounded up and at least one: a 600,000-byte text takes 3 slots of
    // 262,144.
    const quint64 slotCount = std::max<quint64>(1, (quint64(length) + kChunkSpan - 1) / kChunkSpan);
    if ((m_chunks.size() + slotCount) * kChunkSpan > kOffsetSpace)
        throw std::length_error("text arena full");
    Chunk chunk;
    // A text of at most kChunkSpan gets a chunk of at least m_growth bytes (4096, then 8192, and
    // so on up to kChunkSpan); a longer one gets exactly its length.
    chunk.capacity = length > kChunkSpan ? length : std::max(m_growth, length);
    if (length <= kChunkSpan)
        m_growth = std::min(kChunkSpan, m_growth * 2);
    chunk.data = std::make_unique_for_overwrite<char[]>(chunk.capacity);
    m_chunks.push_back(std::move(chunk));
    // An oversized text's further slotCount stay empty: its offsets are taken by it.
    for (quint64 i = 1; i < slotCount; ++i)
        m_chunks.push_back(Chunk{nullptr, 0});
    m_used = 0;
    // The text starts at the first of the newly added slots.
    return quint32((m_chunks.size() - slotCount) * kChunkSpan);
}

TextSpan TextArena::finish(quint32 offset, quint32 length)
{
    if (length == 0)
        return {};
    const quint64 slot = offset / kChunkSpan;
    // Only a text in the last slot leaves room behind it; one that spans several slots marks the
    // chunk full, so the next reserve opens a new chunk.
    if (slot == m_chunks.size() - 1)
        m_used = offset % kChunkSpan + length;
    else // a text that took several slotCount fills them: the next text starts a new chunk
        m_used = m_chunks.back().capacity;
    return {offset, length};
}

TextSpan TextArena::append(QByteArrayView utf8)
{
    if (utf8.isEmpty())
        return {};
    // A text of 2^32 bytes or more could not be addressed by a 32-bit offset or length.
    if (quint64(utf8.size()) >= kOffsetSpace)
        throw std::length_error("text too long for a text arena");
    const auto length = quint32(utf8.size());
    const quint32 offset = reserve(length);
    std::memcpy(m_chunks[offset / kChunkSpan].data.get() + offset % kChunkSpan, utf8.data(), length);
    return finish(offset, length);
}

TextSpan TextArena::append(QStringView text)
{
    if (text.isEmpty())
        return {};
    QStringEncoder encoder(QStringEncoder::Utf8);
    // Room is reserved for the worst-case encoding; finish then counts only the bytes actually
    // written, so the unused tail is used by the next text.
    const qsizetype room = encoder.requiredSpace(text.size());
    if (quint64(room) >= kOffsetSpace)
        throw std::length_error("text too long for a text arena");
    const quint32 offset = reserve(quint32(room));
    char *start = m_chunks[offset / kChunkSpan].data.get() + offset % kChunkSpan;
    char *end = encoder.appendToBuffer(start, text);
    return finish(offset, quint32(end - start));
}

TextSpan TextArena::intern(QByteArrayView utf8)
{
    if (utf8.isEmpty())
        return {};
    const std::string_view key(utf8.data(), size_t(utf8.size()));
    // A hit returns the earlier span without copying anything.
    if (auto it = m_interned.find(key); it != m_interned.end())
        return it->second;
    const TextSpan span = append(utf8);
    const QByteArrayView kept = view(span);
    // The key views the arena's own copy rather than the caller's bytes, so it stays valid once
    // the caller's buffer is gone.
    m_interned.emplace(std::string_view(kept.data(), size_t(kept.size())), span);
    return span;
}

TextSpan TextArena::intern(QStringView text)
{
    if (text.isEmpty())
        return {};
    // Short values are the ones worth interning; a stack buffer spares the heap for them.
    char buffer[256];
    // A UTF-16 unit encodes to at most 3 UTF-8 bytes, so up to 85 units fit the 256-byte buffer.
    if (text.size() * 3 <= qsizetype(sizeof buffer)) {
        QStringEncoder encoder(QStringEncoder::Utf8);
        char *end = encoder.appendToBuffer(buffer, text);
        return intern(QByteArrayView(buffer, end - buffer));
    }
    return intern(QByteArrayView(text.toUtf8()));
}

void TextArena::dropInternTable()
{
    // Swapping with an empty map releases the whole table, buckets included.
    std::unordered_map<std::string_view, TextSpan>().swap(m_interned);
}

qsizetype TextArena::bytesReserved() const
{
    // Counts the chunk vector's capacity, unused Chunk entries included, then each chunk's full
    // allocation.
    qsizetype bytes = qsizetype(m_chunks.capacity() * sizeof(Chunk));
    for (const Chunk &c : m_chunks)
        bytes += c.capacity;
    // A node per entry and a bucket array, as the common standard libraries lay them out.
    bytes += qsizetype(m_interned.size() * (sizeof(void *) + sizeof(std::string_view) + sizeof(TextSpan)) +
                       m_interned.bucket_count() * sizeof(void *));
    return bytes;
}
