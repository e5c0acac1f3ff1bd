#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <string>
#include <vector>

// A small streaming XML reader over UTF-8 bytes, for documents too large to tokenise through QString: it
// works on the raw bytes, hands names and attribute values over as byte views, and decodes character data
// only where the handler asks for it. It checks what a guide needs checked (tags nest and match, attributes
// are quoted, references are known, nothing but markup lies outside the root) and no more: no DTD is read,
// so an entity the document declares itself is an error. Input is cut anywhere; only an unfinished token
// is held between pieces, up to a bound.
class XmlByteReader {
public:
    struct Attribute {
        QByteArrayView name;
        QByteArrayView value; // references resolved, white space normalised
    };

    class Handler {
    public:
        virtual ~Handler() = default;
        virtual void startElement(QByteArrayView name, const std::vector<Attribute> &attributes) = 0;
        virtual void endElement(QByteArrayView name) = 0;
        // Character data of the element just opened, in pieces; only called while wantsText() says so.
        virtual void text(QByteArrayView utf8) = 0;
        virtual bool wantsText() const = 0;
    };

    explicit XmlByteReader(Handler &handler);

    // False once the document is found broken (error() says why) or the handler raised an error.
    bool feed(QByteArrayView bytes);
    // Stops the reading with an error of the handler's.
    void raiseError(const QString &error);

    bool hasError() const { return !m_error.isEmpty(); }
    const QString &error() const { return m_error; }
    // The line the reading stopped at (1-based).
    qint64 lineNumber() const;
    bool sawRoot() const { return m_sawRoot; }
    // The root element was closed: the document is whole, and what follows is not read.
    bool finished() const { return m_finished; }

private:
    enum class Step { Done, NeedMore, Failed };
    Step scan(const char *&at, const char *end);
    Step startTag(const char *&at, const char *end);
    Step endTag(const char *&at, const char *end);
    Step markup(const char *&at, const char *end); // <! ... > and <? ... ?>
    Step characters(const char *&at, const char *end);
    bool decode(QByteArrayView raw, std::string &out, bool attribute);
    bool fail(const QString &why, const char *where);

    Handler &m_handler;
    QByteArray m_held; // an unfinished token, with the bytes after it
    std::vector<std::string> m_open; // names of the open elements
    std::vector<Attribute> m_attributes;
    std::vector<std::string> m_decodedValues; // storage for attribute values that needed decoding
    std::string m_decodedText;
    qint64 m_linesBefore = 0; // lines of the bytes already let go
    const char *m_base = nullptr;    // the bytes being scanned, for line numbers on error
    const char *m_tokenAt = nullptr; // the tag the handler is told of
    const char *m_badReference = nullptr; // where decode() met a reference it could not resolve
    qint64 m_errorLine = 0;
    bool m_sawRoot = false;
    bool m_finished = false;
    QString m_error;
};
