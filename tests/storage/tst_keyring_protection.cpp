#include "repositories/storage/value_protector.h"
#include "wait.h"

#include <QCoroTask>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Runs inside a throwaway keyring (with_keyring.sh): the key goes to the keyring, not to a file.
class TestKeyringProtection : public QObject {
    Q_OBJECT

private slots:
    void keyLivesInTheKeyring()
    {
        QTemporaryDir dir;
        const QString keyFile = dir.filePath("protection.key");
        ValueProtector first(keyFile);
        QVERIFY(bounded::waitFor(first.loadKey()));
        QCOMPARE(first.keySource(), QStringLiteral("keyring"));
        QVERIFY(!QFile::exists(keyFile));
        const QString sealed = first.protect(QStringLiteral("7788"));
        QVERIFY(ValueProtector::isProtected(sealed));
        QVERIFY(!sealed.contains(QStringLiteral("7788")));

        ValueProtector second(keyFile); // a later start reads the same key back
        QVERIFY(bounded::waitFor(second.loadKey()));
        QCOMPARE(second.unprotect(sealed), std::optional<QString>(QStringLiteral("7788")));
    }
};

QTEST_GUILESS_MAIN(TestKeyringProtection)
#include "tst_keyring_protection.moc"
