#include "StoreFixture.h"
#include "store/Store.h"
#include "store/StoreFile.h"
#include "store/UserInfo.h"

#include <QSqlQuery>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const UserInfoRow blank{u" "_s, u" "_s, u" "_s, u" "_s, std::nullopt, u" "_s};

} // namespace

// The office profile as the rest of the program reads it.
class TestUserInfo : public QObject, StoreFixtureTest {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void missingProfileReadsBlankWithoutWriting();
    void readingAnotherFileLeavesTheOpenStoreAlone();
    void writingAnotherFileLeavesTheOpenStoreAlone();
    void recordIdentifierTemplate_data();
    void recordIdentifierTemplate();

private:
    Store& store() { return m_fixture->store(); }
};

void TestUserInfo::init()
{
    QVERIFY(setUpFixture());
}

void TestUserInfo::cleanup()
{
    tearDownFixture();
}

void TestUserInfo::missingProfileReadsBlankWithoutWriting()
{
    const Result<UserInfoRow> row = readOfficeProfile(store());
    QVERIFY2(row, failureText(row).constData());
    QCOMPARE(*row, blank);
    {
        QSqlQuery count(store().database());
        QVERIFY(count.exec(u"SELECT count(*) FROM \"Userinfo\""_s) && count.next());
        QCOMPARE(count.value(0).toInt(), 0);
    }

    const UserInfoRow office{u"Acorns"_s, u" "_s, u" "_s, u" "_s, u"/x.mrg"_s, u"<<F1>>"_s};
    QVERIFY(store().writeUserInfo(office));
    QCOMPARE(readOfficeProfile(store()).valueOr(blank), office);

    QVERIFY(store().exec(u"DROP TABLE \"Userinfo\""_s));
    const Result<UserInfoRow> unreadable = readOfficeProfile(store());
    QVERIFY(!unreadable);
    QCOMPARE(unreadable.failure().file, m_fixture->storePath());
}

void TestUserInfo::readingAnotherFileLeavesTheOpenStoreAlone()
{
    const UserInfoRow mine{u"Mine"_s, u" "_s, u" "_s, u" "_s, std::nullopt, u" "_s};
    QVERIFY(store().writeUserInfo(mine));

    // A new store has no row yet; that is no failure.
    const QString other = m_fixture->filePath(u"other.dkt"_s);
    QVERIFY(createDatabase(other));
    const Result<std::optional<UserInfoRow>> none = readUserInfoFromFile(other);
    QVERIFY2(none, failureText(none).constData());
    QCOMPARE(*none, std::nullopt);

    const UserInfoRow theirs{u"Theirs"_s, u"2 Elm"_s, u" "_s, u"1"_s, u"/x.mrg"_s, u"<<F1>>"_s};
    {
        Store second;
        QVERIFY(second.open(other));
        QVERIFY(second.writeUserInfo(theirs));
    }
    QCOMPARE(readUserInfoFromFile(other).valueOr(std::nullopt), std::optional(theirs));

    const QString missing = m_fixture->filePath(u"missing.dkt"_s);
    const Result<std::optional<UserInfoRow>> unread = readUserInfoFromFile(missing);
    QVERIFY(!unread);
    QCOMPARE(unread.failure().file, missing);

    QVERIFY(store().isOpen());
    QCOMPARE(store().path(), m_fixture->storePath());
    QCOMPARE(store().userInfo().valueOr(std::nullopt), std::optional(mine));
}

void TestUserInfo::writingAnotherFileLeavesTheOpenStoreAlone()
{
    const UserInfoRow mine{u"Mine"_s, u" "_s, u" "_s, u" "_s, std::nullopt, u" "_s};
    QVERIFY(store().writeUserInfo(mine));
    const UserInfoRow theirs{u"Theirs"_s, u"2 Elm"_s, u" "_s, u"1"_s, u"/x.mrg"_s, u"<<F1>>"_s};

    const QString other = m_fixture->filePath(u"other.dkt"_s);
    QVERIFY(createDatabase(other));
    const Result<void> written = writeUserInfoToFile(other, theirs);
    QVERIFY2(written, failureText(written).constData());
    QCOMPARE(readUserInfoFromFile(other).valueOr(std::nullopt), std::optional(theirs));

    // A store whose profile table cannot take the row says why and which file.
    const QString damaged = m_fixture->filePath(u"damaged.dkt"_s);
    QVERIFY(createDatabase(damaged));
    {
        Store second;
        QVERIFY(second.open(damaged));
        QVERIFY(second.exec(u"DROP TABLE \"Userinfo\""_s));
        QVERIFY(second.exec(u"CREATE TABLE \"Userinfo\" (x)"_s));
    }
    const Result<void> refused = writeUserInfoToFile(damaged, theirs);
    QVERIFY(!refused);
    QCOMPARE(refused.failure().file, damaged);
    QVERIFY2(refused.failure().message.contains(u"FName"_s), qPrintable(refused.failure().message));

    QVERIFY(store().isOpen());
    QCOMPARE(store().path(), m_fixture->storePath());
    QCOMPARE(store().userInfo().valueOr(std::nullopt), std::optional(mine));
}

void TestUserInfo::recordIdentifierTemplate_data()
{
    QTest::addColumn<bool>("hasRow");
    QTest::addColumn<NullableText>("identifier");
    QTest::addColumn<std::optional<QString>>("expected");

    // No row yet: the blank profile's template, a single space.
    QTest::newRow("no profile") << false << NullableText() << std::optional(u" "_s);
    QTest::newRow("Null template") << true << NullableText() << std::optional(QString());
    QTest::newRow("template") << true << NullableText(u"<<F2>> <<F1>>"_s)
                              << std::optional(u"<<F2>> <<F1>>"_s);
}

void TestUserInfo::recordIdentifierTemplate()
{
    QFETCH(bool, hasRow);
    QFETCH(NullableText, identifier);
    QFETCH(std::optional<QString>, expected);

    if (hasRow)
        QVERIFY(
            store().writeUserInfo({u"Acorns"_s, u" "_s, u" "_s, u" "_s, std::nullopt, identifier}));
    QCOMPARE(::recordIdentifierTemplate(store()), expected);

    // A profile that cannot be read counts as none.
    QVERIFY(store().exec(u"DROP TABLE \"Userinfo\""_s));
    QCOMPARE(::recordIdentifierTemplate(store()), std::nullopt);
}

QTEST_GUILESS_MAIN(TestUserInfo)
#include "tst_userinfo.moc"
