#include "xmltv_import.h"

#include "xmltv_time.h"

#include <algorithm>

namespace {

QByteArrayView attribute(const std::vector<XmlByteReader::Attribute> &attributes, QByteArrayView name)
{
    for (const XmlByteReader::Attribute &a : attributes) {
        if (a.name == name)
            return a.value;
    }
    return {};
}

} // namespace

XmltvImport::XmltvImport(GuideChannelMatcher &matcher, GuideWindow window, Sink sink)
    : m_matcher(matcher), m_window(window), m_sink(std::move(sink)), m_reader(*this),
      m_skipper([this](const QString &channel) { return m_matcher.isKnown(channel); },
                [this](const QString &channel) { return m_matcher.feedsNothing(channel); },
                [this](QByteArrayView xml) { return parseXml(xml); }),
      m_transcoder([this](QByteArrayView xml) { return m_skipper.feed(xml); }),
      m_inflater([this](QByteArrayView bytes) { return m_transcoder.feed(bytes); })
{
}

bool XmltvImport::fail(const QString &error)
{
    if (m_report.error.isEmpty())
        m_report.error = error;
    return false;
}

bool XmltvImport::feed(QByteArrayView bytes)
{
    if (!m_report.error.isEmpty())
        return false;
    if (!m_inflater.feed(bytes)) {
        if (!m_transcoder.error().isEmpty())
            return fail(m_transcoder.error());
        return fail(m_inflater.error() == QLatin1String("stopped") ? m_report.error : m_inflater.error());
    }
    return true;
}

bool XmltvImport::parseXml(QByteArrayView xml)
{
    // External entities are never fetched: the reader reads no DTD at all.
    if (!m_reader.feed(xml) && m_report.error.isEmpty()) {
        if (m_sinkStopped)
            return fail(QStringLiteral("the guide could not be saved"));
        return fail(QStringLiteral("the guide is not well-formed XML (line %1: %2)")
                        .arg(m_reader.lineNumber())
                        .arg(m_reader.error()));
    }
    return m_report.error.isEmpty();
}

void XmltvImport::startElement(QByteArrayView name, const std::vector<XmlByteReader::Attribute> &attributes)
{
    ++m_depth;
    if (m_depth == 1) {
        if (name != "tv")
            m_reader.raiseError(QStringLiteral("the root element is not <tv>"));
        return;
    }
    if (m_depth == 2) {
        if (name == "channel") {
            m_channelId = QString::fromUtf8(attribute(attributes, "id"));
            m_displayNames.clear();
        } else if (name == "programme") {
            m_inProgramme = true;
            const QByteArrayView channel = attribute(attributes, "channel");
            // A guide lists a channel's programmes one after another: its id is looked up once per run.
            if (channel != m_programmeChannelBytes || m_programmeChannelBytes.isNull()) {
                m_programmeChannelBytes = channel.toByteArray();
                if (m_programmeChannelBytes.isNull())
                    m_programmeChannelBytes = QByteArray("", 0);
                m_programmeChannel = QString::fromUtf8(channel);
            }
            m_programmeWanted = !m_matcher.targets(m_programmeChannel).isEmpty();
            m_title.clear();
            m_description.clear();
            if (m_programmeWanted) {
                const auto start = parseXmltvTime(attribute(attributes, "start"));
                const QByteArrayView stopText = attribute(attributes, "stop").trimmed();
                const auto stop = parseXmltvTime(stopText);
                m_openEnded = stopText.isEmpty();
                m_timesOk = start && (stop || m_openEnded);
                m_start = start.value_or(0);
                m_stop = stop.value_or(0);
            }
        }
        return;
    }
    if (m_depth == 3) {
        if (!m_inProgramme && name == "display-name") {
            m_in = In::ChannelName;
        } else if (m_inProgramme && m_programmeWanted) {
            // The first title and description only (others are translations).
            if (name == "title" && m_title.isEmpty())
                m_in = In::Title;
            else if (name == "desc" && m_description.isEmpty())
                m_in = In::Description;
        }
        m_text.resize(0);
        m_textCut = false;
    }
}

void XmltvImport::text(QByteArrayView utf8)
{
    // A title or description is kept to its first 64 KiB, so one endless element cannot fill the memory.
    constexpr qsizetype kMaxText = 64 * 1024;
    if (m_textCut)
        return;
    const qsizetype room = kMaxText - m_text.size();
    if (utf8.size() <= room) {
        m_text.append(utf8.data(), utf8.size());
        return;
    }
    m_text.append(utf8.data(), room);
    m_textCut = true;
    // Not in the middle of a character: drop a last one that lost its trailing bytes.
    qsizetype i = m_text.size();
    int trailing = 0;
    while (i > 0 && trailing < 4 && (uchar(m_text[i - 1]) & 0xC0) == 0x80) {
        --i;
        ++trailing;
    }
    if (i > 0) {
        const uchar lead = uchar(m_text[i - 1]);
        const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (length > trailing + 1)
            m_text.truncate(i - 1);
    }
}

void XmltvImport::endElement(QByteArrayView name)
{
    if (m_depth == 3 && m_in != In::Nothing) {
        const QString text = QString::fromUtf8(m_text).trimmed();
        switch (m_in) {
        case In::ChannelName:
            if (m_displayNames.size() < 64)
                m_displayNames.append(text);
            break;
        case In::Title:
            m_title = text;
            break;
        case In::Description:
            m_description = text;
            break;
        case In::Nothing:
            break;
        }
        m_in = In::Nothing;
        m_text.resize(0);
        m_textCut = false;
    } else if (m_depth == 2) {
        if (m_inProgramme) {
            if (m_programmeWanted)
                programmeRead();
            m_inProgramme = false;
        } else if (name == "channel" && !m_channelId.isEmpty()) {
            m_matcher.addGuideChannel(m_channelId, m_displayNames);
        }
    }
    --m_depth;
}

void XmltvImport::programmeRead()
{
    // A programme that gave no stop ends where the next one of its channel starts.
    if (m_timesOk) {
        if (const auto waiting = m_waiting.find(m_programmeChannel); waiting != m_waiting.end()) {
            const Waiting before = waiting.value();
            m_waiting.erase(waiting);
            emitProgramme(before.start, m_start, before.title, before.description);
        }
    }
    if (m_timesOk && m_openEnded) {
        m_waiting.insert(m_programmeChannel, Waiting{m_start, m_title, m_description});
        return;
    }
    emitProgramme(m_start, m_stop, m_title, m_description);
}

void XmltvImport::emitProgramme(qint64 guideStart, qint64 guideStop, const QString &title,
                                const QString &description)
{
    if (m_sinkStopped)
        return;
    const QList<int> &targets = m_matcher.targets(m_programmeChannel);
    for (const int index : targets) {
        const GuideChannel &channel = m_matcher.channels()[index];
        const qint64 start = guideStart + channel.shiftSeconds;
        const qint64 stop = guideStop + channel.shiftSeconds;
        if (!m_timesOk || stop <= start || stop <= m_window.from || start >= m_window.to) {
            ++m_report.programmesDropped;
            continue;
        }
        const GuideProgramme programme{channel.id, start, stop, title, description};
        if (!m_sink(programme)) {
            m_sinkStopped = true;
            m_reader.raiseError(QStringLiteral("stopped"));
            return;
        }
        ++m_report.programmesKept;
    }
}

XmltvImportReport XmltvImport::finish()
{
    if (m_report.error.isEmpty() && !m_inflater.finish())
        fail(m_inflater.error());
    if (m_report.error.isEmpty() && !m_transcoder.finish())
        fail(m_transcoder.error().isEmpty() ? QStringLiteral("stopped") : m_transcoder.error());
    if (m_report.error.isEmpty() && !m_skipper.finish() && m_report.error.isEmpty())
        fail(QStringLiteral("stopped"));
    m_report.programmesSkipped = m_skipper.skippedProgrammes();
    // The last programme of a channel without a stop has nothing to end it.
    for (auto it = m_waiting.cbegin(); it != m_waiting.cend(); ++it)
        m_report.programmesDropped += m_matcher.targets(it.key()).size();
    m_waiting.clear();
    if (m_report.error.isEmpty()) {
        if (!m_reader.sawRoot())
            fail(QStringLiteral("the guide is empty or not XML"));
        else if (!m_reader.finished())
            fail(QStringLiteral("the guide ends part way (line %1)").arg(m_reader.lineNumber()));
    }
    m_report.ok = m_report.error.isEmpty();
    m_report.channelsMatched = m_matcher.matchedCount();
    m_report.inputBytes = m_inflater.inputBytes();
    m_report.xmlBytes = m_inflater.outputBytes();
    return m_report;
}
