#include "RawStoreAccess.h"
#include "StoreFixture.h"
#include "office/OfficeProfileEditor.h"
#include "store/OfficeProfileTable.h"
#include "store/Store.h"
#include "store/StoreFile.h"
#include "store/UserInfo.h"

#include <QSqlQuery>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const OfficeProfileRow blank{u" "_s, u" "_s, u" "_s, u" "_s, std::nullopt, u" "_s};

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
    void profileChangedAtAnotherWorkstation_data();
    void profileChangedAtAnotherWorkstation();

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
    const Result<OfficeProfileRow> row = readOfficeProfile(store());
    QVERIFY2(row, failureText(row).constData());
    QCOMPARE(*row, blank);
    {
        QSqlQuery count(RawStoreAccess::database(store()));
        QVERIFY(count.exec(u"SELECT count(*) FROM \"Userinfo\""_s) && count.next());
        QCOMPARE(count.value(0).toInt(), 0);
    }

    const OfficeProfileRow office{u"Acorns"_s, u" "_s, u" "_s, u" "_s, u"/x.mrg"_s, u"<<F1>>"_s};
    QVERIFY(writeOfficeProfileRow(store(), office));
    QCOMPARE(readOfficeProfile(store()).valueOr(blank), office);

    QVERIFY(store().exec(u"DROP TABLE \"Userinfo\""_s));
    const Result<OfficeProfileRow> unreadable = readOfficeProfile(store());
    QVERIFY(!unreadable);
    QCOMPARE(unreadable.failure().file, m_fixture->storePath());
}

void TestUserInfo::readingAnotherFileLeavesTheOpenStoreAlone()
{
    const OfficeProfileRow mine{u"Mine"_s, u" "_s, u" "_s, u" "_s, std::nullopt, u" "_s};
    QVERIFY(writeOfficeProfileRow(store(), mine));

    // A new store has no row yet; that is no failure.
    const QString other = m_fixture->filePath(u"other.dkt"_s);
    QVERIFY(createStoreFile(other));
    const Result<std::optional<OfficeProfileRow>> none = readOfficeProfileFromFile(other);
    QVERIFY2(none, failureText(none).constData());
    QCOMPARE(*none, std::nullopt);

    const OfficeProfileRow theirs{u"Theirs"_s, u"2 Elm"_s,  u" "_s,
                                  u"1"_s,      u"/x.mrg"_s, u"<<F1>>"_s};
    {
        Store second;
        QVERIFY(second.open(other));
        QVERIFY(writeOfficeProfileRow(second, theirs));
    }
    QCOMPARE(readOfficeProfileFromFile(other).valueOr(std::nullopt), std::optional(theirs));

    const QString missing = m_fixture->filePath(u"missing.dkt"_s);
    const Result<std::optional<OfficeProfileRow>> unread = readOfficeProfileFromFile(missing);
    QVERIFY(!unread);
    QCOMPARE(unread.failure().file, missing);

    QVERIFY(store().isOpen());
    QCOMPARE(store().path(), m_fixture->storePath());
    QCOMPARE(readOfficeProfileRow(store()).valueOr(std::nullopt), std::optional(mine));
}

void TestUserInfo::writingAnotherFileLeavesTheOpenStoreAlone()
{
    const OfficeProfileRow mine{u"Mine"_s, u" "_s, u" "_s, u" "_s, std::nullopt, u" "_s};
    QVERIFY(writeOfficeProfileRow(store(), mine));
    const OfficeProfileRow theirs{u"Theirs"_s, u"2 Elm"_s,  u" "_s,
                                  u"1"_s,      u"/x.mrg"_s, u"<<F1>>"_s};

    const QString other = m_fixture->filePath(u"other.dkt"_s);
    QVERIFY(createStoreFile(other));
    const Result<void> written = writeOfficeProfileToFile(other, theirs);
    QVERIFY2(written, failureText(written).constData());
    QCOMPARE(readOfficeProfileFromFile(other).valueOr(std::nullopt), std::optional(theirs));

    // A store whose profile table cannot take the row says why and which file.
    const QString damaged = m_fixture->filePath(u"damaged.dkt"_s);
    QVERIFY(createStoreFile(damaged));
    {
        Store second;
        QVERIFY(second.open(damaged));
        QVERIFY(second.exec(u"DROP TABLE \"Userinfo\""_s));
        QVERIFY(second.exec(u"CREATE TABLE \"Userinfo\" (x)"_s));
    }
    const Result<void> refused = writeOfficeProfileToFile(damaged, theirs);
    QVERIFY(!refused);
    QCOMPARE(refused.failure().file, damaged);
    QVERIFY2(refused.failure().message.contains(u"FName"_s), qPrintable(refused.failure().message));

    QVERIFY(store().isOpen());
    QCOMPARE(store().path(), m_fixture->storePath());
    QCOMPARE(readOfficeProfileRow(store()).valueOr(std::nullopt), std::optional(mine));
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
        QVERIFY(writeOfficeProfileRow(
            store(), {u"Acorns"_s, u" "_s, u" "_s, u" "_s, std::nullopt, identifier}));
    QCOMPARE(::recordIdentifierTemplate(store()), expected);

    // A profile that cannot be read counts as none.
    QVERIFY(store().exec(u"DROP TABLE \"Userinfo\""_s));
    QCOMPARE(::recordIdentifierTemplate(store()), std::nullopt);
}

void TestUserInfo::profileChangedAtAnotherWorkstation_data()
{
    QTest::addColumn<bool>("hadProfile"); // whether the store held a profile when it was read
    QTest::addColumn<bool>("savedThere"); // whether another workstation saves one meanwhile

    QTest::newRow("saved over the profile read") << true << true;
    QTest::newRow("saved where there was none") << false << true;
    QTest::newRow("nothing saved elsewhere") << true << false;
}

void TestUserInfo::profileChangedAtAnotherWorkstation()
{
    QFETCH(bool, hadProfile);
    QFETCH(bool, savedThere);

    const QString location = m_fixture->storePath();
    if (hadProfile) {
        QVERIFY(writeOfficeProfileRow(
            store(), {u"Acorns"_s, u"1 Oak Lane"_s, u" "_s, u"555"_s, std::nullopt, u" "_s}));
    }
    OfficeProfileEditor here;
    QCOMPARE(here.readFromFile(location).valueOr(!hadProfile), hadProfile);

    // The other workstation reads and saves the profile on connections of its own.
    if (savedThere) {
        OfficeProfileEditor there;
        QVERIFY(there.readFromFile(location));
        there.setProfile({u"Birches"_s, u"2 Elm Road"_s, {}, {}, u"/srv/export.mrg"_s, {}});
        QVERIFY(there.save(location));
    }
    const std::optional<OfficeProfileRow> theirs =
        readOfficeProfileRow(store()).valueOr(std::nullopt);

    const OfficeProfile mine{u"Mine"_s, u"3 Ash Street"_s, {}, {}, {}, u"<<F1>>"_s};
    here.setProfile(mine);
    const Result<void> saved = here.save(location);
    if (!savedThere) {
        QVERIFY2(saved, failureText(saved).constData());
        QCOMPARE(readOfficeProfileRow(store()).valueOr(std::nullopt),
                 std::optional(rowFromProfile(mine)));
        return;
    }

    // Refused, saying why; the other workstation's profile stays, and so do the edits here.
    QVERIFY(!saved);
    QVERIFY2(saved.failure().isChangedElsewhere(), failureText(saved).constData());
    QVERIFY2(saved.failure().message.contains(u"another workstation"_s),
             failureText(saved).constData());
    QVERIFY(theirs.has_value());
    QCOMPARE(readOfficeProfileRow(store()).valueOr(std::nullopt), theirs);
    QCOMPARE(here.profile(), mine);
    QVERIFY(here.isChanged());

    // Reloaded, the editor holds the other workstation's profile, and saves from there.
    QVERIFY(here.reload(location));
    QCOMPARE(here.profile(), profileFromRow(*theirs));
    QVERIFY(!here.isChanged());
    here.setProfile(mine);
    QVERIFY(here.save(location));
    QCOMPARE(readOfficeProfileRow(store()).valueOr(std::nullopt),
             std::optional(rowFromProfile(mine)));
}

QTEST_GUILESS_MAIN(TestUserInfo)
#include "tst_userinfo.moc"
