#include "xmltv_programme_skipper.h"

#include <cstring>

namespace {

// glibc's memmem is several times quicker than a general search on these short, fixed patterns.
qsizetype search(QByteArrayView haystack, QByteArrayView needle, qsizetype from)
{
    if (from >= haystack.size())
        return -1;
    const void *found = ::memmem(haystack.data() + from, size_t(haystack.size() - from), needle.data(),
                                 size_t(needle.size()));
    return found ? static_cast<const char *>(found) - haystack.data() : -1;
}

constexpr QByteArrayView kEnd = "</programme>";
constexpr QByteArrayView kStart = "<programme";
constexpr qsizetype kMaxStartTag = 64 * 1024;

bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// The value of `channel="..."` (or '...') in a start tag, or a null array when it has none or one with an
// entity in it.
QByteArray channelOf(QByteArrayView tag)
{
    for (qsizetype at = 0; (at = tag.indexOf(QByteArrayView("channel"), at)) >= 0; at += 7) {
        if (at == 0 || !isSpace(tag[at - 1]))
            continue;
        qsizetype i = at + 7;
        while (i < tag.size() && isSpace(tag[i]))
            ++i;
        if (i >= tag.size() || tag[i] != '=')
            continue;
        ++i;
        while (i < tag.size() && isSpace(tag[i]))
            ++i;
        if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\''))
            return {};
        const char quote = tag[i];
        const qsizetype end = tag.indexOf(quote, i + 1);
        if (end < 0)
            return {};
        const QByteArrayView value = tag.sliced(i + 1, end - i - 1);
        if (value.contains('&'))
            return {};
        return value.toByteArray();
    }
    return {};
}

} // namespace

XmltvProgrammeSkipper::XmltvProgrammeSkipper(Known known, Unwanted unwanted, Sink sink)
    : m_known(std::move(known)), m_unwanted(std::move(unwanted)), m_sink(std::move(sink))
{
}

bool XmltvProgrammeSkipper::pass(qsizetype until)
{
    // Collected and handed on once per feed: the reader works best on large pieces.
    if (until > m_at) {
        m_out.append(m_buffer.constData() + m_at, until - m_at);
        m_at = until;
    }
    return true;
}

bool XmltvProgrammeSkipper::flush()
{
    if (m_out.isEmpty())
        return true;
    const bool ok = m_sink(m_out);
    m_out.clear();
    return ok;
}

qsizetype XmltvProgrammeSkipper::nextBang(qsizetype from)
{
    if (m_bang >= from)
        return m_bang;
    m_bang = search(m_buffer, "<!", std::max(from, m_bangScanned));
    m_bangScanned = m_bang >= 0 ? m_bang : std::max<qsizetype>(0, m_buffer.size() - 1);
    return m_bang;
}

qsizetype XmltvProgrammeSkipper::findEnd(qsizetype &safe)
{
    const QByteArrayView all(m_buffer);
    qsizetype from = m_at;
    for (;;) {
        const qsizetype end = search(all, kEnd, from);
        const qsizetype bang = nextBang(from);
        if (bang < 0 || (end >= 0 && end < bang)) {
            safe = std::max(from, all.size() - (kEnd.size() - 1));
            return end;
        }
        safe = bang;
        if (all.size() - bang < 9)
            return -1;
        const QByteArrayView rest = all.sliced(bang);
        const QByteArrayView closer = rest.startsWith("<![CDATA[") ? QByteArrayView("]]>")
                                      : rest.startsWith("<!--")    ? QByteArrayView("-->")
                                                                   : QByteArrayView(">");
        const qsizetype closed = search(all, closer, bang + 2);
        if (closed < 0) {
            if (all.size() - bang > kMaxStartTag)
                m_state = State::Off;
            return -1;
        }
        from = closed + closer.size();
    }
}

bool XmltvProgrammeSkipper::feed(QByteArrayView bytes)
{
    // Keep only what is still undecided, then add the new bytes.
    if (m_at > 0) {
        m_buffer.remove(0, m_at);
        m_bang = m_bang >= m_at ? m_bang - m_at : -1;
        m_bangScanned = std::max<qsizetype>(0, m_bangScanned - m_at);
        m_at = 0;
    }
    m_buffer.append(bytes.data(), bytes.size());
    run();
    return flush();
}

bool XmltvProgrammeSkipper::run()
{
    const QByteArrayView all(m_buffer);
    for (;;) {
        switch (m_state) {
        case State::Off:
            return pass(all.size());
        case State::Passing: {
            qsizetype safe = m_at;
            const qsizetype end = findEnd(safe);
            if (end < 0)
                return m_state == State::Off ? run() : pass(safe);
            if (!pass(end + kEnd.size()))
                return false;
            m_state = State::AtBoundary;
            break;
        }
        case State::AtBoundary: {
            qsizetype i = m_at;
            while (i < all.size() && isSpace(all[i]))
                ++i;
            if (!pass(i))
                return false;
            if (all.size() - i < kStart.size() + 1)
                return true; // not yet enough to tell
            if (!all.sliced(i).startsWith(kStart) || !isSpace(all[i + kStart.size()])) {
                m_state = State::Passing;
                break;
            }
            const qsizetype close = all.indexOf('>', i);
            if (close < 0) {
                if (all.size() - i > kMaxStartTag)
                    m_state = State::Passing;
                return m_state == State::Passing ? run() : true;
            }
            const QByteArrayView tag = all.sliced(i, close + 1 - i);
            const QByteArray channel = channelOf(tag);
            bool skip = false;
            if (!channel.isNull()) {
                const QString id = QString::fromUtf8(channel);
                // A channel not heard of yet may be declared in what is still held: the reader sees that
                // first.
                if (!m_known(id) && !flush())
                    return false;
                skip = m_unwanted(id);
            }
            const bool empty = tag.endsWith("/>");
            if (skip && empty) {
                m_at = close + 1;
                ++m_skipped;
            } else if (skip) {
                m_at = close + 1;
                m_state = State::Skipping;
            } else if (empty) {
                if (!pass(close + 1))
                    return false;
            } else {
                if (!pass(close + 1))
                    return false;
                m_state = State::Passing;
            }
            break;
        }
        case State::Skipping: {
            qsizetype safe = m_at;
            const qsizetype end = findEnd(safe);
            if (end < 0) {
                if (m_state == State::Off) // not judged after all: what is left goes to the reader
                    return run();
                m_at = std::max(m_at, safe);
                return true;
            }
            m_at = end + kEnd.size();
            ++m_skipped;
            m_state = State::AtBoundary;
            break;
        }
        }
    }
}

bool XmltvProgrammeSkipper::finish()
{
    // A file that ends inside a dropped programme hands on nothing more: the reader finds no end of the
    // document and reports it cut off.
    if (m_state != State::Skipping)
        pass(m_buffer.size());
    return flush();
}
