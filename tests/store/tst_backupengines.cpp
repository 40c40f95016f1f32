#include "FailureText.h"
#include "StoreFixture.h"
#include "shell/RestoreBackupDialog.h"
#include "store/ContractTypeTables.h"
#include "store/DemoStore.h"
#include "store/OfficeProfileTable.h"
#include "store/SavedContractTables.h"
#include "store/Settings.h"
#include "store/Store.h"
#include "store/StoreBackup.h"
#include "store/StoreCopy.h"
#include "store/StoreFile.h"

#include <QFileInfo>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QDateTime copyTime(QDate(2026, 12, 16), QTime(14, 32));

// Everything a store holds that a contract is made from, as one list to compare: the office
// profile, every contract type with all its rows, and every saved contract with its answers.
QStringList contentsOf(const QString& location)
{
    Store store;
    if (const Result<void> opened = store.open(location, Store::Access::ReadOnly); !opened)
        return {u"<unopened: %1>"_s.arg(opened.failure().message)};
    QStringList contents;
    const auto profile = readOfficeProfileRow(store);
    if (!profile || !*profile)
        return {u"<no office profile>"_s};
    contents << u"office: "_s + textOrEmpty((*profile)->fname);
    for (const QString& type : listContractTypes(store).valueOr({u"<unreadable>"_s})) {
        contents << u"type: "_s + type;
        const auto rows = contractTypeRows(store, type);
        if (!rows)
            return {u"<unreadable type %1>"_s.arg(type)};
        for (const ContractTypeRow& row : *rows) {
            QStringList fields{QString::number(row.forder), textOrEmpty(row.fquests)};
            for (int i = 0; i < maxAnswers; ++i)
                fields << textOrEmpty(row.fansw[i]) << textOrEmpty(row.ftext[i]);
            fields << textOrEmpty(row.fend);
            contents << fields.join(u'|');
        }
    }
    for (const QString& name : savedContractNames(store).valueOr({u"<unreadable>"_s})) {
        const auto saved = loadSavedContract(store, name);
        if (!saved || !*saved)
            return {u"<unreadable saved contract %1>"_s.arg(name)};
        QStringList answers;
        for (const Answer& answer : (*saved)->chosenAnswers)
            answers << QString::number(answer);
        contents << u"saved: %1 of %2: %3"_s.arg(name, (*saved)->type, answers.join(u','));
    }
    return contents;
}

} // namespace

// Backup copies of a store on either engine: every copy is a store file, made from one snapshot,
// listed as the copies of a store file are, and restored into an empty store. Registered for
// store files and, as tst_backupengines_postgres, for a store on the test server.
class TestBackupEngines : public QObject, StoreFixtureTest {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void copyOpensAsAStoreFileAndRestoresIntoAnEmptyStore();
    void dailyCopyBeforeTheFirstChange();
    void restoreOfAServerStoreGoesIntoANamedEmptyDatabase();

private:
    QString location() const { return m_fixture->storePath(); }
};

void TestBackupEngines::init()
{
    QVERIFY(setUpFixture(StoreFixture::StoreFile::None));
    // A store on a server keeps its copies in the user's data folder: here the fixture's.
    qputenv("XDG_DATA_HOME", m_fixture->filePath(u"data"_s).toLocal8Bit());
    const QString demo = m_fixture->filePath(u"demo"_s);
    QVERIFY(ensureDemoFiles(demo));
    const Result<void> copied = copyStore(demoFilesIn(demo).storePath, location());
    QVERIFY2(copied, failureText(copied).constData());
    const Result<void> opened = m_context->openStore(location());
    QVERIFY2(opened, failureText(opened).constData());
    QVERIFY(writeSavedContract(*m_store, {u"Okafor 2025"_s, u"Enrolment Agreement"_s, {1, 2, 1}}));
}

void TestBackupEngines::cleanup()
{
    tearDownFixture();
    qunsetenv("XDG_DATA_HOME");
}

void TestBackupEngines::copyOpensAsAStoreFileAndRestoresIntoAnEmptyStore()
{
    const QStringList contents = contentsOf(location());
    QVERIFY(contents.size() > 10);

    const QString folder = backupsFolder(location());
    const Result<QString> copy = backUpStore(location(), folder, copyTime, BackupKind::Automatic);
    QVERIFY2(copy, failureText(copy).constData());
    // Named as the copies of a store file are, in the store's backups folder; nothing half-made
    // stays beside it.
    QCOMPARE(QFileInfo(*copy).absolutePath(), QFileInfo(folder).absoluteFilePath());
    QVERIFY2(QFileInfo(*copy).fileName().endsWith(u" 2026-12-16 1432.dkt"_s), qPrintable(*copy));
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
             QStringList{QFileInfo(*copy).fileName()});

    // The copy is a whole store file with everything the store holds, listed for a restore.
    const Result<void> checked = checkBackup(*copy);
    QVERIFY2(checked, failureText(checked).constData());
    Store opened;
    QVERIFY(opened.open(*copy, Store::Access::ReadOnly));
    QVERIFY(opened.isFile());
    opened.close();
    QCOMPARE(contentsOf(*copy), contents);
    const QList<BackupEntry> listed = listBackups(location());
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listed.constFirst().path, *copy);
    QCOMPARE(listed.constFirst().made, copyTime);
    QCOMPARE(listed.constFirst().savedContracts, std::optional(1));
    QCOMPARE(listed.constFirst().office, std::optional(contents.constFirst().mid(8)));

    // A store that holds anything is refused as the target, and left as it is.
    const Result<void> intoStore = restoreIntoEmptyStore(*copy, location());
    QVERIFY(!intoStore);
    QVERIFY2(intoStore.failure().message.contains(u"already"_s),
             failureText(intoStore).constData());
    QCOMPARE(contentsOf(location()), contents);

    // An empty database (a file that does not exist yet, for the store files) takes the copy
    // with identical contents.
    TestServerSchema empty;
    const QString target =
        testStoresOnServer() ? empty.location() : m_fixture->filePath(u"restored.dkt"_s);
    QVERIFY2(!target.isEmpty(), qPrintable(empty.error()));
    const Result<void> restored = restoreIntoEmptyStore(*copy, target);
    QVERIFY2(restored, failureText(restored).constData());
    QCOMPARE(contentsOf(target), contents);
}

void TestBackupEngines::dailyCopyBeforeTheFirstChange()
{
    m_context->setDailyBackups(true);
    m_context->setTimeClock([] { return copyTime; });
    QVERIFY(!automaticBackupMadeOn(location(), copyTime.date()));
    QVERIFY(createContractType(*m_store, u"Meals"_s));
    QVERIFY(createContractType(*m_store, u"Outings"_s));

    // One copy, of the store as it was before the first change of the day.
    const QList<BackupEntry> copies = listBackups(location());
    QCOMPARE(copies.size(), 1);
    QCOMPARE(copies.constFirst().kind, BackupKind::Automatic);
    QCOMPARE(copies.constFirst().contractTypes, std::optional(2));
    QCOMPARE(m_ui->messages.size(), 0);
}

void TestBackupEngines::restoreOfAServerStoreGoesIntoANamedEmptyDatabase()
{
    if (!testStoresOnServer())
        QSKIP("A store file is restored in place (tst_backupmenu, tst_storebackup).");
    const QStringList contents = contentsOf(location());
    const Result<QString> copy =
        backUpStore(location(), backupsFolder(location()), copyTime, BackupKind::Automatic);
    QVERIFY2(copy, failureText(copy).constData());
    QVERIFY(createContractType(*m_store, u"Meals"_s));
    const QStringList changed = contentsOf(location());
    TestServerSchema empty;
    QVERIFY2(!empty.location().isEmpty(), qPrintable(empty.error()));

    // Yes to the question; the store itself named first (refused, saying so), then the empty
    // database; Yes to working with it from now on.
    m_ui->messageAnswers << MessageResult::Yes << MessageResult::Yes << MessageResult::Yes;
    m_ui->inputAnswers << location() << empty.location();
    QVERIFY(restoreFromCopy(*m_context, *copy));

    QCOMPARE(m_ui->unanswered, 0);
    QCOMPARE(m_ui->inputPrompts.size(), 2);
    const QStringList told = m_ui->messageTexts();
    QCOMPARE(told.size(), 3);
    QVERIFY2(told.at(0).contains(u"stays as it is"_s), qPrintable(told.at(0)));
    QVERIFY2(told.at(1).contains(u"already holds tables"_s), qPrintable(told.at(1)));
    QVERIFY2(told.at(2).startsWith(u"The copy %1 has been restored into %2."_s.arg(
                 QFileInfo(*copy).fileName(), shownStoreLocation(empty.location()))),
             qPrintable(told.at(2)));

    // The store named first is as it was; the run works with the restored one, the copy's
    // contents, and the next start opens it too.
    QCOMPARE(contentsOf(location()), changed);
    QCOMPARE(contentsOf(empty.location()), contents);
    QCOMPARE(m_store->path(), empty.location());
    QCOMPARE(readSetting(configSection, dataPathValue), empty.location());
    m_store->close();
}

QTEST_MAIN(TestBackupEngines)
#include "tst_backupengines.moc"
