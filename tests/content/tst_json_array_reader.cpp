/*
 * Checks JsonArrayReader::read, which walks a JSON array and hands each element to a callback,
 * flagged as an object or not. The result reports Array only for a whole, valid top-level array
 * with nothing after it. The data rows show that elements read before an error are still
 * delivered, as in the truncated, trailing-text and bad-element rows.
 */
#include "repositories/content/json_array_reader.h"

#include <QTest>

class TestJsonArrayReader : public QObject {
    Q_OBJECT
private slots:
    void reads_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("isArray");
        // A non-string, non-number "a" adds only "o", as with the array member in the brackets
        // row.
        QTest::addColumn<QString>("seen"); // "o" per object (with its "a" member), "x" per other element
        QTest::newRow("empty") << QByteArray(" [ ] \n") << true << "";
        QTest::newRow("objects") << QByteArray("[{\"a\":1},{\"a\":2}]") << true << "o1o2";
        QTest::newRow("brackets in strings")
            << QByteArray("[{\"a\":\"x],}\\\"{[\"},\n {\"a\":[1,{\"b\":\"]\"}]}]") << true << "ox],}\"{[o";
        QTest::newRow("not objects") << QByteArray("[1,\"s\",null,{\"a\":3}]") << true << "xxxo3";
        QTest::newRow("object") << QByteArray("{\"a\":1}") << false << "";
        QTest::newRow("truncated") << QByteArray("[{\"a\":1},{\"a\":") << false << "o1";
        QTest::newRow("trailing text") << QByteArray("[{\"a\":1}] x") << false << "o1";
        QTest::newRow("bad element") << QByteArray("[{\"a\":1},{a:2}]") << false << "o1";
        // A broken scalar delivers nothing, not even an "x".
        QTest::newRow("bad scalar") << QByteArray("[nul]") << false << "";
        QTest::newRow("unclosed string") << QByteArray("[{\"a\":\"1}]") << false << "";
        QTest::newRow("nothing") << QByteArray("") << false << "";
    }
    void reads()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, isArray);
        QFETCH(QString, seen);
        QString got;
        // The callback records each element in order, so the recorded string also checks the order
        // of the calls.
        const auto result = JsonArrayReader::read(text, [&got](const QJsonObject &o, bool isObject) {
            if (!isObject) {
                got += "x";
                return;
            }
            const QJsonValue a = o.value("a");
            got += "o" + (a.isString()   ? a.toString()
                          : a.isDouble() ? QString::number(a.toInt())
                                         : QString());
        });
        QCOMPARE(result == JsonArrayReader::Result::Array, isArray);
        QCOMPARE(got, seen);
    }
};

QTEST_GUILESS_MAIN(TestJsonArrayReader)
#include "tst_json_array_reader.moc"
