/*
 * Runs the context's openDataStore() against prepared situations: no setting, a setting naming a
 * missing, damaged or busy file, a store meant for one run, and a store opened read-only. A test
 * first puts store files and the setting in place, then installs callbacks that stand in for the
 * dialogs, and only then opens. The outcome is read from the messages the scripted user interface
 * recorded, the count of dialogs shown, the store's state and the saved setting.
 */
#include "StoreFixture.h"
#include "common/AppContext.h"
#include "store/ContractTypeTables.h"
#include "store/OfficeProfileTable.h"
#include "store/Settings.h"
#include "store/StoreFile.h"
#include "store/UserInfo.h"

#include <QSqlQuery>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Expected when the setting is empty; the text below it is expected when the setting names a file
// that is not there.
const QString notSet = u"The data path is not set!"_s;
const QString notValid = u"The data path is not set or is incorrect. Please specify a correct "
                         "path in the following screen."_s;

} // namespace

// Start-up: finding, opening and preparing the store for the run.
class TestStartup : public QObject, StoreFixtureTest {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstRunCancelEndsTheProgram();
    void firstRunCreatingAStoreFinishesStartup();
    void firstStartChoice_data();
    void firstStartChoice();
    void settingNamingADeletedFile();
    void emptyUserinfoReadsBlankAndStaysEmpty();
    void readOnlyOpeningOfAStoreWithoutProfile();
    void busyStoreIsNamedWithTheOfferToTryAgain_data();
    void busyStoreIsNamedWithTheOfferToTryAgain();
    void settingNamingADamagedStore();
    void exportConfigured_data();
    void exportConfigured();
    void confirmedDialogReplacesTheOpenStore();
    void storeForThisRunLeavesTheSettingAlone();

private:
    // A user-information dialog that accepts `path`: it creates the store when missing, saves the
    // setting and opens the store, as the dialog's OK does.
    AppContext::UserInfoDialog acceptingDialog(const QString& path);
    // A new store file `name` in the test folder; its path, or empty when it cannot be made.
    QString newStore(const QString& name);
    // newStore(), made the store that the settings name.
    QString storeInSettings(const QString& name);

    // Raised by the dialog callbacks. Qt Test runs all test functions on one object, so init() has
    // to set it back to zero.
    int m_dialogShown = 0;
};

void TestStartup::init()
{
    // Begins without a store file, which the first-run tests rely on. If this check fails, Qt Test
    // does not run the test function that follows.
    QVERIFY(setUpFixture(StoreFixture::StoreFile::None));
    m_dialogShown = 0;
}

void TestStartup::cleanup()
{
    tearDownFixture();
}

QString TestStartup::newStore(const QString& name)
{
    const QString path = m_fixture->filePath(name);
    // QVERIFY cannot be used here because it returns no value from the function. A failure is
    // therefore logged and reported as an empty path, which callers check.
    const Result<void> created = createStoreFile(path);
    if (!created)
        qWarning("%s", failureText(created).constData());
    return created ? path : QString();
}

QString TestStartup::storeInSettings(const QString& name)
{
    const QString path = newStore(name);
    // The setting is written only once the file exists. An empty result means that either step
    // failed.
    if (path.isEmpty() || !writeSetting(u"Config"_s, u"Data"_s, path))
        return {};
    return path;
}

AppContext::UserInfoDialog TestStartup::acceptingDialog(const QString& path)
{
    // The path is captured by value because the callback runs after this function has returned. A
    // failing QVERIFY inside leaves only the callback, not the test that triggered it, though the
    // failure is still recorded.
    return [this, path](AppContext& context) {
        ++m_dialogShown;
        if (!QFileInfo::exists(path))
            QVERIFY(createStoreFile(path));
        QVERIFY(writeSetting(u"Config"_s, u"Data"_s, path));
        QVERIFY(context.openStore(path));
    };
}

void TestStartup::firstRunCancelEndsTheProgram()
{
    // A dialog that returns without opening a store stands for Cancel.
    m_context->setUserInfoDialog([this](AppContext&) { ++m_dialogShown; });

    QVERIFY(!m_context->openDataStore());
    QCOMPARE(m_ui->messageTexts(), QStringList{notSet});
    QCOMPARE(m_ui->messages.first().title, u"DKT"_s);
    QCOMPARE(m_ui->messages.first().icon, MessageIcon::None);
    QCOMPARE(m_dialogShown, 1);
    QVERIFY(!m_context->store().isOpen());
}

void TestStartup::firstRunCreatingAStoreFinishesStartup()
{
    const QString path = m_fixture->filePath(u"office.dkt"_s);
    m_context->setUserInfoDialog(acceptingDialog(path));

    QVERIFY(m_context->openDataStore());
    QCOMPARE(m_ui->messageTexts(), QStringList{notSet});
    QCOMPARE(m_dialogShown, 1);
    QCOMPARE(m_context->dataPath(), path);
    QCOMPARE(readSetting(u"Config"_s, u"Data"_s), path);
    QVERIFY(m_context->store().isOpen());
    QCOMPARE(m_context->store().path(), path);
}

void TestStartup::firstStartChoice_data()
{
    // The enum value travels through the table as an int and is cast back where the answer is
    // built.
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<int>("dialogs");
    QTest::newRow("sample office for this run")
        << int(AppContext::FirstStartChoice::Kind::UseForThisRun) << true << 0;
    QTest::newRow("create or choose a store")
        << int(AppContext::FirstStartChoice::Kind::ChooseStore) << true << 1;
    QTest::newRow("quit") << int(AppContext::FirstStartChoice::Kind::Quit) << false << 0;
}

void TestStartup::firstStartChoice()
{
    QFETCH(int, kind);
    QFETCH(bool, opened);
    QFETCH(int, dialogs);
    const QString sample = newStore(u"sample.dkt"_s);
    QVERIFY(!sample.isEmpty());
    const QString own = m_fixture->filePath(u"office.dkt"_s);
    m_context->setUserInfoDialog(acceptingDialog(own));
    int asked = 0;
    // The callback captures locals by reference, so it may be called only while this test function
    // is running.
    m_context->setFirstStart([&](AppContext&) {
        ++asked;
        // The sample path goes along with every kind of answer, but only UseForThisRun opens it;
        // the ChooseStore row ends on the dialog's own store.
        return AppContext::FirstStartChoice{AppContext::FirstStartChoice::Kind(kind), sample};
    });

    QCOMPARE(m_context->openDataStore(), opened);
    QCOMPARE(asked, 1);
    QCOMPARE(m_dialogShown, dialogs);
    // The first start's question says that no store is set: no other box before it.
    QVERIFY(m_ui->messages.isEmpty());
    if (kind == int(AppContext::FirstStartChoice::Kind::UseForThisRun)) {
        // The sample is the store of this run only: the setting stays unset, so the next start
        // asks again.
        QCOMPARE(m_context->store().path(), sample);
        QVERIFY(m_context->storeIsForThisRun());
        QCOMPARE(readSetting(u"Config"_s, u"Data"_s), QString());
    } else if (opened) {
        QCOMPARE(m_context->store().path(), own);
    } else {
        QVERIFY(!m_context->store().isOpen());
    }
}

void TestStartup::settingNamingADeletedFile()
{
    const QString path = storeInSettings(u"gone.dkt"_s);
    QVERIFY(!path.isEmpty());
    // Deleting the file after storeInSettings() leaves the setting pointing at nothing.
    QVERIFY(QFile::remove(path));

    m_context->setUserInfoDialog([this](AppContext&) { ++m_dialogShown; });
    QVERIFY(!m_context->openDataStore());
    QCOMPARE(m_ui->messageTexts(), QStringList{notValid});
    QCOMPARE(m_dialogShown, 1);

    // Choosing another store in the dialog lets start-up finish on it.
    const QString other = m_fixture->filePath(u"other.dkt"_s);
    // Messages pile up in the list, so it is emptied before the second opening. The setting still
    // names the deleted file, hence the same message again.
    m_ui->messages.clear();
    m_context->setUserInfoDialog(acceptingDialog(other));
    QVERIFY(m_context->openDataStore());
    QCOMPARE(m_ui->messageTexts(), QStringList{notValid});
    QCOMPARE(m_context->store().path(), other);
}

void TestStartup::settingNamingADamagedStore()
{
    const QString path = storeInSettings(u"office.dkt"_s);
    QVERIFY(!path.isEmpty());
    // The file's header page overwritten: the engine no longer takes it for a database.
    QFile file(path);
    // ReadWrite keeps the existing content and starts at offset 0, so just the first 100 bytes
    // change. WriteOnly alone would truncate the file.
    QVERIFY(file.open(QIODevice::ReadWrite));
    file.write(QByteArray(100, 'x'));
    file.close();

    m_context->setUserInfoDialog([this](AppContext&) { ++m_dialogShown; });
    QVERIFY(!m_context->openDataStore());
    QCOMPARE(m_ui->messageTexts().size(), 1);
    const QString message = m_ui->messageTexts().constFirst();
    // Only the beginning is compared; the text after the colon is left open.
    QVERIFY2(message.startsWith(u"The store file '%1' is damaged: "_s.arg(path)),
             qPrintable(message));
    QCOMPARE(m_dialogShown, 1);
}

void TestStartup::emptyUserinfoReadsBlankAndStaysEmpty()
{
    const QString path = storeInSettings(u"office.dkt"_s);
    QVERIFY(!path.isEmpty());

    // Start-up only reads: the store gains no profile row until the user saves one.
    for (int start = 0; start < 2; ++start) {
        // The second pass shows that opening again adds no row either.
        QVERIFY(m_context->openDataStore());
        QVERIFY(m_ui->messages.isEmpty());
        QVERIFY(!m_context->exportConfigured());
        // No row reads as nullopt. A failed read is replaced by an empty row, which differs from
        // nullopt, so it fails the comparison instead of passing for "no row".
        QCOMPARE(readOfficeProfileRow(m_context->store()).valueOr(OfficeProfileRow()),
                 std::nullopt);
    }
    // Without a profile the template is a single space, not a missing value.
    QCOMPARE(recordIdentifierTemplate(m_context->store()), std::optional(u" "_s));
}

void TestStartup::readOnlyOpeningOfAStoreWithoutProfile()
{
    const QString path = storeInSettings(u"office.dkt"_s);
    QVERIFY(!path.isEmpty());
    {
        // The inner scope destroys this writing store before the context opens the same file.
        Store store;
        QVERIFY(store.open(path));
        QVERIFY(createContractType(store, u"Fees"_s));
    }

    // As on read-only media: the engine refuses every write.
    m_context->setStoreAccess(Store::Access::ReadOnly);
    m_context->setUserInfoDialog([this](AppContext&) { ++m_dialogShown; });
    QVERIFY(m_context->openDataStore());
    QCOMPARE(m_ui->messageTexts(), QStringList());
    QCOMPARE(m_dialogShown, 0);
    // A failed listing becomes an empty list and so cannot match.
    QCOMPARE(listContractTypes(m_context->store()).valueOr({}), QStringList{u"Fees"_s});
    QCOMPARE(readOfficeProfileRow(m_context->store()).valueOr(OfficeProfileRow()), std::nullopt);
}

void TestStartup::busyStoreIsNamedWithTheOfferToTryAgain_data()
{
    QTest::addColumn<bool>("tryAgain");
    QTest::newRow("user tries again once it is free") << true;
    QTest::newRow("user gives up") << false;
}

void TestStartup::busyStoreIsNamedWithTheOfferToTryAgain()
{
    QFETCH(bool, tryAgain);
    const QString path = storeInSettings(u"office.dkt"_s);
    QVERIFY(!path.isEmpty());
    // This is a static setting that reaches the context's store as well. The short wait keeps the
    // opening from lingering on the held file.
    Store::setBusyWait(50);
    // Held by pointer so that the message callback can destroy it, and thereby free the file, in
    // the middle of openDataStore().
    auto holder = std::make_unique<Store>();
    QVERIFY(holder->open(path));
    // The transaction is never committed; it keeps the file locked until the holder is destroyed.
    QVERIFY(holder->exec(u"BEGIN EXCLUSIVE"_s));

    // While the question is up the other program finishes, or goes on holding the store.
    m_ui->whileMessageShows = [&](const ScriptedUiServices::Message&) {
        if (tryAgain)
            holder.reset();
    };
    // The answer is queued before the opening, since the question comes up inside that call. With
    // Yes, the holder is gone by the time of the second attempt, which succeeds; with No, the
    // opening gives up.
    m_ui->messageAnswers << (tryAgain ? MessageResult::Yes : MessageResult::No);
    m_context->setUserInfoDialog([this](AppContext&) { ++m_dialogShown; });

    QCOMPARE(m_context->openDataStore(), tryAgain);
    Store::setBusyWait(5000);
    // One message in both rows: the successful second attempt asks nothing more.
    QCOMPARE(m_ui->messages.size(), 1);
    const ScriptedUiServices::Message& asked = m_ui->messages.first();
    QVERIFY2(asked.text.contains(u"'%1' is in use by another program"_s.arg(path)),
             qPrintable(asked.text));
    QCOMPARE(asked.buttons, MessageButtons::YesNo);
    QCOMPARE(asked.title, u"Database in Use"_s);
    // A store in use is no reason to choose another one.
    QCOMPARE(m_dialogShown, 0);
    QCOMPARE(m_context->store().isOpen(), tryAgain);
    // Giving up leaves the setting in place, so the next start tries the same store.
    QCOMPARE(readSetting(u"Config"_s, u"Data"_s), path);
}

void TestStartup::exportConfigured_data()
{
    QTest::addColumn<NullableText>("fpath");
    QTest::addColumn<bool>("configured");
    // Only Null counts as not configured; a single space is a value like a path.
    QTest::newRow("Null") << NullableText() << false;
    QTest::newRow("single space") << NullableText(u" "_s) << true;
    QTest::newRow("path") << NullableText(u"/srv/export.mrg"_s) << true;
}

void TestStartup::exportConfigured()
{
    QFETCH(NullableText, fpath);
    QFETCH(bool, configured);

    const QString path = storeInSettings(u"office.dkt"_s);
    QVERIFY(!path.isEmpty());
    {
        Store store;
        QVERIFY(store.open(path));
        // The row is filled by position, and the export path is the fifth field.
        QVERIFY(writeOfficeProfileRow(
            store, {u"Acorns"_s, std::nullopt, std::nullopt, std::nullopt, fpath, std::nullopt}));
    }

    QVERIFY(m_context->openDataStore());
    QCOMPARE(m_context->exportConfigured(), configured);
}

void TestStartup::confirmedDialogReplacesTheOpenStore()
{
    const QString first = storeInSettings(u"first.dkt"_s);
    // This store is not in the settings yet, so the first opening has to take the other one.
    const QString second = newStore(u"second.dkt"_s);
    QVERIFY(!first.isEmpty() && !second.isEmpty());
    QVERIFY(m_context->openDataStore());
    QCOMPARE(m_context->store().path(), first);

    // Writing the setting stands for confirming the dialog. The next opening must read it afresh
    // and replace the store that is already open.
    QVERIFY(writeSetting(u"Config"_s, u"Data"_s, second));
    QVERIFY(m_context->openDataStore());
    QCOMPARE(m_context->store().path(), second);
    QCOMPARE(m_context->dataPath(), second);
}

void TestStartup::storeForThisRunLeavesTheSettingAlone()
{
    const QString saved = storeInSettings(u"saved.dkt"_s);
    const QString once = newStore(u"once.dkt"_s);
    QVERIFY(!saved.isEmpty() && !once.isEmpty());
    // Has to come before openDataStore(), where it takes precedence over the path in the settings.
    m_context->useStoreForThisRun(once);
    QVERIFY(m_context->openDataStore());
    QCOMPARE(m_context->store().path(), once);
    QCOMPARE(readSetting(u"Config"_s, u"Data"_s), saved);
    QVERIFY(m_context->storeIsForThisRun());

    // The store stays the run's: opening again does not go back to the settings.
    QVERIFY(m_context->openDataStore());
    QCOMPARE(m_context->store().path(), once);
    QCOMPARE(readSetting(u"Config"_s, u"Data"_s), saved);
}

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
