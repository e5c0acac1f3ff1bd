#pragma once

#include "guide_channel_matcher.h"
#include "guide_programme.h"
#include "gzip_sniffing_inflater.h"
#include "xml_byte_reader.h"
#include "xml_utf8_transcoder.h"
#include "xmltv_programme_skipper.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

// The window of programmes worth keeping; a programme is kept when any part of it falls inside.
struct GuideWindow {
    qint64 from = 0; // seconds since the epoch
    qint64 to = 0;
};

// What one import did.
struct XmltvImportReport {
    bool ok = false;
    QString error;                // why not, for the user
    int channelsMatched = 0;      // playlist channels that some guide channel feeds
    qint64 programmesKept = 0;    // handed to the sink
    qint64 programmesDropped = 0; // bad times, empty or reversed, or outside the window
    qint64 programmesSkipped = 0; // of guide channels that feed no playlist channel, not parsed
    qint64 inputBytes = 0;        // as received (compressed or not)
    qint64 xmlBytes = 0;          // of XML, after inflating
};

// A streaming XMLTV reader: bytes go in as they arrive (plain or gzip), and each programme of a playlist
// channel comes out through the sink, its times shifted by the channel's shift. Nothing of the file is kept
// beyond the piece being read and the programme being built, so memory does not grow with the file. Only
// a whole, well-formed file is a success: the caller keeps what the sink received only when finish() says ok.
class XmltvImport : private XmlByteReader::Handler {
public:
    using Sink = std::function<bool(const GuideProgramme &)>; // false stops the import

    XmltvImport(GuideChannelMatcher &matcher, GuideWindow window, Sink sink);

    // False once the import has failed (the rest of the stream can be dropped).
    bool feed(QByteArrayView bytes);
    XmltvImportReport finish();

private:
    bool parseXml(QByteArrayView xml);
    void startElement(QByteArrayView name, const std::vector<XmlByteReader::Attribute> &attributes) override;
    void endElement(QByteArrayView name) override;
    void text(QByteArrayView utf8) override;
    bool wantsText() const override { return m_in != In::Nothing; }
    void programmeRead();
    void emitProgramme(qint64 guideStart, qint64 guideStop, const QString &title, const QString &description);
    bool fail(const QString &error);

    enum class In { Nothing, ChannelName, Title, Description };

    GuideChannelMatcher &m_matcher;
    GuideWindow m_window;
    Sink m_sink;
    XmlByteReader m_reader;
    XmltvProgrammeSkipper m_skipper; // between the transcoder and the reader
    XmlUtf8Transcoder m_transcoder;
    GzipSniffingInflater m_inflater;
    XmltvImportReport m_report;
    bool m_sinkStopped = false;
    int m_depth = 0;

    // The element being read.
    In m_in = In::Nothing;
    QByteArray m_text;
    bool m_textCut = false; // m_text reached its bound
    QString m_channelId;
    QStringList m_displayNames;
    bool m_inProgramme = false;
    bool m_programmeWanted = false;
    QByteArray m_programmeChannelBytes; // as written, to spot a run of one channel's programmes
    QString m_programmeChannel;
    qint64 m_start = 0, m_stop = 0;
    bool m_timesOk = false;
    bool m_openEnded = false; // no stop given
    QString m_title, m_description;

    // Per guide channel, the programme without a stop that waits for the next one's start.
    struct Waiting {
        qint64 start = 0;
        QString title, description;
    };
    QHash<QString, Waiting> m_waiting;
};
