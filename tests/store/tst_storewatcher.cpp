#include "ContractTypeFixture.h"
#include "StoreFixture.h"
#include "authoring/BodyTexts.h"
#include "authoring/ContractTypes.h"
#include "authoring/QuestionStore.h"
#include "store/Store.h"
#include "store/StoreWatcher.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString fees = u"Fees"_s;
const QString holidayCare = u"Holiday Care"_s;

// The longest a change may take to reach another desk.
constexpr int upToDateWithin = 2000;
// Long enough for a watcher to have heard of a change, had there been one.
constexpr int quietFor = 1200;

// Runs the change `edit` on `store` as a desk does, through the program's own operations: the
// contract type "Fees" (one question, "Days") must be there. The type it concerns comes back, or
// nothing when it failed.
std::optional<QString> runEdit(const QString& edit, Store& store)
{
    if (edit == u"add type") {
        const Result<std::optional<QString>> added = addContractType(store, holidayCare);
        return added && !added->has_value() ? std::optional(holidayCare) : std::nullopt;
    }
    if (edit == u"delete type")
        return deleteContractType(store, fees) ? std::optional(fees) : std::nullopt;
    if (edit == u"add question") {
        QuestionRecord record;
        record.question = u"Meals"_s;
        record.captions[0] = u"Yes"_s;
        const Result<InsertOutcome> inserted = insertQuestion(store, fees, 1, record);
        return inserted && *inserted == InsertOutcome::Inserted ? std::optional(fees)
                                                                : std::nullopt;
    }
    if (edit == u"delete question") {
        const Result<ChangeOutcome> deleted = deleteQuestion(store, fees, {1, u"Days"_s});
        return deleted && *deleted == ChangeOutcome::Done ? std::optional(fees) : std::nullopt;
    }
    if (edit == u"save body page") {
        const Result<BodyPage> page = readBodyPage(store, fees, 1);
        if (!page || !saveBodyPage(store, fees, *page, {u"Changed."_s}))
            return std::nullopt;
        return fees;
    }
    return std::nullopt;
}

// In an order in which each can follow the one before on the same store.
const QStringList allEdits{u"add type"_s, u"delete question"_s, u"add question"_s,
                           u"save body page"_s, u"delete type"_s};

} // namespace

// Every desk hears of the changes that other desks make to the contract types, within two seconds,
// and of none of its own.
class TestStoreWatcher : public QObject, StoreFixtureTest {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void changeAtAnotherConnectionArrives_data();
    void changeAtAnotherConnectionArrives();
    void ownChangesAreNotSignalled();
    void refusedSaveIsNotSignalled();
    void changeReachesAnotherProcess();
    void aStoreHeldElsewhereHoldsNothingUp();
};

void TestStoreWatcher::init()
{
    QVERIFY(setUpFixture());
    QVERIFY(createContractTypeWithQuestions(*m_store, fees, u"Opening."_s, {u"Days"_s}));
}

void TestStoreWatcher::cleanup()
{
    tearDownFixture();
}

void TestStoreWatcher::changeAtAnotherConnectionArrives_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<bool>("typeListChanged");

    for (const QString& edit : allEdits)
        QTest::newRow(qPrintable(edit)) << edit << edit.endsWith(u" type"_s);
}

void TestStoreWatcher::changeAtAnotherConnectionArrives()
{
    QFETCH(QString, edit);
    QFETCH(bool, typeListChanged);

    StoreWatcher watcher(*m_store);
    QSignalSpy typesChanged(&watcher, &StoreWatcher::contractTypesChanged);
    QSignalSpy typeChanged(&watcher, &StoreWatcher::contractTypeChanged);
    watcher.start();

    Store other;
    QVERIFY(other.open(m_fixture->storePath()));
    const std::optional<QString> type = runEdit(edit, other);
    QVERIFY(type);
    QElapsedTimer clock;
    clock.start();
    QTRY_VERIFY_WITH_TIMEOUT(!typeChanged.isEmpty(), upToDateWithin);
    QVERIFY2(clock.elapsed() <= upToDateWithin, qPrintable(QString::number(clock.elapsed())));

    // A server names the type; a store file's counter only tells that something changed.
    QCOMPARE(typeChanged.constFirst().constFirst().toString(),
             testStoresOnServer() ? *type : QString());
    if (typeListChanged || !testStoresOnServer())
        QVERIFY(!typesChanged.isEmpty());
    else
        QVERIFY(typesChanged.isEmpty());
}

void TestStoreWatcher::ownChangesAreNotSignalled()
{
    StoreWatcher watcher(*m_store);
    QSignalSpy typeChanged(&watcher, &StoreWatcher::contractTypeChanged);
    watcher.start();

    for (const QString& edit : allEdits)
        QVERIFY2(runEdit(edit, *m_store), qPrintable(edit));
    QTest::qWait(quietFor);
    QVERIFY(typeChanged.isEmpty());

    // The watcher still listens: another desk's change arrives.
    Store other;
    QVERIFY(other.open(m_fixture->storePath()));
    const Result<std::optional<QString>> added = addContractType(other, u"Autumn Care"_s);
    QVERIFY(added && !added->has_value());
    QTRY_VERIFY_WITH_TIMEOUT(!typeChanged.isEmpty(), upToDateWithin);
}

void TestStoreWatcher::refusedSaveIsNotSignalled()
{
    Store other;
    QVERIFY(other.open(m_fixture->storePath()));
    const Result<BodyPage> page = readBodyPage(other, fees, 1);
    QVERIFY(page);

    StoreWatcher watcher(*m_store);
    QSignalSpy typeChanged(&watcher, &StoreWatcher::contractTypeChanged);
    watcher.start();
    // This desk adds a question, which moves the rows the other desk read.
    QVERIFY(runEdit(u"add question"_s, *m_store));

    const Result<BodyPage> saved = saveBodyPage(other, fees, *page, {u"Theirs."_s});
    QVERIFY(!saved);
    QVERIFY(saved.failure().isChangedElsewhere());
    QTest::qWait(quietFor);
    QVERIFY(typeChanged.isEmpty());
}

void TestStoreWatcher::changeReachesAnotherProcess()
{
    QProcess watching;
    watching.start(QStringLiteral(STORE_WATCHER), {m_fixture->storePath()});
    QVERIFY(watching.waitForStarted());
    QByteArray heard;
    QTRY_VERIFY_WITH_TIMEOUT((heard += watching.readAllStandardOutput()).contains("watching\n"),
                             10000);

    QVERIFY(runEdit(u"add type"_s, *m_store));
    QElapsedTimer clock;
    clock.start();
    QTRY_VERIFY_WITH_TIMEOUT((heard += watching.readAllStandardOutput()).contains("types\n"),
                             upToDateWithin);
    QVERIFY(clock.elapsed() <= upToDateWithin);
    QVERIFY2(heard.contains(testStoresOnServer() ? "type Holiday Care\n" : "type *\n"),
             heard.constData());

    watching.kill();
    watching.waitForFinished();
    QVERIFY2(watching.readAllStandardError().isEmpty(), "the watching program failed");
}

void TestStoreWatcher::aStoreHeldElsewhereHoldsNothingUp()
{
    if (testStoresOnServer())
        QSKIP("A server's notifications need no lock to be read.");
    StoreWatcher watcher(*m_store);
    QSignalSpy typeChanged(&watcher, &StoreWatcher::contractTypeChanged);
    watcher.start();

    // Another program holds the file to itself, as a long commit or a restore does.
    Store other;
    QVERIFY(other.open(m_fixture->storePath()));
    QVERIFY(other.exec(u"BEGIN EXCLUSIVE"_s));
    QElapsedTimer clock;
    clock.start();
    watcher.lookNow();
    QVERIFY2(clock.elapsed() < Store::busyWait() / 5, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(other.exec(u"ROLLBACK"_s));

    // The next look still hears a change, and the connection's other statements wait for a
    // lock as long as before.
    QVERIFY(runEdit(u"add type"_s, other));
    QTRY_VERIFY_WITH_TIMEOUT(!typeChanged.isEmpty(), upToDateWithin);
    Result<QSqlQuery> wait = m_store->query(u"PRAGMA busy_timeout"_s);
    QVERIFY(wait && wait->next());
    QCOMPARE(wait->value(0).toInt(), Store::busyWait());
}

QTEST_GUILESS_MAIN(TestStoreWatcher)
#include "tst_storewatcher.moc"
