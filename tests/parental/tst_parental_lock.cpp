/*
 * Checks the parental lock against a fresh store for each case: which typed PIN matches the stored
 * or default code, and how many digits the PIN field holds. A key taken from the lock keeps the
 * code of that moment, while the lock follows later stores.
 */
#include "catalogue_fixture.h"
#include "repositories/storage/store_keys.h"
#include "repositories/util/parental_lock.h"

#include <QTest>

class TestParentalLock : public QObject {
    Q_OBJECT
private slots:
    void verify_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("right");
        QTest::addColumn<int>("fieldLength");
        // With no stored code, the default 2749 applies and the field holds four digits.
        QTest::newRow("default code") << QString() << QString("2749") << true << 4;
        QTest::newRow("default code, wrong pin") << QString() << QString("2748") << false << 4;
        QTest::newRow("empty pin") << QString() << QString() << false << 4;
        QTest::newRow("stored code replaces the default")
            << QString("80516") << QString("2749") << false << 5;
        QTest::newRow("stored code") << QString("80516") << QString("80516") << true << 5;
        QTest::newRow("a prefix is not the pin") << QString("80516") << QString("8051") << false << 5;
        // Stored 80516 gives a five-digit field but 12 gives four, so in these rows the field
        // never drops below four.
        QTest::newRow("short stored code") << QString("12") << QString("12") << true << 4;
    }
    void verify()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, right);
        QFETCH(int, fieldLength);
        CatalogueFixture f;
        f.storage->saveCoreData(store_keys::lockCode, stored);
        const ParentalLock lock(*f.storage);
        QCOMPARE(lock.verify(typed), right);
        QCOMPARE(lock.pinFieldLength(), fieldLength);
    }

    // A PIN dialog checks against the code it opened with.
    void keyKeepsTheCodeItWasTakenWith()
    {
        CatalogueFixture f;
        const ParentalLock lock(*f.storage);
        const ParentalLock::Key opened = lock.key();
        // The code changes after the key was taken: the key keeps the old default, while the lock
        // reads 80516.
        f.storage->saveCoreData(store_keys::lockCode, "80516");
        QVERIFY(opened.verify("2749"));
        QCOMPARE(opened.pinFieldLength(), 4);
        QVERIFY(lock.verify("80516"));
    }

    void installationDefault()
    {
        CatalogueFixture f;
        ParentalLock lock(*f.storage);
        // The new default replaces the built-in one, so 2749 stops working.
        lock.setDefaultCode("0000");
        QVERIFY(lock.verify("0000"));
        QVERIFY(!lock.verify("2749"));
    }
};

QTEST_GUILESS_MAIN(TestParentalLock)
#include "tst_parental_lock.moc"
