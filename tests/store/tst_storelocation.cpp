#include "store/Store.h"
#include "store/StoreLocation.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Reading a store location: a file path, or a PostgreSQL address that never holds a password.
class TestStoreLocation : public QObject {
    Q_OBJECT

private slots:
    void readsLocations_data();
    void readsLocations();
    void refusesPasswords_data();
    void refusesPasswords();
    void unreachableServerIsNamedWithoutSecrets();
};

void TestStoreLocation::readsLocations_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("server");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("database");

    QTest::newRow("file") << u"/srv/office.dkt"_s << false << QString() << -1 << QString()
                          << QString();
    QTest::newRow("file named like a scheme")
        << u"postgresql.dkt"_s << false << QString() << -1 << QString() << QString();
    QTest::newRow("server") << u"postgresql://office@db.example:5433/quillmere"_s << true
                            << u"db.example"_s << 5433 << u"office"_s << u"quillmere"_s;
    QTest::newRow("short scheme") << u"postgres://db.example/quillmere"_s << true << u"db.example"_s
                                  << -1 << QString() << u"quillmere"_s;
    QTest::newRow("socket") << u"postgresql:///quillmere?host=/run/postgresql"_s << true
                            << QString() << -1 << QString() << u"quillmere"_s;
}

void TestStoreLocation::readsLocations()
{
    QFETCH(QString, text);
    QFETCH(bool, server);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, user);
    QFETCH(QString, database);

    const Result<StoreLocation> location = StoreLocation::parse(text);
    QVERIFY(location);
    QCOMPARE(location->isServer(), server);
    QCOMPARE(location->isFile(), !server);
    QCOMPARE(location->filePath(), server ? QString() : text);
    QCOMPARE(location->host(), host);
    QCOMPARE(location->port(), port);
    QCOMPARE(location->user(), user);
    QCOMPARE(location->database(), database);
}

void TestStoreLocation::refusesPasswords_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("in the user part") << u"postgresql://office:Secret42@db.example/q"_s;
    QTest::newRow("as a setting") << u"postgresql://office@db.example/q?password=Secret42"_s;
}

void TestStoreLocation::refusesPasswords()
{
    QFETCH(QString, text);
    const Result<StoreLocation> location = StoreLocation::parse(text);
    QVERIFY(!location);
    QVERIFY(location.failure().message.contains(u"password"_s));
    QVERIFY(!location.failure().message.contains(u"Secret42"_s));
    QVERIFY(!location.failure().file.contains(u"Secret42"_s));

    // Opening it fails the same way, and nothing of it is kept.
    Store store;
    const Result<void> opened = store.open(text);
    QVERIFY(!opened);
    QVERIFY(!opened.failure().message.contains(u"Secret42"_s));
    QVERIFY(!store.isOpen());
}

void TestStoreLocation::unreachableServerIsNamedWithoutSecrets()
{
    // A socket folder where no server listens.
    QTemporaryDir empty;
    const QString text = u"postgresql://office@/quillmere?host="_s + empty.path();
    Store store;
    const Result<void> opened = store.open(text);
    QVERIFY(!opened);
    QVERIFY2(opened.failure().message.contains(empty.path()), qPrintable(opened.failure().message));
    QVERIFY2(opened.failure().message.contains(u"quillmere"_s),
             qPrintable(opened.failure().message));
    QVERIFY(!store.isOpen());
}

QTEST_GUILESS_MAIN(TestStoreLocation)
#include "tst_storelocation.moc"
