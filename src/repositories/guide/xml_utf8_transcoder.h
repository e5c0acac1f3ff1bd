#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

#include <functional>
#include <optional>

// Hands an XML document on as UTF-8 whatever it was written in: the encoding is read from a byte order mark
// or the XML declaration, as XML says. A UTF-8 document passes through untouched (its mark dropped); others
// are converted on the way.
class XmlUtf8Transcoder {
public:
    using Sink = std::function<bool(QByteArrayView)>; // false stops the stream

    explicit XmlUtf8Transcoder(Sink sink);

    // False when the sink said stop or the encoding is unknown (error() says so).
    bool feed(QByteArrayView bytes);
    bool finish();
    const QString &error() const { return m_error; }

private:
    bool decide(bool atEnd);
    bool pass(QByteArrayView bytes);

    Sink m_sink;
    bool m_decided = false;
    QByteArray m_head; // the start of the document, until its encoding is known
    std::optional<QStringDecoder> m_decoder; // none: UTF-8
    QChar m_highSurrogate; // the first half of a pair whose second half is in the next piece
    QString m_error;
};
