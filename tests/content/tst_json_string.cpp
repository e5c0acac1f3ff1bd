/*
 * Checks json_string, which turns UTF-8 bytes into one quoted JSON string and back.
 * documentEncoded and documentDecoded give the reference that Qt's QJsonDocument produces.
 * Encoding must match that output byte for byte, and both decode and decodeInPlace must return the
 * original bytes. Text that is not UTF-8 is refused by encode, isUtf8 and decode alike. Any JSON
 * other than exactly one string is refused as well.
 */
#include "repositories/content/json_string.h"
#include "test_folders.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringDecoder>
#include <QTest>

namespace {

// How a saved playlist was written before: QJsonDocument over the decoded text.
QByteArray documentEncoded(const QString &text)
{
    // QJsonDocument writes only arrays or objects, so the text goes into a one-element array.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // Removing the brackets leaves just the quoted string, e.g. ["a"] gives "a" with its quotes.
    return array.mid(1, array.size() - 2);
}

std::optional<QString> documentDecoded(const QByteArray &json)
{
    QJsonParseError error{};
    // Wrapping in brackets lets QJsonDocument parse a lone string, and input like "a","b" then
    // shows up as two elements.
    const QJsonDocument doc = QJsonDocument::fromJson("[" + json + "]", &error);
    if (error.error != QJsonParseError::NoError || doc.array().size() != 1 || !doc.array().first().isString())
        return std::nullopt;
    return doc.array().first().toString();
}

// 100,000 entries of every kind, with text that needs escapes and text beyond ASCII.
QByteArray bigPlaylist()
{
    // The header uses CRLF line ends, like the entry lines.
    QByteArray text = "#EXTM3U x-tvg-url=\"http://g.example/\"\r\n";
    for (int i = 0; i < 100000; ++i) {
        const QByteArray n = QByteArray::number(i);
        text += "#EXTINF:-1 tvg-name=\"Ch\\u00e9 \\\"" + n + "\\\" Kanal Ü 頻道 🎬\tx\" group-title=\"G" +
                QByteArray::number(i % 90) + "\",Näme " + n + "\r\n";
        // Every 11th entry adds an option line whose control byte needs a JSON escape.
        text += i % 11 == 0 ? "#EXTVLCOPT:http-user-agent=Agent/1.0\x01\n" : "";
        // Every third entry points to a series path, the rest to live paths.
        text += "http://h.example:8080/" + QByteArray(i % 3 == 0 ? "series" : "live") + "/u/p/" + n + ".ts\n";
    }
    return text;
}

} // namespace

class TestJsonString : public QObject {
    Q_OBJECT
private slots:
    // The saved copy is written as before, byte for byte, and reads back to the very bytes it came from;
    // what was written before reads the same.
    void sameAsTheDocumentWriter_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("escapes") << QByteArray("\"quoted\" \\ / \b\f\n\r\t end");
        QByteArray controls;
        // All 32 control characters, each of which JSON writes as an escape.
        for (char c = 0; c < 0x20; ++c)
            controls += c;
        // 0x7f is not a JSON control character, so the writer leaves it as it is.
        QTest::newRow("control characters") << controls + "\x7f";
        QTest::newRow("beyond ASCII") << QByteArray("ü é 頻道 🎬 \xEF\xBF\xBF \xF4\x8F\xBF\xBF");
        QTest::newRow("byte order mark inside") << QByteArray("a\xEF\xBB\xBF");
        for (const char *name : {"m3u/catalogue.m3u", "m3u/mixed.m3u", "m3u/wild.m3u"}) {
            QFile file(testDataPath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QTest::newRow(name) << file.readAll();
        }
        QTest::newRow("100,000 entries") << bigPlaylist();
    }
    void sameAsTheDocumentWriter()
    {
        QFETCH(QByteArray, text);
        const std::optional<QByteArray> json = json_string::encode(text);
        QVERIFY(json);
        // The encoded form keeps its quotes, as documentEncoded does.
        QCOMPARE(*json, documentEncoded(QString::fromUtf8(text)));
        QCOMPARE(json_string::decode(*json), std::optional<QByteArray>(text));
        QCOMPARE(json_string::decodeInPlace(*json), std::optional<QByteArray>(text));
        QCOMPARE(documentDecoded(*json), std::optional<QString>(QString::fromUtf8(text)));
    }

    // Bytes that are not UTF-8 are no text: the UTF-8 decoder the download went through before says so too.
    void refusesWhatIsNotUtf8()
    {
        const QList<QByteArray> cases = {"\x80", "a\xC0\x80", "\xC1\xBF", "\xE0\x9F\xBF", "\xED\xA0\x80",
                                         "\xF0\x8F\xBF\xBF", "\xF4\x90\x80\x80", "\xF5\x80\x80\x80",
                                         "\xFF", "\xE2\x82x", "\xE2\x82"};
        for (const QByteArray &bytes : cases) {
            // The hex dump names the case that failed.
            QVERIFY2(!json_string::encode(bytes), bytes.toHex().constData());
            QVERIFY2(!json_string::isUtf8(bytes), bytes.toHex().constData());
            QVERIFY2(!json_string::decode("\"" + bytes + "\""), bytes.toHex().constData());
            auto decoder = QStringDecoder(QStringDecoder::Utf8);
            // Checks that Qt's own decoder refuses the same bytes.
            const QString decoded = decoder.decode(bytes + "!"); // "!" so that a cut sequence is seen
            QVERIFY2(decoder.hasError(), bytes.toHex().constData());
        }
    }

    // Exactly one JSON string, escapes read as JSON reads them; anything else is refused.
    void decodesOneStringOnly_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<std::optional<QByteArray>>("text");
        const std::optional<QByteArray> refused;
        QTest::newRow("spaces around") << QByteArray(" \r\n\t\"a\" \n") << std::optional<QByteArray>("a");
        QTest::newRow("solidus") << QByteArray("\"\\/\"") << std::optional<QByteArray>("/");
        QTest::newRow("unicode escapes") << QByteArray("\"\\u00E9\\u0000\\uD83C\\uDFAC\"")
                                         << std::optional<QByteArray>(QByteArray("\xC3\xA9\0\xF0\x9F\x8E\xAC", 7));
        QTest::newRow("an array") << QByteArray("[1]") << refused;
        QTest::newRow("two strings") << QByteArray("\"a\" \"b\"") << refused;
        QTest::newRow("bare quote") << QByteArray("\"a\"b\"") << refused;
        QTest::newRow("unterminated") << QByteArray("\"a") << refused;
        QTest::newRow("lone quote") << QByteArray("\"") << refused;
        QTest::newRow("escaped closing quote") << QByteArray("\"a\\\"") << refused;
        QTest::newRow("unknown escape") << QByteArray("\"\\x\"") << refused;
        QTest::newRow("short unicode escape") << QByteArray("\"\\u12\"") << refused;
        // A high surrogate has to be followed by a low surrogate escape, and here "x" follows it.
        QTest::newRow("high surrogate alone") << QByteArray("\"\\uD800x\"") << refused;
        QTest::newRow("low surrogate alone") << QByteArray("\"\\uDC00\"") << refused;
        // JSON forbids a raw line end inside a string.
        QTest::newRow("raw line end") << QByteArray("\"a\nb\"") << refused;
        QTest::newRow("empty") << QByteArray() << refused;
    }
    void decodesOneStringOnly()
    {
        QFETCH(QByteArray, json);
        QFETCH(std::optional<QByteArray>, text);
        QCOMPARE(json_string::decode(json), text);
        QCOMPARE(json_string::decodeInPlace(json), text);
        // Only accepted inputs are compared with QJsonDocument, since refusals from the two
        // readers take different forms.
        if (text)
            QCOMPARE(documentDecoded(json), std::optional<QString>(QString::fromUtf8(*text)));
    }
};

QTEST_GUILESS_MAIN(TestJsonString)
#include "tst_json_string.moc"
