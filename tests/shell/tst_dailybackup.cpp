#include "StoreFixture.h"
#include "authoring/BodyTexts.h"
#include "common/AppContext.h"
#include "saved/SavedContracts.h"
#include "store/ContractTypeTables.h"
#include "store/OfficeProfileTable.h"
#include "store/StoreBackup.h"
#include "store/StoreFile.h"
#include "store/UserInfo.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

const QDateTime morning(QDate(2026, 12, 16), QTime(9, 5));

// What the changes of these tests touch in a store, as one text: its contract types, its saved
// contracts, its office name and its first body text.
QString contentsOf(Store& store)
{
    const QString types = listContractTypes(store).valueOr({u"?"_s}).join(u',');
    const QString saved = savedContractNames(store).valueOr({u"?"_s}).join(u',');
    const Result<std::optional<OfficeProfileRow>> profile = readOfficeProfileRow(store);
    const QString office =
        profile && profile->has_value() ? textOrEmpty((*profile)->fname) : u"?"_s;
    const Result<BodyPage> body = readBodyPage(store, u"Fees"_s, 1);
    const QString text = body && !body->texts.isEmpty() ? body->texts.constFirst() : u"?"_s;
    return types + u'|' + saved + u'|' + office + u'|' + text;
}

QString contentsOf(const QString& path)
{
    Store store;
    if (!store.open(path, Store::Access::ReadOnly))
        return u"<unreadable>"_s;
    return contentsOf(store);
}

QStringList automaticCopies(const QString& storePath)
{
    QStringList copies;
    for (const BackupEntry& entry : listBackups(storePath)) {
        if (entry.kind == BackupKind::Automatic)
            copies << entry.path;
    }
    return copies;
}

} // namespace

// The copy made before the first change of each day, whichever part of the program makes it.
class TestDailyBackup : public QObject, StoreFixtureTest {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstChangeOfEachDayIsPrecededByACopy_data();
    void firstChangeOfEachDayIsPrecededByACopy();
    void aCopyThatFailsLetsTheChangeThroughAndIsToldOnce();

private:
    // Makes one change of the kind named; `number` makes each change differ from the last.
    void change(const QString& kind, int number);

    QDateTime m_now;
};

void TestDailyBackup::init()
{
    QVERIFY(setUpFixture());
    // What the changes work on, written before daily copies are on: none is made for it.
    QVERIFY(addBlankOfficeProfileRow(*m_store));
    QVERIFY(createContractType(*m_store, u"Fees"_s));
    for (const QString& name : {u"Smith"_s, u"Jones"_s, u"Brown"_s, u"Green"_s})
        QVERIFY(writeSavedContract(*m_store, {name, u"Fees"_s, {1}}));
    QVERIFY(!QFileInfo::exists(backupsFolder(m_fixture->storePath())));

    m_now = morning;
    m_context->setTimeClock([this] { return m_now; });
    m_context->setDailyBackups(true);
}

void TestDailyBackup::cleanup()
{
    tearDownFixture();
}

void TestDailyBackup::change(const QString& kind, int number)
{
    const QString text = u"Change %1"_s.arg(number);
    if (kind == u"new contract type"_s) {
        QVERIFY(createContractType(*m_store, text));
    } else if (kind == u"body text"_s) {
        const Result<BodyPage> page = readBodyPage(*m_store, u"Fees"_s, 1);
        QVERIFY(page);
        QVERIFY(saveBodyPage(*m_store, u"Fees"_s, *page, {text}));
    } else if (kind == u"save"_s) {
        QVERIFY(writeSavedContract(*m_store, {text, u"Fees"_s, {1, 2}}));
    } else if (kind == u"delete"_s) {
        const QStringList names{u"Smith"_s, u"Jones"_s, u"Brown"_s, u"Green"_s};
        QVERIFY(deleteSavedContract(*m_store, names.at(number)));
    } else if (kind == u"profile"_s) {
        OfficeProfileRow row = blankUserInfo();
        row.fname = text;
        QVERIFY(
            writeOfficeProfileToFile(m_fixture->storePath(), row, m_context->beforeStoreChange()));
    } else {
        QFAIL("unknown kind of change");
    }
}

void TestDailyBackup::firstChangeOfEachDayIsPrecededByACopy_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("authoring") << u"new contract type"_s;
    QTest::newRow("body text") << u"body text"_s;
    QTest::newRow("saving a contract") << u"save"_s;
    QTest::newRow("deleting a contract") << u"delete"_s;
    QTest::newRow("office profile") << u"profile"_s;
}

void TestDailyBackup::firstChangeOfEachDayIsPrecededByACopy()
{
    QFETCH(QString, kind);
    const QString storePath = m_fixture->storePath();

    // The first change of the day: the copy holds the store as it was just before it.
    const QString before = contentsOf(*m_store);
    change(kind, 0);
    QStringList copies = automaticCopies(storePath);
    QCOMPARE(copies.size(), 1);
    QCOMPARE(QFileInfo(copies.constFirst()).fileName(), u"office 2026-12-16 0905.dkt"_s);
    QCOMPARE(contentsOf(copies.constFirst()), before);
    QVERIFY(contentsOf(*m_store) != before);

    // Later that day, in this run and in the next one (which reads the day from the copies'
    // names): no further copy.
    m_now = morning.addSecs(2 * 3600);
    change(kind, 1);
    {
        AppContext nextRun(*m_ui);
        nextRun.setTimeClock([this] { return m_now; });
        nextRun.setDailyBackups(true);
        QVERIFY(nextRun.openStore(storePath));
        AppContext* ownContext = std::exchange(m_context, &nextRun);
        Store* ownStore = std::exchange(m_store, &nextRun.store());
        change(kind, 2);
        m_context = ownContext;
        m_store = ownStore;
    }
    QCOMPARE(automaticCopies(storePath).size(), 1);

    // The next day's first change makes the next copy.
    const QString evening = contentsOf(*m_store);
    m_now = morning.addDays(1);
    change(kind, 3);
    copies = automaticCopies(storePath);
    QCOMPARE(copies.size(), 2);
    QCOMPARE(QFileInfo(copies.constFirst()).fileName(), u"office 2026-12-17 0905.dkt"_s);
    QCOMPARE(contentsOf(copies.constFirst()), evening);
    QCOMPARE(m_ui->messages.size(), 0);
}

void TestDailyBackup::aCopyThatFailsLetsTheChangeThroughAndIsToldOnce()
{
    // A file where the backups folder should be: no copy can be made.
    QFile blocker(backupsFolder(m_fixture->storePath()));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    change(u"save"_s, 0);
    m_now = morning.addSecs(600);
    change(u"new contract type"_s, 1);
    m_now = morning.addDays(1);
    change(u"profile"_s, 2);

    QCOMPARE(savedContractNames(*m_store).valueOr({}).count(u"Change 0"_s), 1);
    QVERIFY(listContractTypes(*m_store).valueOr({}).contains(u"Change 1"_s));
    QCOMPARE(readOfficeProfile(*m_store).valueOr(blankUserInfo()).fname, u"Change 2"_s);

    QCOMPARE(m_ui->messages.size(), 1);
    const ScriptedUiServices::Message& told = m_ui->messages.constFirst();
    QCOMPARE(told.title, u"Backup Copy"_s);
    QCOMPARE(told.icon, MessageIcon::Exclamation);
    QVERIFY2(told.text.contains(QDir::toNativeSeparators(backupsFolder(m_fixture->storePath()))),
             qPrintable(told.text));
    QVERIFY(told.text.contains(u"Your change is made all the same"_s));
}

QTEST_MAIN(TestDailyBackup)
#include "tst_dailybackup.moc"
