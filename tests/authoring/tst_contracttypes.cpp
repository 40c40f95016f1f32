#include "InjectedFailures.h"
#include "RawStoreAccess.h"
#include "StoreFixture.h"
#include "StoreSnapshot.h"
#include "authoring/ContractTypes.h"
#include "saved/SavedContracts.h"
#include "store/ContractTypeStore.h"
#include "store/ContractTypeTables.h"
#include "store/Store.h"
#include "store/StoreFile.h"

#include <QSqlQuery>
#include <QTest>

#include <string>

#include <memory>
#include <optional>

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

// `count` times `letter`, a letter of two bytes (Cyrillic), three (CJK) or four (emoji) in UTF-8.
QString repeated(char32_t letter, int count)
{
    return QString::fromUcs4(std::u32string(std::size_t(count), letter).c_str());
}

// How a name fares on one engine.
enum class NameFate { Fits, TooLongForServer, InUse };

} // namespace

Q_DECLARE_METATYPE(NameFate)

// Naming and removing contract types in the store, without windows.
class TestContractTypes : public QObject, StoreFixtureTest {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void validateContractName_data();
    void validateContractName();
    void namesInUseCoverEverythingATableCollidesWith();
    void namesFitTheEngine_data();
    void namesFitTheEngine();
    void lookupRefusesNamesThatDifferOnlyInCase_data();
    void lookupRefusesNamesThatDifferOnlyInCase();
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
    const std::optional<QString> refusal = ::validateContractName(name, *names, m_store->dialect());
    // A server keeps 63 bytes of a name (namesFitTheEngine() tries that limit closely): there a
    // name the rules above accept can still be too long.
    if (message.isEmpty() && !m_store->isFile() && name.trimmed().toUtf8().size() > 63) {
        QVERIFY(refusal);
        QVERIFY2(refusal->contains(u"at most 63 bytes"_s), qPrintable(*refusal));
        return;
    }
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
        QCOMPARE(::validateContractName(name, *names, m_store->dialect()),
                 std::optional<QString>(inUse));
        QVERIFY(!createContractType(*m_store, name));
    }
}

void TestContractTypes::namesFitTheEngine_data()
{
    QTest::addColumn<QString>("existing"); // a type made first; empty for none
    QTest::addColumn<QString>("name");
    QTest::addColumn<NameFate>("inFile");
    QTest::addColumn<NameFate>("onServer");

    const char32_t cyrillic = U'\u0416';  // Ж, two bytes
    const char32_t cjk = U'\u5951';       // 契, three bytes
    const char32_t emoji = U'\U0001F600'; // four bytes
    const auto fits = NameFate::Fits;
    const auto tooLong = NameFate::TooLongForServer;
    QTest::newRow("Cyrillic, the limit exactly")
        << QString() << repeated(cyrillic, 31) + u"a"_s << fits << fits;
    QTest::newRow("Cyrillic, one byte over")
        << QString() << repeated(cyrillic, 32) << fits << tooLong;
    QTest::newRow("Cyrillic, 44 letters") << QString() << repeated(cyrillic, 44) << fits << tooLong;
    QTest::newRow("CJK, the limit exactly") << QString() << repeated(cjk, 21) << fits << fits;
    QTest::newRow("CJK, one byte over")
        << QString() << repeated(cjk, 21) + u"a"_s << fits << tooLong;
    QTest::newRow("emoji, the limit exactly")
        << QString() << repeated(emoji, 15) + u"abc"_s << fits << fits;
    QTest::newRow("emoji, one byte over")
        << QString() << repeated(emoji, 15) + u"abcd"_s << fits << tooLong;
    QTest::newRow("É versus é") << u"École"_s << u"école"_s << NameFate::InUse << NameFate::InUse;
    QTest::newRow("E versus É") << u"Ecole"_s << u"École"_s << fits << fits;
    // The server's collation also takes a full-width letter for its narrow one; a file's does not.
    QTest::newRow("full width") << u"Fees"_s << u"\uFF26\uFF45\uFF45\uFF53"_s << fits
                                << NameFate::InUse;
}

void TestContractTypes::namesFitTheEngine()
{
    QFETCH(QString, existing);
    QFETCH(QString, name);
    QFETCH(NameFate, inFile);
    QFETCH(NameFate, onServer);
    const NameFate fate = m_store->isFile() ? inFile : onServer;

    if (!existing.isEmpty())
        QVERIFY(createContractType(*m_store, existing));
    const StoreSnapshot before = snapshot(*m_store);
    const Result<QStringList> names = namesInUse(*m_store);
    QVERIFY(names);
    const std::optional<QString> refusal = ::validateContractName(name, *names, m_store->dialect());
    switch (fate) {
    case NameFate::Fits:
        QCOMPARE(refusal, std::nullopt);
        break;
    case NameFate::InUse:
        QCOMPARE(refusal, std::optional<QString>(inUse));
        break;
    case NameFate::TooLongForServer:
        QVERIFY(refusal);
        // The message names the limit and says that it counts bytes.
        QVERIFY2(refusal->contains(u"at most 63 bytes"_s) && refusal->contains(u"UTF-8"_s),
                 qPrintable(*refusal));
        break;
    }

    // Add New Contract refuses the same way, and the store's own creation refuses too.
    const Result<std::optional<QString>> added = addContractType(*m_store, name);
    QVERIFY2(added, failureText(added).constData());
    QCOMPARE(*added, refusal);
    if (fate == NameFate::Fits) {
        // Kept whole, not cut to the engine's limit.
        QVERIFY(listContractTypes(*m_store).valueOr({}).contains(name));
        QCOMPARE(readableRows(*m_store, name).size(), 1);
    } else {
        QVERIFY(!createContractType(*m_store, name));
        QCOMPARE(snapshot(*m_store), before);
    }
}

void TestContractTypes::lookupRefusesNamesThatDifferOnlyInCase_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("fileHoldsBoth"); // SQLite itself takes A to Z in any case as one

    QTest::newRow("É and é") << u"École"_s << u"école"_s << true;
    QTest::newRow("letters A to Z") << u"Holiday Care"_s << u"HOLIDAY CARE"_s << false;
}

void TestContractTypes::lookupRefusesNamesThatDifferOnlyInCase()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, fileHoldsBoth);
    if (m_store->isFile() && !fileHoldsBoth)
        QSKIP("A store file cannot hold two tables whose names differ in the letters A to Z.");

    // As a store written before the names were locked can hold them: created straight through
    // the store's statements, past the name check.
    for (const QString& type : {first, second}) {
        QVERIFY(m_store->exec(u"CREATE TABLE %1 (Forder INTEGER PRIMARY KEY, Fquests TEXT)"_s.arg(
            quoteIdentifier(type))));
    }
    QVERIFY(saveContractOfType(*m_store, u"Jo's contract"_s, first));
    const auto namesBoth = [&](const QString& message) {
        return message.contains(u'"' + first + u'"') && message.contains(u'"' + second + u'"');
    };

    for (const QString& asked : {first, second, first.toLower()}) {
        const Result<QString> table = m_store->storedTableName(asked);
        QVERIFY(!table);
        QVERIFY2(namesBoth(table.failure().message), qPrintable(table.failure().message));
        const auto found = findContractType(*m_store, asked);
        QVERIFY(!found);
        QVERIFY2(namesBoth(found.failure().message), qPrintable(found.failure().message));
        const auto rows = contractTypeRows(*m_store, asked);
        QVERIFY(!rows);
        QVERIFY2(namesBoth(rows.failure().message), qPrintable(rows.failure().message));
    }
    // Opening the saved contract of either says why, instead of showing the other type.
    const auto saved = loadSavedContract(*m_store, u"Jo's contract"_s);
    QVERIFY(saved && *saved);
    const ContractTypeFit fit = checkContractTypeFit(*m_store, **saved);
    QCOMPARE(fit.kind, ContractTypeFit::Kind::Unreadable);
    QVERIFY2(namesBoth(fit.problem), qPrintable(fit.problem));
    // Nor does deleting guess which one goes.
    QVERIFY(!::deleteContractType(*m_store, first));
    QCOMPARE(m_store->tableNames().valueOr({}).filter(first, Qt::CaseInsensitive).size(), 2);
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
    // The table whose rows refuse to be deleted; empty: the type's own table is being read.
    QTest::addColumn<QString>("refusing");
    QTest::addColumn<QString>("reason"); // what the failure says

    QTest::newRow("answers cannot be removed") << contractDetailTable << u"injected"_s;
    QTest::newRow("saved contracts cannot be removed") << contractsTable << u"injected"_s;
    // A store file says the table is locked, a server that its lock timed out.
    QTest::newRow("table in use") << QString() << u"lock"_s;
}

void TestContractTypes::failedDeleteChangesNothing()
{
    QFETCH(QString, refusing);
    QFETCH(QString, reason);
    const QString type = u"O'Brien's fees"_s;

    QVERIFY(createContractType(*m_store, type));
    QVERIFY(createContractType(*m_store, u"Meals"_s));
    QVERIFY(saveContractOfType(*m_store, u"Jo's contract"_s, type));
    QVERIFY(saveContractOfType(*m_store, u"Kim's contract"_s, type));
    QVERIFY(saveContractOfType(*m_store, u"Lee's contract"_s, u"Meals"_s));
    const StoreSnapshot before = snapshot(*m_store);

    // Without a refusal, a reading of the table that has not ended keeps it from being dropped.
    std::optional<TableReader> reader;
    if (refusing.isEmpty()) {
        reader.emplace(*m_store, type);
        QVERIFY2(reader->begun(), failureText(reader->begun()).constData());
    } else {
        QVERIFY(refuseRowChanges(*m_store, u"DELETE"_s, refusing));
    }

    const Result<void> deleted = ::deleteContractType(*m_store, type);
    QVERIFY(!deleted);
    QVERIFY2(deleted.failure().message.contains(reason), qPrintable(deleted.failure().message));
    reader.reset();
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
