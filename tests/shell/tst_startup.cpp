#include "StoreFixture.h"
#include "shell/AppContext.h"
#include "store/Settings.h"
#include "store/StoreFile.h"

#include <QSqlQuery>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString notSet = u"The data path is not set!"_s;
const QString notValid = u"The data path is not set or is incorrect. Please specify a correct "
                         "path in the following screen."_s;

} // namespace

// Start-up: finding, opening and preparing the store for the run.
class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstRunCancelEndsTheProgram();
    void firstRunCreatingAStoreFinishesStartup();
    void settingNamingADeletedFile();
    void emptyUserinfoGainsItsRow();
    void exportConfigured_data();
    void exportConfigured();
    void confirmedDialogReplacesTheOpenStore();
    void storeForThisRunLeavesTheSettingAlone();

private:
    // A user-information dialog that accepts `path`: it creates the store when missing, saves the
    // setting and reopens the store, as the dialog's OK does.
    AppContext::UserInfoDialog acceptingDialog(const QString& path);

    std::unique_ptr<StoreFixture> m_fixture; // without a store: start-up finds or makes one
    ScriptedUiServices* m_ui = nullptr;      // the fixture's
    int m_dialogShown = 0;
};

void TestStartup::init()
{
    m_fixture = std::make_unique<StoreFixture>(StoreFixture::StoreFile::None);
    QVERIFY(m_fixture->isReady());
    m_ui = &m_fixture->ui();
    m_dialogShown = 0;
}

void TestStartup::cleanup()
{
    m_ui = nullptr;
    m_fixture.reset();
}

AppContext::UserInfoDialog TestStartup::acceptingDialog(const QString& path)
{
    return [this, path](AppContext& context) {
        ++m_dialogShown;
        if (!QFileInfo::exists(path))
            QVERIFY(createDatabase(path));
        QVERIFY(writeSetting(u"Config"_s, u"Data"_s, path));
        QVERIFY(context.openDataStore());
    };
}

void TestStartup::firstRunCancelEndsTheProgram()
{
    AppContext& context = m_fixture->context();
    context.setUserInfoDialog([this](AppContext&) { ++m_dialogShown; });

    QVERIFY(!context.openDataStore());
    QCOMPARE(m_ui->messageTexts(), QStringList{notSet});
    QCOMPARE(m_ui->messages.first().title, u"DKT"_s);
    QCOMPARE(m_ui->messages.first().icon, MessageIcon::None);
    QCOMPARE(m_dialogShown, 1);
    QVERIFY(!context.storeDb().isOpen());
}

void TestStartup::firstRunCreatingAStoreFinishesStartup()
{
    const QString path = m_fixture->filePath(u"office.dkt"_s);
    AppContext& context = m_fixture->context();
    context.setUserInfoDialog(acceptingDialog(path));

    QVERIFY(context.openDataStore());
    QCOMPARE(m_ui->messageTexts(), QStringList{notSet});
    QCOMPARE(m_dialogShown, 1);
    QCOMPARE(context.dataPath(), path);
    QCOMPARE(readSetting(u"Config"_s, u"Data"_s), path);
    QVERIFY(context.storeDb().isOpen());
    QCOMPARE(context.storeDb().path(), path);
}

void TestStartup::settingNamingADeletedFile()
{
    const QString path = m_fixture->filePath(u"gone.dkt"_s);
    QVERIFY(createDatabase(path));
    QVERIFY(writeSetting(u"Config"_s, u"Data"_s, path));
    QVERIFY(QFile::remove(path));

    AppContext& context = m_fixture->context();
    context.setUserInfoDialog([this](AppContext&) { ++m_dialogShown; });
    QVERIFY(!context.openDataStore());
    QCOMPARE(m_ui->messageTexts(), QStringList{notValid});
    QCOMPARE(m_dialogShown, 1);

    // Choosing another store in the dialog lets start-up finish on it.
    const QString other = m_fixture->filePath(u"other.dkt"_s);
    m_ui->messages.clear();
    context.setUserInfoDialog(acceptingDialog(other));
    QVERIFY(context.openDataStore());
    QCOMPARE(m_ui->messageTexts(), QStringList{notValid});
    QCOMPARE(context.storeDb().path(), other);
}

void TestStartup::emptyUserinfoGainsItsRow()
{
    const QString path = m_fixture->filePath(u"office.dkt"_s);
    QVERIFY(createDatabase(path));
    QVERIFY(writeSetting(u"Config"_s, u"Data"_s, path));

    AppContext& context = m_fixture->context();
    QVERIFY(context.openDataStore());
    QVERIFY(m_ui->messages.isEmpty());
    QVERIFY(!context.exportConfigured());
    const UserInfoRow expected{u" "_s, u" "_s, u" "_s, u" "_s, std::nullopt, u" "_s};
    QCOMPARE(context.storeDb().userInfo().valueOr(std::nullopt), std::optional(expected));

    // A second start-up keeps the one row.
    QVERIFY(context.openDataStore());
    QSqlQuery count(context.storeDb().database());
    QVERIFY(count.exec(u"SELECT count(*) FROM Userinfo"_s) && count.next());
    QCOMPARE(count.value(0).toInt(), 1);
}

void TestStartup::exportConfigured_data()
{
    QTest::addColumn<NullableText>("fpath");
    QTest::addColumn<bool>("configured");
    QTest::newRow("Null") << NullableText() << false;
    QTest::newRow("single space") << NullableText(u" "_s) << true;
    QTest::newRow("path") << NullableText(u"/srv/export.mrg"_s) << true;
}

void TestStartup::exportConfigured()
{
    QFETCH(NullableText, fpath);
    QFETCH(bool, configured);

    const QString path = m_fixture->filePath(u"office.dkt"_s);
    QVERIFY(createDatabase(path));
    {
        Store store;
        QVERIFY(store.open(path));
        QVERIFY(store.writeUserInfo(
            {u"Acorns"_s, std::nullopt, std::nullopt, std::nullopt, fpath, std::nullopt}));
    }
    QVERIFY(writeSetting(u"Config"_s, u"Data"_s, path));

    AppContext& context = m_fixture->context();
    QVERIFY(context.openDataStore());
    QCOMPARE(context.exportConfigured(), configured);
}

void TestStartup::confirmedDialogReplacesTheOpenStore()
{
    const QString first = m_fixture->filePath(u"first.dkt"_s);
    const QString second = m_fixture->filePath(u"second.dkt"_s);
    QVERIFY(createDatabase(first));
    QVERIFY(createDatabase(second));
    QVERIFY(writeSetting(u"Config"_s, u"Data"_s, first));

    AppContext& context = m_fixture->context();
    QVERIFY(context.openDataStore());
    QCOMPARE(context.storeDb().path(), first);

    QVERIFY(writeSetting(u"Config"_s, u"Data"_s, second));
    QVERIFY(context.openDataStore());
    QCOMPARE(context.storeDb().path(), second);
    QCOMPARE(context.dataPath(), second);
}

void TestStartup::storeForThisRunLeavesTheSettingAlone()
{
    const QString saved = m_fixture->filePath(u"saved.dkt"_s);
    const QString once = m_fixture->filePath(u"once.dkt"_s);
    QVERIFY(createDatabase(saved));
    QVERIFY(createDatabase(once));
    QVERIFY(writeSetting(u"Config"_s, u"Data"_s, saved));

    AppContext& context = m_fixture->context();
    context.useStoreForThisRun(once);
    QVERIFY(context.openDataStore());
    QCOMPARE(context.storeDb().path(), once);
    QCOMPARE(readSetting(u"Config"_s, u"Data"_s), saved);

    // The dialog's OK reopens from the settings.
    QVERIFY(context.openDataStore());
    QCOMPARE(context.storeDb().path(), saved);
}

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
