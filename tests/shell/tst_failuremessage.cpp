/*
 * Follows a store failure from the engine's error to the message a user reads. One table hands
 * made-up QSqlError values to the dialect of a location and compares the Failure::Kind that comes
 * back; another hands a Failure of a given kind to showFailure and reads what the scripted UI
 * services recorded. The last test joins both halves with a real write that the engine refuses. Qt
 * Test runs init and cleanup around each data row, so no row sees the messages of another.
 */
#include "ScriptedUiServices.h"
#include "StoreFixture.h"
#include "common/FailureMessage.h"
#include "store/Store.h"
#include "store/StoreDialect.h"
#include "store/StoreFile.h"
#include "store/StoreLocation.h"

#include <QSqlError>
#include <QTest>

using namespace Qt::StringLiterals;

// Failures of a common cause: the store tells them apart by the engine's codes, the windows tell
// them in one plain sentence and keep the engine's text as the details.
class TestFailureMessage : public QObject, StoreFixtureTest {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void causeFromTheEngine_data();
    void causeFromTheEngine();
    void plainWords_data();
    void plainWords();
    void readOnlyStoreWrittenTo();
};

void TestFailureMessage::init()
{
    // No store file is needed for the two tables; readOnlyStoreWrittenTo makes its own. If this
    // check fails, Qt Test skips the test function, so nothing runs on a half-built fixture.
    QVERIFY(setUpFixture(StoreFixture::StoreFile::None));
}

void TestFailureMessage::cleanup()
{
    tearDownFixture();
}

void TestFailureMessage::causeFromTheEngine_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("databaseText");
    QTest::addColumn<int>("type"); // QSqlError::ErrorType
    // Empty in the rows that model a failed connection, so there the kind has to come from the
    // error type and the text.
    QTest::addColumn<QString>("code");
    QTest::addColumn<Failure::Kind>("kind");

    const QString file = u"office.dkt"_s;
    const QString server = u"postgresql://desk@server/office"_s;
    // Held as int to match the column declared above, since Qt Test checks the type of each value
    // streamed into a row. The test casts it back to ErrorType.
    const int statement = QSqlError::StatementError;
    const int connection = QSqlError::ConnectionError;
    QTest::newRow("file: read-only") << file << u"attempt to write a readonly database"_s
                                     << statement << u"8"_s << Failure::Kind::ReadOnly;
    // An extended code keeps the primary code in its low byte: 1544 is 6 * 256 + 8, so it has to
    // give the same kind as the plain 8 in the row above.
    QTest::newRow("file: read-only folder (extended code)")
        << file << u"attempt to write a readonly database"_s << statement << u"1544"_s
        << Failure::Kind::ReadOnly;
    QTest::newRow("file: disk full") << file << u"database or disk is full"_s << statement
                                     << u"13"_s << Failure::Kind::DiskFull;
    QTest::newRow("file: busy") << file << u"database is locked"_s << statement << u"5"_s
                                << Failure::Kind::StoreBusy;
    QTest::newRow("file: damaged") << file << u"database disk image is malformed"_s << statement
                                   << u"11"_s << Failure::Kind::DamagedStore;
    // A code with no kind of its own ends as Other, for which the engine's text is shown instead
    // of a guess at the cause.
    QTest::newRow("file: other") << file << u"no such column: x"_s << statement << u"1"_s
                                 << Failure::Kind::Other;
    QTest::newRow("server: refused connection")
        << server
        << u"connection to server at \"server\" (10.0.0.5), port 5432 failed: Connection refused"_s
        << connection << QString() << Failure::Kind::ServerUnreachable;
    QTest::newRow("server: unknown host")
        << server << u"could not translate host name \"server\" to address"_s << connection
        << QString() << Failure::Kind::ServerUnreachable;
    // Here the lost connection arrives as a statement error with a code, so the error type alone
    // cannot decide on ServerUnreachable.
    QTest::newRow("server: connection lost") << server << u"terminating connection"_s << statement
                                             << u"08006"_s << Failure::Kind::ServerUnreachable;
    // Same error type and same empty code as the refused connection, yet Other: a server that
    // rejects a password has been reached. The text alone separates the two.
    QTest::newRow("server: wrong password")
        << server << u"password authentication failed for user \"desk\""_s << connection
        << QString() << Failure::Kind::Other;
    QTest::newRow("server: no privilege") << server << u"permission denied for table userinfo"_s
                                          << statement << u"42501"_s
                                          << Failure::Kind::PermissionDenied;
    // The row above can go by its code; this one has none, so PermissionDenied must be found from
    // the text.
    QTest::newRow("server: no privilege to connect")
        << server << u"permission denied for database \"office\""_s << connection << QString()
        << Failure::Kind::PermissionDenied;
    QTest::newRow("server: disk full") << server << u"could not extend file"_s << statement
                                       << u"53100"_s << Failure::Kind::DiskFull;
}

void TestFailureMessage::causeFromTheEngine()
{
    QFETCH(QString, location);
    QFETCH(QString, databaseText);
    QFETCH(int, type);
    QFETCH(QString, code);
    QFETCH(Failure::Kind, kind);

    // The location picks the dialect, which lets one test body serve both the file rows and the
    // server rows.
    const Result<StoreLocation> parsed = StoreLocation::parse(location);
    QVERIFY(parsed);
    const std::unique_ptr<StoreDialect> dialect = StoreDialect::forLocation(*parsed);
    // The arguments are driver text, database text, type and native code, in that order. The
    // driver text is the same in each row, so it cannot be what tells the kinds apart.
    const QSqlError error(u"Unable to execute statement"_s, databaseText, QSqlError::ErrorType(type),
                          code);
    QCOMPARE(dialect->failureKind(error), kind);
}

void TestFailureMessage::plainWords_data()
{
    QTest::addColumn<Failure::Kind>("kind");
    QTest::addColumn<QString>("words"); // what the sentence says; empty: the engine's text shows

    QTest::newRow("read-only") << Failure::Kind::ReadOnly << u"can only be read"_s;
    QTest::newRow("disk full") << Failure::Kind::DiskFull << u"is full"_s;
    QTest::newRow("busy") << Failure::Kind::StoreBusy << u"in use at another desk"_s;
    QTest::newRow("damaged") << Failure::Kind::DamagedStore << u"Restore it from a backup"_s;
    QTest::newRow("server unreachable")
        << Failure::Kind::ServerUnreachable << u"server cannot be reached"_s;
    QTest::newRow("permission denied")
        << Failure::Kind::PermissionDenied << u"refused access to your user name"_s;
    QTest::newRow("anything else") << Failure::Kind::Other << QString();
}

void TestFailureMessage::plainWords()
{
    QFETCH(Failure::Kind, kind);
    QFETCH(QString, words);

    // An engine text that is easy to recognise, so the checks below can tell whether it ended up
    // in the message or in its details.
    const Failure failure{u"engine text 1234"_s, u"office.dkt"_s, kind};
    showFailure(*m_ui, u"The profile could not be saved."_s, failure);
    // Checked before first() is called, which needs a list that is not empty.
    QCOMPARE(m_ui->messages.size(), 1);
    const ScriptedUiServices::Message& shown = m_ui->messages.first();
    QVERIFY(shown.text.startsWith(u"The profile could not be saved.\n"_s));
    QCOMPARE(shown.icon, MessageIcon::Exclamation);
    // Without a plain sentence the engine's text closes the message and the details stay empty, so
    // it is not told twice. With one, the text moves to the details as a whole.
    if (words.isEmpty()) {
        QVERIFY(shown.text.endsWith(u"engine text 1234"_s));
        QCOMPARE(shown.details, QString());
    } else {
        QVERIFY2(shown.text.contains(words), qPrintable(shown.text));
        QVERIFY(!shown.text.contains(u"engine text"_s));
        QCOMPARE(shown.details, u"engine text 1234"_s);
    }
}

void TestFailureMessage::readOnlyStoreWrittenTo()
{
    // The engine's own refusal, as a store that can only be read gives it.
    const QString path = m_fixture->filePath(u"office.dkt"_s);
    QVERIFY(createStoreFile(path));
    Store store;
    QVERIFY(store.open(path, Store::Access::ReadOnly));
    // The statement names a table the store has. Otherwise the engine would complain of the
    // missing table and the kind would not be ReadOnly.
    const Result<void> written = store.exec(u"DELETE FROM Userinfo"_s);
    QVERIFY(!written);
    QCOMPARE(written.failure().kind, Failure::Kind::ReadOnly);

    showFailure(*m_ui, u"The office profile could not be saved."_s, written.failure());
    QVERIFY2(m_ui->messages.first().text.contains(u"can only be read"_s),
             qPrintable(m_ui->messages.first().text));
    // The engine writes "readonly" as one word while the plain sentence says "can only be read",
    // so this finds the engine's own text.
    QVERIFY2(m_ui->messages.first().details.contains(u"readonly"_s),
             qPrintable(m_ui->messages.first().details));
}

QTEST_MAIN(TestFailureMessage)
#include "tst_failuremessage.moc"
