#include "SecretAddresses.h"
#include "store/Store.h"
#include "store/StoreLocation.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Reading a store location: a file path, or a PostgreSQL address that never holds a password.
class TestStoreLocation : public QObject {
    Q_OBJECT

private slots:
    void readsLocations_data();
    void readsLocations();
    void readsSettingsAsLibpqDoes();
    void refusesPasswords_data();
    void refusesPasswords();
    void shownLocationsHoldNoSecret_data();
    void shownLocationsHoldNoSecret();
    void shownLocationKeepsTheRest();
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
                            << u"/run/postgresql"_s << -1 << QString() << u"quillmere"_s;
    QTest::newRow("scheme in capitals") << u"PostgreSQL://office@db.example/quillmere"_s << true
                                        << u"db.example"_s << -1 << u"office"_s << u"quillmere"_s;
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

void TestStoreLocation::readsSettingsAsLibpqDoes()
{
    // The settings go to the connection under libpq's keywords, percent-decoded, in its order.
    const Result<StoreLocation> location = StoreLocation::parse(
        u"postgresql://office@db.example:5433/quillmere?options=-c%20search_path%3Doffice"
        "&sslmode=prefer&application_name=it%27s%20me"_s);
    QVERIFY(location);
    using Settings = QList<QPair<QString, QString>>;
    QCOMPARE(location->connectionSettings(), (Settings{{u"user"_s, u"office"_s},
                                                       {u"dbname"_s, u"quillmere"_s},
                                                       {u"host"_s, u"db.example"_s},
                                                       {u"port"_s, u"5433"_s},
                                                       {u"options"_s, u"-c search_path=office"_s},
                                                       {u"application_name"_s, u"it's me"_s},
                                                       {u"sslmode"_s, u"prefer"_s}}));
    QCOMPARE(location->serverName(), u"db.example:5433"_s);

    // A setting libpq does not know is refused by its parser, as the connection would refuse it.
    const Result<StoreLocation> unknown =
        StoreLocation::parse(u"postgresql://db.example/q?colour=blue"_s);
    QVERIFY(!unknown);
    QVERIFY2(unknown.failure().message.contains(u"colour"_s),
             qPrintable(unknown.failure().message));
}

static void addPasswordSpellings()
{
    QTest::addColumn<QString>("text");
    for (const auto& [name, address] : addressesWithSecret())
        QTest::newRow(name) << address;
}

void TestStoreLocation::refusesPasswords_data()
{
    addPasswordSpellings();
}

void TestStoreLocation::refusesPasswords()
{
    QFETCH(QString, text);
    const Result<StoreLocation> location = StoreLocation::parse(text);
    QVERIFY(!location);
    QVERIFY2(location.failure().message.contains(u"password"_s),
             qPrintable(location.failure().message));
    QVERIFY(!location.failure().message.contains(secretInAddresses));
    QVERIFY(!location.failure().file.contains(secretInAddresses));

    // Opening it fails the same way, and nothing of it is kept.
    Store store;
    const Result<void> opened = store.open(text);
    QVERIFY(!opened);
    QVERIFY(!opened.failure().message.contains(secretInAddresses));
    QVERIFY(!opened.failure().file.contains(secretInAddresses));
    QVERIFY(!store.isOpen());
    QCOMPARE(store.path(), QString());
}

void TestStoreLocation::shownLocationsHoldNoSecret_data()
{
    addPasswordSpellings();
}

void TestStoreLocation::shownLocationsHoldNoSecret()
{
    QFETCH(QString, text);
    const QString shown = shownStoreLocation(text);
    QVERIFY2(!shown.contains(secretInAddresses), qPrintable(shown));
    // What is not secret stays, so that the message still names the server.
    QVERIFY2(shown.contains(u"office"_s), qPrintable(shown));
    QVERIFY2(shown.startsWith(u"postgres"_s), qPrintable(shown));
    // Showing is stable: what is shown holds nothing more to remove.
    QCOMPARE(shownStoreLocation(shown), shown);
}

void TestStoreLocation::shownLocationKeepsTheRest()
{
    QCOMPARE(shownStoreLocation(u" postgresql://office:S3cretPW@db.example:5433/q?sslmode=prefer"
                                "&password=S3cretPW&options=-c%20password%3DS3cretPW "_s),
             u"postgresql://office@db.example:5433/q?sslmode=prefer"_s);
    QCOMPARE(shownStoreLocation(u"/srv/office.dkt"_s),
             QDir::toNativeSeparators(u"/srv/office.dkt"_s));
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
