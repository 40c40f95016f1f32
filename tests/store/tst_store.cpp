/*
 * Checks the rules a store enforces in its tables, and the functions that read and write contract
 * types and the office profile on top of them. Each test starts from a fixture store, open as
 * m_store, and reaches the tables through those functions or through raw SQL, so that a rule is
 * proved against the engine and not only against the calling code. The tests run on a store file
 * or on a store on the test server; what only one engine can show is skipped or cut short on the
 * other.
 */
#include "RawStoreAccess.h"
#include "StoreFixture.h"
#include "store/ContractTypeTables.h"
#include "store/OfficeProfileTable.h"
#include "store/Store.h"
#include "store/StoreFile.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// The rules the store enforces itself, whatever code writes to it.
class TestStore : public QObject, StoreFixtureTest {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newStoreHasSystemTablesAndNoRows();
    void textRules_data();
    void textRules();
    void integerRanges_data();
    void integerRanges();
    void contractsKeyIsUniqueWithoutRegardToCase();
    void failedStatementLeavesNothingHalfWritten();
    void newContractTypeHasOnlyItsOpeningRow();
    void contractTypeKeyRefusesNullAndDuplicates();
    void contractTypeRowsRoundTrip();
    void rowNumbering_data();
    void rowNumbering();
    void tableNamesCompareWithoutRegardToCase();
    void hostileTableNamesStayOneIdentifier_data();
    void hostileTableNamesStayOneIdentifier();
    void userInfoRoundTripKeepsNullApartFromText();
    void openRefusesMissingAndForeignFiles();
    void unpreparedStatementFailsWithTheEngineReason_data();
    void unpreparedStatementFailsWithTheEngineReason();
    void aTypeLockHoldsOnlyItsOwnStore();

private:
    Result<void> insert(const QString& statement, const QVariantList& values);
};

void TestStore::init()
{
    QVERIFY(setUpFixture());
}

void TestStore::cleanup()
{
    // The busy wait is set through a static function and so outlasts the test that shortens it,
    // aTypeLockHoldsOnlyItsOwnStore. It is put back here because cleanup also runs when a check
    // has failed and left the test early.
    Store::setBusyWait(5000);
    tearDownFixture();
}

// Binds the values to the question marks by position, so their number and order must follow the
// statement. Running the query through Store::exec turns an engine's refusal into a Result whose
// message and file the tests can check.
Result<void> TestStore::insert(const QString& statement, const QVariantList& values)
{
    QSqlQuery query(RawStoreAccess::database(*m_store));
    query.prepare(statement);
    for (const QVariant& value : values)
        query.addBindValue(value);
    return m_store->exec(query);
}

void TestStore::newStoreHasSystemTablesAndNoRows()
{
    // An unreadable list becomes an empty one and fails the comparison, which covers the order of
    // the names too.
    const QStringList tables = m_store->tableNames().valueOr({});
    QCOMPARE(tables, (QStringList{u"Contracts"_s, u"ContractDetail"_s, u"Userinfo"_s}));
    for (const QString& table : tables) {
        QSqlQuery count(RawStoreAccess::database(*m_store));
        QVERIFY(count.exec(u"SELECT count(*) FROM "_s + quoteIdentifier(table)));
        QVERIFY(count.next());
        QCOMPARE(count.value(0).toInt(), 0);
    }
    // Only a file carries the marks.
    if (!m_store->isFile())
        return;
    QSqlQuery marks(RawStoreAccess::database(*m_store));
    QVERIFY(marks.exec(u"PRAGMA application_id"_s) && marks.next());
    // SQLite keeps application_id in the header of the database file and leaves it 0 unless a
    // program sets it, so any other number shows that the store was marked.
    QVERIFY(marks.value(0).toInt() != 0);
}

void TestStore::textRules_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("accepted");

    // A null QVariant that still has a type binds as SQL Null, which the columns accept, unlike
    // the zero-length text in the second row.
    const QVariant null(QMetaType::fromType<QString>());
    QTest::newRow("Text(50) Null") << u"FName"_s << null << true;
    QTest::newRow("Text(50) zero-length") << u"FName"_s << QVariant(u""_s) << false;
    QTest::newRow("Text(50) one space") << u"FName"_s << QVariant(u" "_s) << true;
    QTest::newRow("Text(50) 50 chars") << u"FName"_s << QVariant(QString(50, u'x')) << true;
    QTest::newRow("Text(50) 51 chars") << u"FName"_s << QVariant(QString(51, u'x')) << false;
    // In UTF-8 each ë takes two bytes, so this value is 100 bytes long: the limit of 50 counts
    // characters, not bytes.
    QTest::newRow("Text(50) 50 non-ASCII") << u"FName"_s << QVariant(QString(50, u'ë')) << true;
    QTest::newRow("Text(70) 70 chars") << u"FAdd1"_s << QVariant(QString(70, u'x')) << true;
    QTest::newRow("Text(70) 71 chars") << u"FAdd2"_s << QVariant(QString(71, u'x')) << false;
    QTest::newRow("Text(100) 100 chars") << u"FPath"_s << QVariant(QString(100, u'x')) << true;
    QTest::newRow("Text(100) 101 chars") << u"FPath"_s << QVariant(QString(101, u'x')) << false;
    QTest::newRow("Text(30) 31 chars") << u"Identifier"_s << QVariant(QString(31, u'x')) << false;
    QTest::newRow("Text number") << u"FPhone"_s << QVariant(42) << true; // stored as its text
}

void TestStore::textRules()
{
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(bool, accepted);

    // A column name cannot be bound as a parameter, so it is put into the statement, and only the
    // value is bound. The columns not named stay Null.
    const Result<void> inserted =
        insert(u"INSERT INTO \"Userinfo\" (%1) VALUES (?)"_s.arg(column), {value});
    QCOMPARE(inserted.ok(), accepted);
    if (!accepted) {
        // The refusal has to come from the table's own CHECK rule. SQLite and PostgreSQL both use
        // that word in the error, but not in the same letter case.
        QVERIFY(inserted.failure().message.contains(u"CHECK"_s, Qt::CaseInsensitive));
        QCOMPARE(inserted.failure().file, m_store->path());
    }
}

void TestStore::integerRanges_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("accepted");

    // Forder holds a signed 16-bit number, -32768 to 32767, and the Long columns a signed 32-bit
    // one. Each limit is tried together with the first number beyond it.
    QTest::newRow("Integer low") << u"Forder"_s << QVariant(-32768) << true;
    QTest::newRow("Integer high") << u"Forder"_s << QVariant(32767) << true;
    QTest::newRow("Integer too high") << u"Forder"_s << QVariant(32768) << false;
    QTest::newRow("Integer too low") << u"Forder"_s << QVariant(-32769) << false;
    // An ordinary SQLite column declared as a number still stores text that does not convert, so
    // the table needs a rule of its own to refuse this.
    QTest::newRow("Integer text") << u"Forder"_s << QVariant(u"abc"_s) << false;
    QTest::newRow("Long high") << u"Question"_s << QVariant(qint64(2147483647)) << true;
    QTest::newRow("Long too high") << u"Question"_s << QVariant(qint64(2147483648LL)) << false;
    QTest::newRow("Long too low") << u"Response"_s << QVariant(qint64(-2147483649LL)) << false;
}

void TestStore::integerRanges()
{
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(bool, accepted);

    QVERIFY(createContractType(*m_store, u"Fees"_s));
    // Forder is in the table of a contract type, the other columns tested are in ContractDetail.
    // The new type already has its row 0, so 0 cannot serve as an accepted value here: the key
    // would refuse it whatever the range rule says.
    const QString statement = column == u"Forder"_s
                                  ? u"INSERT INTO \"Fees\" (Forder) VALUES (?)"_s
                                  : u"INSERT INTO \"ContractDetail\" (%1) VALUES (?)"_s.arg(column);
    QCOMPARE(insert(statement, {value}).ok(), accepted);
}

void TestStore::contractsKeyIsUniqueWithoutRegardToCase()
{
    const QString statement = u"INSERT INTO \"Contracts\" (Fname, Ftype) VALUES (?, ?)"_s;
    QVERIFY(insert(statement, {u"Smith"_s, u"Fees"_s}));
    QVERIFY(!insert(statement, {u"SMITH"_s, u"Fees"_s}));
    // SQLite lets Null into a primary key that is not an integer one unless the column forbids it,
    // so this case is tested apart from the duplicate.
    QVERIFY(!insert(statement, {QVariant(QMetaType::fromType<QString>()), u"Fees"_s}));

    QSqlQuery query(RawStoreAccess::database(*m_store));
    query.prepare(u"SELECT Fname FROM \"Contracts\" WHERE Fname = ?"_s);
    query.addBindValue(u"smith"_s);
    QVERIFY(query.exec() && query.next());
    // The search ignores case, but the name comes back in the spelling it was saved with.
    QCOMPARE(query.value(0).toString(), u"Smith"_s);
}

void TestStore::failedStatementLeavesNothingHalfWritten()
{
    // A transaction whose second statement breaks a rule keeps none of its work.
    Result<void> refused = success();
    {
        // Nothing commits this transaction, so the end of the scope rolls it back and contract
        // "A", accepted a moment before, goes with it.
        StoreTransaction transaction(*m_store);
        QVERIFY(transaction.begun());
        QVERIFY(
            insert(u"INSERT INTO \"Contracts\" (Fname, Ftype) VALUES (?, ?)"_s, {u"A"_s, u"T"_s}));
        // The result is kept in a variable outside the scope so that its message can still be
        // checked once the transaction is gone.
        refused = insert(u"INSERT INTO \"ContractDetail\" (ContractName) VALUES (?)"_s, {u""_s});
        QVERIFY(!refused);
    }
    // The count waits until the transaction has ended: after a failed statement PostgreSQL refuses
    // every further query in the same transaction.
    QSqlQuery count(RawStoreAccess::database(*m_store));
    QVERIFY(count.exec(u"SELECT count(*) FROM \"Contracts\""_s) && count.next());
    QCOMPARE(count.value(0).toInt(), 0);
    QVERIFY(refused.failure().message.contains(u"CHECK"_s, Qt::CaseInsensitive));
}

void TestStore::newContractTypeHasOnlyItsOpeningRow()
{
    QVERIFY(createContractType(*m_store, u"Fees"_s));
    // The type is asked for in another letter case than it was created with, and must still be
    // found.
    const auto rows = contractTypeRows(*m_store, u"fees"_s);
    QVERIFY(rows);
    QCOMPARE(rows->size(), 1);
    QCOMPARE(rows->first(), ContractTypeRow{}); // Forder 0, every other column Null

    QSqlQuery columns(RawStoreAccess::database(*m_store));
    // LIMIT 0 returns no rows, yet the query's record still describes all the columns.
    QVERIFY(columns.exec(u"SELECT * FROM \"Fees\" LIMIT 0"_s));
    // A server keeps the names in lower case; both engines compare them without regard to case.
    QStringList names;
    for (int i = 0; i < columns.record().count(); ++i) {
        const QString name = columns.record().fieldName(i);
        // Raising the first letter is enough, since these names have no other capital: "fansw1"
        // becomes "Fansw1".
        names << (m_store->isFile() ? name : name.left(1).toUpper() + name.mid(1));
    }
    // Forder and Fquests, seven pairs of Fansw and Ftext, then Fend: 2 + 14 + 1 = 17. The seventh
    // pair therefore starts at index 2 + 6 * 2 = 14.
    QCOMPARE(names.size(), 17);
    QCOMPARE(names.mid(0, 4), (QStringList{u"Forder"_s, u"Fquests"_s, u"Fansw1"_s, u"Ftext1"_s}));
    QCOMPARE(names.mid(14), (QStringList{u"Fansw7"_s, u"Ftext7"_s, u"Fend"_s}));
}

void TestStore::contractTypeKeyRefusesNullAndDuplicates()
{
    QVERIFY(createContractType(*m_store, u"Fees"_s));
    // createContractType has already written row 0, so a second 0 is a duplicate. The Null number
    // after it is refused by the key as well.
    QVERIFY(!insert(u"INSERT INTO \"Fees\" (Forder) VALUES (?)"_s, {0}));
    QVERIFY(!insert(u"INSERT INTO \"Fees\" (Forder) VALUES (?)"_s,
                    {QVariant(QMetaType::fromType<int>())}));
    QVERIFY(!insert(u"INSERT INTO \"Fees\" (Forder, Fquests) VALUES (?, ?)"_s, {1, u""_s}));
    QVERIFY(insert(u"INSERT INTO \"Fees\" (Forder, Fquests, Fansw1) VALUES (?, ?, ?)"_s,
                   {1, u"How many children?"_s, QString(150, u'a')}));
    // Number 2 is still free, so only the length can be the reason here: 150 characters were
    // accepted in the row before, and 151 are one too many.
    QVERIFY(
        !insert(u"INSERT INTO \"Fees\" (Forder, Fansw1) VALUES (?, ?)"_s, {2, QString(151, u'a')}));
    // The opening row and the accepted row 1 are all that remain; none of the refused inserts left
    // a row.
    QCOMPARE(contractTypeRows(*m_store, u"Fees"_s)->size(), 2);
}

void TestStore::contractTypeRowsRoundTrip()
{
    QVERIFY(createContractType(*m_store, u"Fees"_s));
    ContractTypeRow question;
    question.forder = 1;
    question.fquests = u"How many days?"_s;
    // Indexes 0 and 6 are the first and last of the seven answers, Fansw1 and Fansw7, so a shift
    // between array index and column number would show. The answers between them stay Null and
    // must come back so.
    question.fansw[0] = u"Five"_s;
    question.ftext[0] = u"Full-time care.\r\nFees <<F6>>."_s;
    question.fansw[6] = u"One"_s;
    // A single space is a value of its own: it must not come back trimmed or as Null.
    question.fend = u" "_s;
    QVERIFY(writeContractTypeRow(*m_store, u"Fees"_s, question));

    ContractTypeRow opening;
    opening.fend = u"This agreement is made between"_s;
    QVERIFY(writeContractTypeRow(*m_store, u"Fees"_s, opening)); // replaces the opening row

    // The opening row was written last but is expected first, so the rows have to come back by
    // number and not in the order of writing.
    QCOMPARE(*contractTypeRows(*m_store, u"Fees"_s), (QList<ContractTypeRow>{opening, question}));

    ContractTypeRow empty = question;
    empty.fansw[1] = u""_s; // the store refuses zero-length text; the row stays as it was
    QVERIFY(!writeContractTypeRow(*m_store, u"Fees"_s, empty));
    QCOMPARE(contractTypeRows(*m_store, u"Fees"_s)->at(1), question);
}

void TestStore::rowNumbering_data()
{
    QTest::addColumn<QVariantList>("numbers");
    QTest::addColumn<QString>("problem");

    const QVariant null(QMetaType::fromType<int>());
    // The numbers go in out of order on purpose: the order in which rows were inserted is not a
    // problem to report.
    QTest::newRow("in order") << QVariantList{2, 0, 1} << QString();
    QTest::newRow("opening row only") << QVariantList{0} << QString();
    QTest::newRow("no rows") << QVariantList{} << u"it has no rows"_s;
    QTest::newRow("null") << QVariantList{0, 1, null}
                          << u"a row has no number (its Forder is empty or not a whole number)"_s;
    QTest::newRow("text") << QVariantList{0, 1, u"two"_s}
                          << u"a row has no number (its Forder is empty or not a whole number)"_s;
    QTest::newRow("fraction")
        << QVariantList{0, 1.5}
        << u"a row has no number (its Forder is empty or not a whole number)"_s;
    // Rows 0 and 1 are in order here, so the negative number is the only thing to report.
    QTest::newRow("negative") << QVariantList{0, 1, -1} << u"a row is numbered -1"_s;
    QTest::newRow("repeated") << QVariantList{0, 1, 2, 2, 3} << u"two rows are numbered 2"_s;
    QTest::newRow("gap") << QVariantList{0, 1, 3} << u"no row is numbered 2"_s;
    // A missing 0 gets its own message and is not reported as a gap in the numbers.
    QTest::newRow("no opening row") << QVariantList{1, 2} << u"it has no opening row numbered 0"_s;
}

void TestStore::rowNumbering()
{
    QFETCH(QVariantList, numbers);
    QFETCH(QString, problem);

    // A table as another program may have made it: no key and no rules on Forder.
    if (testStoresOnServer())
        QSKIP("Columns without a type, which hold such rows, exist only in a store file.");
    // Without declared types SQLite keeps each value just as it is bound, so Null, text, 1.5 and
    // repeated numbers can all be stored.
    QVERIFY(
        m_store->exec(u"CREATE TABLE \"Fees\" (Forder, Fquests, Fansw1, Ftext1, Fansw2, Ftext2, "
                      "Fansw3, Ftext3, Fansw4, Ftext4, Fansw5, Ftext5, Fansw6, Ftext6, Fansw7, "
                      "Ftext7, Fend)"_s));
    for (const QVariant& number : numbers)
        QVERIFY(insert(u"INSERT INTO \"Fees\" (Forder) VALUES (?)"_s, {number}));

    const Result<QList<ContractTypeRow>> rows = contractTypeRows(*m_store, u"Fees"_s);
    // Reading succeeds even when the numbers are bad, and every row is returned. Judging them is
    // left to contractTypeRowsProblem, which gives an empty text when nothing is wrong.
    QVERIFY(rows);
    QCOMPARE(rows->size(), numbers.size());
    QCOMPARE(contractTypeRowsProblem(*rows), problem);
}

void TestStore::tableNamesCompareWithoutRegardToCase()
{
    QVERIFY(createContractType(*m_store, u"Fees"_s));
    QVERIFY(!createContractType(*m_store, u"FEES"_s));
    // A contract type cannot take the name of a system table, in whatever letter case.
    QVERIFY(!createContractType(*m_store, u"userinfo"_s));
    // Each fallback is the opposite of the expected answer, so a lookup that fails cannot pass for
    // a right one.
    QVERIFY(m_store->hasTable(u"fEEs"_s).valueOr(false));
    QVERIFY(m_store->hasTable(u"USERINFO"_s).valueOr(false));
    QVERIFY(!m_store->hasTable(u"Discounts"_s).valueOr(true));
    // System tables are not listed as types, and the two refused creations have added nothing.
    QCOMPARE(listContractTypes(*m_store).valueOr({}), QStringList{u"Fees"_s});
}

void TestStore::hostileTableNamesStayOneIdentifier_data()
{
    QTest::addColumn<QString>("name");
    // If the quotes inside the name were not doubled, the first would end the identifier after the
    // x, and the DROP TABLE behind it would be read as a statement of its own.
    QTest::newRow("double quotes") << u"x\"; DROP TABLE \"Contracts"_s;
    QTest::newRow("brackets") << u"a]; drop table [Userinfo"_s;
    // The quotes belong to the name, so this is a different table from Contracts and may be
    // created beside it.
    QTest::newRow("already quoted") << u"\"Contracts\""_s;
    QTest::newRow("bracketed") << u"[ContractDetail]"_s;
    // SQLite calls the opened database "main", so without quoting this name would mean the
    // existing Contracts table.
    QTest::newRow("dotted") << u"main.Contracts"_s;
    QTest::newRow("single quote") << u"O'Brien's fees"_s;
    QTest::newRow("comment") << u"fees -- and /* more"_s;
}

void TestStore::hostileTableNamesStayOneIdentifier()
{
    QFETCH(QString, name);

    const Result<void> created = createContractType(*m_store, name);
    QVERIFY2(created, failureText(created).constData());
    // The name must come back character for character, and as one type only. The checks after it
    // show that the system tables survived.
    QCOMPARE(listContractTypes(*m_store).valueOr({}), QStringList{name});
    QVERIFY(m_store->hasTable(u"Contracts"_s).valueOr(false));
    QVERIFY(m_store->hasTable(u"ContractDetail"_s).valueOr(false));
    QVERIFY(m_store->hasTable(u"Userinfo"_s).valueOr(false));
    const auto rows = contractTypeRows(*m_store, name);
    QVERIFY(rows);
    QCOMPARE(rows->size(), 1);
    QVERIFY(isValidStore(m_store->path()));
}

void TestStore::userInfoRoundTripKeepsNullApartFromText()
{
    // No row is no failure.
    const Result<std::optional<OfficeProfileRow>> none = readOfficeProfileRow(*m_store);
    QVERIFY(none);
    QCOMPARE(*none, std::nullopt);

    QVERIFY(addBlankOfficeProfileRow(*m_store));
    // A blank field holds one space, since the table refuses zero-length text. The export path is
    // the exception and starts as Null.
    const OfficeProfileRow blank{u" "_s, u" "_s, u" "_s, u" "_s, std::nullopt, u" "_s};
    QCOMPARE(readOfficeProfileRow(*m_store).valueOr(std::nullopt), std::optional(blank));

    const OfficeProfileRow office{u"Little Acorns"_s, u"1 Oak Lane"_s,      std::nullopt,
                                  u"555 0100"_s,      u"/srv/export.mrg"_s, u"<<F2>> <<F3>>"_s};
    // The blank row is replaced, Null included: the third field must read back as Null and not as
    // an empty text.
    QVERIFY(writeOfficeProfileRow(*m_store, office));
    QCOMPARE(readOfficeProfileRow(*m_store).valueOr(std::nullopt), std::optional(office));

    // A refused value leaves the row as it was.
    OfficeProfileRow tooLong = office;
    // One character over the 50 that FName allows.
    tooLong.fname = QString(51, u'x');
    QVERIFY(!writeOfficeProfileRow(*m_store, tooLong));
    QCOMPARE(readOfficeProfileRow(*m_store).valueOr(std::nullopt), std::optional(office));

    // A table that cannot be read is a failure, not a missing row.
    QVERIFY(m_store->exec(u"DROP TABLE \"Userinfo\""_s));
    QVERIFY(!readOfficeProfileRow(*m_store));
}

void TestStore::openRefusesMissingAndForeignFiles()
{
    Store other;
    const QString missing = m_fixture->filePath(u"missing.dkt"_s);
    const Result<void> openedMissing = other.open(missing);
    QVERIFY(!openedMissing);
    QCOMPARE(openedMissing.failure().file, missing);
    QVERIFY(!QFileInfo::exists(missing)); // opening never creates a file

    const QString text = m_fixture->filePath(u"notes.txt"_s);
    QFile file(text);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("These are not the tables you are looking for.\n");
    file.close();
    // SQLite opens a file without looking at its content, and finds out that it is no database
    // only at the first read. A refusal at this point therefore means that open has read from the
    // file.
    const Result<void> openedText = other.open(text);
    QVERIFY(!openedText);
    // After a refusal the Store must count as closed, or a caller could go on working with a file
    // that is no store.
    QVERIFY(!other.isOpen());
    QVERIFY(!openedText.failure().message.isEmpty());
    QCOMPARE(openedText.failure().file, text);
}

void TestStore::aTypeLockHoldsOnlyItsOwnStore()
{
    if (!testStoresOnServer())
        QSKIP("A store file is locked whole by the engine.");
    // Two stores on one server, each with a type "Fees".
    TestServerSchema otherSchema;
    QVERIFY2(!otherSchema.location().isEmpty(), qPrintable(otherSchema.error()));
    QVERIFY(createStore(otherSchema.location()));
    QVERIFY(createContractType(*m_store, u"Fees"_s));
    // The last lock below has to wait out the whole busy time before it fails, so the wait is cut
    // from 5000 to 300. cleanup sets it back.
    Store::setBusyWait(300);
    // Locks only come into conflict between connections, so the store under test is opened twice
    // here, besides m_store.
    Store editing, sameStore, otherStore;
    QVERIFY(editing.open(m_fixture->storePath()));
    QVERIFY(sameStore.open(m_fixture->storePath()));
    QVERIFY(otherStore.open(otherSchema.location()));
    QVERIFY(createContractType(otherStore, u"Fees"_s));

    // This transaction stays open to the end of the test, because its lock is what the last
    // attempt must run into. All the transactions are declared after their stores and so are
    // destroyed before them.
    StoreTransaction edit(editing, TransactionMode::Write);
    QVERIFY(edit.begun());
    QVERIFY(lockContractType(editing, u"Fees"_s));

    // The other store's "Fees" is another table: its edit goes ahead at once.
    StoreTransaction elsewhere(otherStore, TransactionMode::Write);
    QVERIFY(elsewhere.begun());
    const Result<void> otherLocked = lockContractType(otherStore, u"Fees"_s);
    QVERIFY2(otherLocked, failureText(otherLocked).constData());
    QVERIFY(elsewhere.commit());

    // The same store's type, in any letter case, waits for the edit and then gives up as busy.
    StoreTransaction second(sameStore, TransactionMode::Write);
    QVERIFY(second.begun());
    const Result<void> sameLocked = lockContractType(sameStore, u"FEES"_s);
    QVERIFY(!sameLocked);
    // Being busy is told apart from other failures, since it passes once the other edit ends.
    QVERIFY2(sameLocked.failure().isStoreBusy(), failureText(sameLocked).constData());
}

QTEST_GUILESS_MAIN(TestStore)
#include "tst_store.moc"

void TestStore::unpreparedStatementFailsWithTheEngineReason_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("column");

    // Each row pairs a write with the column that its table lacks: FAdd2 is left out of the new
    // Userinfo, Fansw7 out of the new Fees.
    QTest::newRow("profile update") << u"update profile"_s << u"FAdd2"_s;
    QTest::newRow("profile insert") << u"insert profile"_s << u"FAdd2"_s;
    QTest::newRow("blank profile") << u"blank profile"_s << u"FAdd2"_s;
    QTest::newRow("question row") << u"question row"_s << u"Fansw7"_s;
}

void TestStore::unpreparedStatementFailsWithTheEngineReason()
{
    QFETCH(QString, operation);
    QFETCH(QString, column);

    // A table that lost a column the program writes (a store damaged or edited elsewhere).
    QVERIFY(m_store->exec(u"DROP TABLE \"Userinfo\""_s));
    QVERIFY(m_store->exec(
        u"CREATE TABLE \"Userinfo\" (FName TEXT, FAdd1 TEXT, FPhone TEXT, FPath TEXT, Identifier TEXT)"_s));
    // Saving a profile updates the row that is there or inserts one if there is none. This row
    // selects the update; without it the same call takes the insert.
    if (operation == u"update profile"_s)
        QVERIFY(m_store->exec(u"INSERT INTO \"Userinfo\" (FName) VALUES ('Acorns')"_s));
    QVERIFY(m_store->exec(u"CREATE TABLE \"Fees\" (Forder SMALLINT PRIMARY KEY, Fquests TEXT, "
                          u"Fansw1 TEXT, Ftext1 TEXT, "
                          "Fansw2 TEXT, Ftext2 TEXT, Fansw3 TEXT, Ftext3 TEXT, Fansw4 TEXT, Ftext4 "
                          "TEXT, Fansw5 TEXT, "
                          "Ftext5 TEXT, Fansw6 TEXT, Ftext6 TEXT, Ftext7 TEXT, Fend TEXT)"_s));

    const OfficeProfileRow row{u"Birches"_s, u"2 Elm"_s, u"Oakham"_s, u"1"_s, std::nullopt, u" "_s};
    ContractTypeRow question;
    question.forder = 1;
    question.fquests = u"How many days?"_s;
    // Both "update profile" and "insert profile" fall through to the last branch and differ only
    // in whether Userinfo holds a row.
    const Result<void> done =
        operation == u"question row"_s    ? writeContractTypeRow(*m_store, u"Fees"_s, question)
        : operation == u"blank profile"_s ? addBlankOfficeProfileRow(*m_store)
                                          : writeOfficeProfileRow(*m_store, row);

    QVERIFY(!done);
    // The engine's own words name the missing column; running the statement anyway would only
    // have said that the values did not match the parameters.
    QVERIFY2(done.failure().message.contains(column, Qt::CaseInsensitive),
             qPrintable(done.failure().message));
    QVERIFY2(!done.failure().message.contains(u"Parameter count"_s),
             qPrintable(done.failure().message));
    QCOMPARE(done.failure().file, m_fixture->storePath());
    // A missing column does not go away by waiting, so the failure must not look like a busy
    // store.
    QVERIFY(!done.failure().isStoreBusy());
}
