/*
 * Checks the portal text scrambling in both directions against portal_scrambler, which plays the
 * portal's side. Requests made by DataEncodeRepository must decode there, and answers scrambled
 * there must decode back to the same JSON value. Requests put the two marker characters first and
 * answers put them last. Each marker is an index into the shared 62-character alphabet and gives
 * the length of the Head or of the filler. Further slots check that unreadable answers give
 * nothing, the ordered JSON text helpers, the exact byte order of the portal payloads, and the
 * mirelo-cli portal encode and decode commands.
 */
#include "portal_scrambler.h"
#include "repositories/data_encode/data_encode_repository.h"
#include "repositories/data_encode/json_text.h"
#include "repositories/playlist/portal_payloads.h"

#include "test_folders.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

namespace {

const QString &alphabet()
{
    return DataEncodeRepository::alphabet();
}

// An answer the way the portal writes it: Head, filler, Tail, then the two markers.
QString answer(const QString &base64, int head, int filler)
{
    // For base64 "abcdef", head 2 and filler 3 this gives "ab", three 'q's, "cdef", then the
    // alphabet characters at indices 2 and 3 as the markers.
    return base64.left(head) + QString(filler, QLatin1Char('q')) + base64.mid(head) + alphabet().at(head) +
           alphabet().at(filler);
}

QString b64(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

} // namespace

class TestDataEncode : public QObject {
    Q_OBJECT

private slots:
    void alphabetIsSharedWithThePortal()
    {
        // Both sides must index the same alphabet, or each marker would name a different length.
        // The size and per-character counts prove that all 62 characters are distinct, so an index
        // maps to exactly one character and back.
        QCOMPARE(alphabet(), portal_scrambler::alphabet());
        QCOMPARE(alphabet().size(), 62);
        for (QChar c : alphabet())
            QCOMPARE(alphabet().count(c), 1);
    }

    // A request: two markers first, then Head, filler and Tail; the portal reads back the JSON.
    void requestsHaveLeadingMarkersAndReachThePortal()
    {
        const DataEncodeRepository encoder;
        const QString text =
            QStringLiteral(R"({"app_device_id":"WINDOWS-ÄÖ-✓","app_type":"windows","version":"1.0.0"})");
        const QString base64 = b64(text.toUtf8());
        QSet<int> heads;
        // The split point and filler length are drawn anew on each call, so many rounds are needed
        // to cover many of them. The rounds also collect the Head lengths seen for the check after
        // the loop.
        for (int round = 0; round < 300; ++round) {
            const QString scrambled = encoder.customEncode(text);
            const int head = int(alphabet().indexOf(scrambled.at(0)));
            const int filler = int(alphabet().indexOf(scrambled.at(1)));
            // These are the ranges this test accepts for the drawn Head length and filler length.
            QVERIFY(head >= 2 && head <= 43);
            QVERIFY(filler >= 0 && filler <= 61);
            // The two markers add 2 characters and the filler adds its own length; nothing else
            // may be inserted.
            QCOMPARE(scrambled.size(), base64.size() + filler + 2);
            // Dropping the markers and the filler in the middle must leave exactly the Base64 of
            // the UTF-8 text, so the non-ASCII device id survives the round trip.
            QCOMPARE(scrambled.mid(2, head) + scrambled.mid(2 + head + filler), base64);
            for (QChar c : scrambled.mid(2 + head, filler))
                QVERIFY(alphabet().contains(c));
            const auto decoded = portal_scrambler::decodeRequest(scrambled);
            QVERIFY(decoded);
            QCOMPARE(decoded->toObject().value("app_device_id").toString(), QStringLiteral("WINDOWS-ÄÖ-✓"));
            heads.insert(head);
        }
        // If fewer than 11 distinct Head lengths show up in 300 rounds, the split is taken to be
        // fixed.
        QVERIFY2(heads.size() > 10, "the split point is drawn, not fixed");
    }

    void portalAnswersDecode_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("object") << QJsonValue(QJsonObject{{"device_key", "123456"}, {"urls", QJsonArray{}}});
        QTest::newRow("list") << QJsonValue(QJsonArray{QJsonObject{{"id", "1"}}, QJsonObject{{"id", "2"}}});
        QTest::newRow("text") << QJsonValue(QStringLiteral("Grüße ✓"));
        QTest::newRow("number") << QJsonValue(7);
    }

    void portalAnswersDecode()
    {
        QFETCH(QJsonValue, value);
        const DataEncodeRepository decoder;
        // The scrambler draws its split on each call, so repeating the round exercises many Head
        // and filler lengths for each value.
        for (int round = 0; round < 50; ++round) {
            const QString scrambled = portal_scrambler::encodeAnswer(json_text::compact(value));
            const auto decoded = decoder.customDecode(scrambled);
            QVERIFY(decoded);
            QCOMPARE(*decoded, value);
        }
    }

    void unreadableAnswersGiveNothing_data()
    {
        QTest::addColumn<QString>("scrambled");
        const QString object = b64(R"({"a":1})"); // 12 characters
        QTest::newRow("empty") << QString();
        QTest::newRow("one character") << QStringLiteral("N");
        QTest::newRow("marker outside the alphabet") << object + QStringLiteral("a=");
        QTest::newRow("first marker outside the alphabet") << object + QStringLiteral("-a");
        // The markers name a Head of 40 characters, but the text has only 12.
        QTest::newRow("head beyond the text") << object + alphabet().at(40) + alphabet().at(0);
        // Four characters of text with a Head of 3 leave one, yet the filler marker asks for 9.
        QTest::newRow("filler beyond the text") << object.left(4) + alphabet().at(3) + alphabet().at(9);
        QTest::newRow("empty head") << answer(object, 0, 3);
        // The Head takes all 12 characters, leaving no Tail.
        QTest::newRow("empty tail") << answer(object, int(object.size()), 0);
        // The '*' is not a Base64 character.
        QTest::newRow("not Base64") << answer(QStringLiteral("e3*hIjoxfQ=="), 4, 2);
        // Eleven characters is one short of whole 4-character Base64 groups.
        QTest::newRow("Base64 cut short") << answer(object.left(11), 4, 2);
        QTest::newRow("not UTF-8") << answer(b64("\"\xff\xfe\""), 2, 1);
        QTest::newRow("not JSON") << answer(b64("hello there"), 3, 1);
        // A first JSON value followed by a second must be refused, not read as its first value
        // alone.
        QTest::newRow("JSON with trailing text") << answer(b64("{} {}"), 2, 0);
    }

    void unreadableAnswersGiveNothing()
    {
        QFETCH(QString, scrambled);
        // Every row must give an empty optional, never a partly read value.
        QVERIFY(!DataEncodeRepository().customDecode(scrambled).has_value());
    }

    void randomStringUsesTheAlphabet()
    {
        const DataEncodeRepository encoder;
        // A length of zero gives an empty string rather than failing.
        QCOMPARE(encoder.randomString(0), QString());
        const QString text = encoder.randomString(500);
        QCOMPARE(text.size(), 500);
        for (QChar c : text)
            QVERIFY(alphabet().contains(c));
    }

    void jsonTextKeepsOrderAndReadsLooseValues()
    {
        json_text::OrderedObject object;
        // add returns the object, so calls chain. Keys keep the order they were added in, where a
        // QJsonObject would sort them.
        object.add("zeta", 1).add("alpha", "a\"b").add("list", QList<json_text::OrderedObject>{});
        // The quote inside the value comes out escaped as \".
        QCOMPARE(object.toJson(), QByteArray("{\"zeta\":1,\"alpha\":\"a\\\"b\",\"list\":[]}"));
        QCOMPARE(json_text::toText(QJsonValue(1234)), QStringLiteral("1234"));
        QCOMPARE(json_text::toText(QJsonValue(12.5)), QStringLiteral("12.5"));
        // A string is returned as written, leading zeros included, which a conversion through a
        // number would lose.
        QCOMPARE(json_text::toText(QJsonValue("0042")), QStringLiteral("0042"));
        QCOMPARE(json_text::toText(QJsonValue()), QString());
        QCOMPARE(json_text::toText(QJsonValue(QJsonValue::Undefined)), QString());
        QCOMPARE(json_text::parseValue("\"x\"")->toString(), QStringLiteral("x"));
        // The text is two fragments of an array, so reading it as one value must fail.
        QVERIFY(!json_text::parseValue("1],[2").has_value());
    }

    void payloadsKeepThePortalOrder()
    {
        QCOMPARE(portal_payloads::playlistInfo("WINDOWS-1"),
                 QByteArray(R"({"app_device_id":"WINDOWS-1","app_type":"windows","version":"1.0.0"})"));
        QCOMPARE(portal_payloads::changePin("02:aa:bb:cc:dd:ee", "1234"),
                 QByteArray(R"({"mac_address":"02:aa:bb:cc:dd:ee","app_type":"windows","pin_code":"1234"})"));
        QCOMPARE(portal_payloads::deletePlaylist("m", "17"),
                 QByteArray(R"({"mac_address":"m","app_type":"windows","remove_ids":["17"]})"));

        // Held records come back in their toJson order with is_created true; "demo" never goes back.
        const QJsonArray held{
            QJsonObject{{"origin_type", "general"},
                        {"url", "http://a/x.m3u"},
                        {"origin_url", "http://a/x.m3u"},
                        {"playlist_type", "general"},
                        {"password", ""},
                        {"username", ""},
                        {"playlist_name", "A"},
                        {"id", "5"}},
            QJsonObject{{"id", "demo"}, {"playlist_name", "Demo"}, {"url", "http://demo/x"}},
        };
        // The new record is written last with is_created false, with url and origin_url both set
        // to the given address, and origin_type equal to playlist_type.
        const QByteArray added =
            portal_payloads::addPlaylist("m", held, {"New", "al", "pw", "http://p:8080", "xc"});
        const QByteArray expected =
            "{\"mac_address\":\"m\",\"app_type\":\"windows\",\"playlists\":["
            "{\"id\":\"5\",\"playlist_name\":\"A\",\"username\":\"\",\"password\":\"\",\"playlist_type\":"
            "\"general\","
            "\"origin_url\":\"http://a/x.m3u\",\"url\":\"http://a/"
            "x.m3u\",\"origin_type\":\"general\",\"is_created\":true},"
            "{\"is_created\":false,\"playlist_type\":\"xc\",\"url\":\"http://p:8080\",\"origin_type\":\"xc\","
            "\"origin_url\":\"http://"
            "p:8080\",\"password\":\"pw\",\"username\":\"al\",\"playlist_name\":\"New\"}]}";
        QCOMPARE(added, expected);
    }

    void commandLine()
    {
        const QString cli = binPath("mirelo-cli");
        // Returns exit code, trimmed standard output and raw standard error. A run that does not
        // finish within 30 seconds is not reported separately; it shows up in these values.
        auto run = [&](const QStringList &args, const QByteArray &input = {}) {
            QProcess process;
            process.start(cli, args);
            process.write(input);
            // Closing standard input lets a command reading "-" see the end of its input after the
            // written line.
            process.closeWriteChannel();
            process.waitForFinished(30000);
            return std::make_tuple(process.exitCode(),
                                   QString::fromUtf8(process.readAllStandardOutput()).trimmed(),
                                   QString::fromUtf8(process.readAllStandardError()));
        };

        const QString payload = QStringLiteral(R"({"pin_code":"1234","mac_address":"02:00:00:00:00:01"})");
        // The encoded request must decode on the portal's side back to the same pin_code.
        const auto [encodeCode, encoded, encodeErr] = run({"portal", "encode", payload});
        QCOMPARE(encodeCode, 0);
        QCOMPARE(portal_scrambler::decodeRequest(encoded)->toObject().value("pin_code").toString(),
                 QStringLiteral("1234"));

        const QString fromPortal = portal_scrambler::encodeAnswer(R"({"device_key":"654321","urls":[]})");
        const auto [decodeCode, decoded, decodeErr] = run({"portal", "decode", fromPortal});
        QCOMPARE(decodeCode, 0);
        QCOMPARE(decoded, QStringLiteral(R"({"device_key":"654321","urls":[]})"));

        // "-" makes decode read the scrambled answer from standard input; the trailing newline
        // must not spoil the result.
        const auto [stdinCode, fromStdin, stdinErr] =
            run({"portal", "decode", "-"}, fromPortal.toUtf8() + '\n');
        QCOMPARE(stdinCode, 0);
        QCOMPARE(fromStdin, decoded);

        const auto [badCode, badOut, badErr] = run({"portal", "decode", "not-a-portal-answer!"});
        // Unreadable input must exit with 1, print nothing on standard output and explain itself
        // on standard error.
        QCOMPARE(badCode, 1);
        QVERIFY(badOut.isEmpty());
        QVERIFY(badErr.contains("not a readable portal answer"));
    }
};

QTEST_GUILESS_MAIN(TestDataEncode)
#include "tst_data_encode.moc"
