#include "RawStoreAccess.h"
#include "StoreFixture.h"
#include "StoreSnapshot.h"
#include "authoring/ContractTypes.h"
#include "store/ContractTypeStore.h"
#include "store/ContractTypeTables.h"
#include "store/Store.h"
#include "store/StoreFile.h"

#include <QSqlQuery>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString ampersand = u"Contract names cannot include an ampersand!"_s;
const QString period = u"Contract names cannot include an period!"_s;
const QString exclamation = u"Contract names cannot include an exclamation point!"_s;
const QString accentGrave = u"Contract names cannot include an accent grave!"_s;
const QString bracket = u"Contract names cannot include a bracket!"_s;
const QString msys = u"Contract names cannot begin with 'MSys'!"_s;
const QString inUse = u"A Contract already exists with the specified name or this name is used by "
                      "another part of the database!"_s;
const QString blank = u"Please type a name for the new contract!"_s;
const QString tooLong = u"Contract names cannot be longer than 50 characters!"_s;

// A name of `count` characters, each outside the 16-bit range when `wide`.
QString nameOfLength(int count, bool wide = false)
{
    return wide ? QString::fromUcs4(std::u32string(std::size_t(count), U'\U0001F600').c_str())
                : QString(count, u'n');
}

} // namespace

// Naming and removing contract types in the store, without windows.
class TestContractTypes : public QObject, StoreFixtureTest {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void validateContractName_data();
    void validateContractName();
    void namesInUseCoverEverythingATableCollidesWith();
    void deleteContractType_data();
    void deleteContractType();
    void failedDeleteChangesNothing_data();
    void failedDeleteChangesNothing();
    void deleteOnlyRemovesContractTypes_data();
    void deleteOnlyRemovesContractTypes();
};

void TestContractTypes::init()
{
    QVERIFY(setUpFixture());
}

void TestContractTypes::cleanup()
{
    tearDownFixture();
}

void TestContractTypes::validateContractName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message"); // empty: accepted

    QTest::newRow("plain") << u"Outings"_s << QString();
    QTest::newRow("spaces at either end are not tested") << u"  Outings  "_s << QString();
    QTest::newRow("quotes and semicolons are allowed")
        << u"O'Brien's \"fees\"; drop table Contracts"_s << QString();

    QTest::newRow("ampersand") << u"Fees & Co"_s << ampersand;
    QTest::newRow("period") << u"Fees 2.0"_s << period;
    QTest::newRow("exclamation point") << u"Fees!"_s << exclamation;
    QTest::newRow("accent grave") << u"Fees `x`"_s << accentGrave;
    QTest::newRow("opening bracket") << u"Fees [old"_s << bracket;
    QTest::newRow("closing bracket") << u"Fees old]"_s << bracket;
    QTest::newRow("MSys") << u"MSysFoo"_s << msys;
    QTest::newRow("existing type") << u"Fees"_s << inUse;

    // A name with several faults gets the message of the first test in order.
    QTest::newRow("period before ampersand") << u"Fees.&Co"_s << ampersand;
    QTest::newRow("accent grave and exclamation") << u"`Fees!"_s << exclamation;
    QTest::newRow("bracket before MSys") << u"MSys[1]"_s << bracket;
    QTest::newRow("MSys before length") << u"MSys"_s + nameOfLength(47) << msys;
    QTest::newRow("period in an existing name") << u"Fees.Meals"_s << period;

    QTest::newRow("msys in small letters") << u"msysfoo"_s << QString();
    QTest::newRow("Msys") << u"Msysfoo"_s << QString();
    QTest::newRow("MSys after spaces") << u"  MSysFoo"_s << msys;

    QTest::newRow("system table, small letters") << u"userinfo"_s << inUse;
    QTest::newRow("system table, capitals") << u"CONTRACTDETAIL"_s << inUse;
    QTest::newRow("existing type in another case") << u"fEES"_s << inUse;
    QTest::newRow("existing type with spaces around") << u" Fees "_s << inUse;
    QTest::newRow("engine's own table") << u"sqlite_master"_s << inUse;
    QTest::newRow("engine's prefix in any case") << u"SQLite_Stuff"_s << inUse;
    QTest::newRow("engine's prefix, no such table") << u"sqlite_x"_s << inUse;
    QTest::newRow("engine's word without the underscore") << u"sqlitefees"_s << QString();

    QTest::newRow("50 characters") << nameOfLength(50) << QString();
    QTest::newRow("51 characters") << nameOfLength(51) << tooLong;
    QTest::newRow("50 characters beyond 16 bits") << nameOfLength(50, true) << QString();
    QTest::newRow("51 characters beyond 16 bits") << nameOfLength(51, true) << tooLong;
    QTest::newRow("51 characters counting spaces around")
        << u" "_s + nameOfLength(50) + u" "_s << QString();

    QTest::newRow("empty") << QString() << blank;
    QTest::newRow("blanks only") << u"   "_s << blank;
}

void TestContractTypes::validateContractName()
{
    QFETCH(QString, name);
    QFETCH(QString, message);

    QVERIFY(createContractType(*m_store, u"Fees"_s));
    const Result<QStringList> names = namesInUse(*m_store);
    QVERIFY(names);
    const std::optional<QString> refusal = ::validateContractName(name, *names);
    QCOMPARE(refusal.value_or(QString()), message);

    // Whatever is accepted, the store takes.
    if (message.isEmpty()) {
        const Result<void> created = createContractType(*m_store, name.trimmed());
        QVERIFY2(created, failureText(created).constData());
    }
}

void TestContractTypes::namesInUseCoverEverythingATableCollidesWith()
{
    QVERIFY(createContractType(*m_store, u"Fees"_s));
    QVERIFY(m_store->exec(u"CREATE VIEW \"Fee list\" AS SELECT Forder FROM \"Fees\""_s));
    QVERIFY(m_store->exec(u"CREATE INDEX \"Fee order\" ON \"Fees\" (Fend)"_s));

    const Result<QStringList> names = namesInUse(*m_store);
    QVERIFY(names);
    for (const QString& name : {u"Contracts"_s, u"ContractDetail"_s, u"Userinfo"_s, u"Fees"_s,
                                u"Fee list"_s, u"Fee order"_s})
        QVERIFY2(names->contains(name), qPrintable(name));
    // The keys of Contracts and of the type have indexes of the engine's own.
    QVERIFY(names->filter(m_store->isFile() ? u"sqlite_autoindex_"_s : u"_pkey"_s).size() >= 2);

    // A view or an index blocks a table of its name, so such a name is refused up front.
    for (const QString& name : {u"fee LIST"_s, u"FEE ORDER"_s}) {
        QCOMPARE(::validateContractName(name, *names), std::optional<QString>(inUse));
        QVERIFY(!createContractType(*m_store, name));
    }
}

void TestContractTypes::deleteContractType_data()
{
    QTest::addColumn<QString>("type");

    QTest::newRow("plain") << u"Enrolment"_s;
    QTest::newRow("apostrophes") << u"O'Brien's fees"_s;
    QTest::newRow("quotes and semicolons") << u"x\"; DROP TABLE \"Contracts"_s;
    QTest::newRow("brackets, as in an old store") << u"[Old] fees]"_s;
}

void TestContractTypes::deleteContractType()
{
    QFETCH(QString, type);
    const QString other = u"Other's type"_s;

    QVERIFY(createContractType(*m_store, type));
    QVERIFY(createContractType(*m_store, other));
    QVERIFY(saveContractOfType(*m_store, u"Jo's contract"_s, type));
    QVERIFY(saveContractOfType(*m_store, u"Kim's contract"_s, other));
    QVERIFY(saveContractOfType(*m_store, u"Lee's contract"_s, type.toUpper()));
    const StoreSnapshot before = snapshot(*m_store);
    QCOMPARE(before.contracts.size(), 3);
    QCOMPARE(before.details.size(), 9);

    const Result<void> deleted = ::deleteContractType(*m_store, type);
    QVERIFY2(deleted, failureText(deleted).constData());

    // The type goes with every saved contract recorded under its name, in any case; the other
    // type and its saved contract stay as they were.
    const StoreSnapshot after = snapshot(*m_store);
    QCOMPARE(after.types.keys(), QStringList{other});
    QCOMPARE(after.types.value(other), before.types.value(other));
    QCOMPARE(after.contracts, QStringList{u"Kim's contract|"_s + other});
    QCOMPARE(after.details, (QStringList{u"Kim's contract|0|1"_s, u"Kim's contract|1|2"_s,
                                         u"Kim's contract|2|3"_s}));
    QCOMPARE(m_store->hasTable(type).valueOr(true), false);
    QVERIFY(isValidStore(m_store->path()));
}

void TestContractTypes::failedDeleteChangesNothing_data()
{
    QTest::addColumn<QString>("obstacle"); // a statement that makes one step fail
    QTest::addColumn<QString>("reason");   // what the failure says

    QTest::newRow("answers cannot be removed")
        << u"CREATE TRIGGER fail BEFORE DELETE ON ContractDetail "
           "BEGIN SELECT RAISE(ABORT, 'injected'); END"_s
        << u"injected"_s;
    QTest::newRow("saved contracts cannot be removed")
        << u"CREATE TRIGGER fail BEFORE DELETE ON Contracts "
           "BEGIN SELECT RAISE(ABORT, 'injected'); END"_s
        << u"injected"_s;
    QTest::newRow("table in use") << QString() << u"locked"_s;
}

void TestContractTypes::failedDeleteChangesNothing()
{
    QFETCH(QString, obstacle);
    QFETCH(QString, reason);
    const QString type = u"O'Brien's fees"_s;

    QVERIFY(createContractType(*m_store, type));
    QVERIFY(createContractType(*m_store, u"Meals"_s));
    QVERIFY(saveContractOfType(*m_store, u"Jo's contract"_s, type));
    QVERIFY(saveContractOfType(*m_store, u"Kim's contract"_s, type));
    QVERIFY(saveContractOfType(*m_store, u"Lee's contract"_s, u"Meals"_s));
    const StoreSnapshot before = snapshot(*m_store);

    if (testStoresOnServer())
        QSKIP("The failures are injected with SQLite triggers and locks, which a server does not "
              "have.");
    // Without a trigger, a statement still reading the table keeps it from being dropped.
    QSqlQuery reader(RawStoreAccess::database(*m_store));
    if (obstacle.isEmpty()) {
        QVERIFY(reader.exec(u"SELECT Forder FROM %1"_s.arg(quoteIdentifier(type))));
        QVERIFY(reader.next());
    } else {
        QVERIFY(m_store->exec(obstacle));
    }

    const Result<void> deleted = ::deleteContractType(*m_store, type);
    QVERIFY(!deleted);
    QVERIFY2(deleted.failure().message.contains(reason), qPrintable(deleted.failure().message));
    reader.finish();
    QCOMPARE(snapshot(*m_store), before);
}

void TestContractTypes::deleteOnlyRemovesContractTypes_data()
{
    QTest::addColumn<QString>("name");

    QTest::newRow("system table") << u"Contracts"_s;
    QTest::newRow("system table in another case") << u"USERINFO"_s;
    QTest::newRow("no such type") << u"Outings"_s;
}

void TestContractTypes::deleteOnlyRemovesContractTypes()
{
    QFETCH(QString, name);

    QVERIFY(createContractType(*m_store, u"Meals"_s));
    QVERIFY(saveContractOfType(*m_store, u"Lee's contract"_s, name));
    const StoreSnapshot before = snapshot(*m_store);

    QVERIFY(!::deleteContractType(*m_store, name));
    QCOMPARE(snapshot(*m_store), before);
    QVERIFY(isValidStore(m_store->path()));
}

QTEST_GUILESS_MAIN(TestContractTypes)
#include "tst_contracttypes.moc"
