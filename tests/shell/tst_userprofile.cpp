#include "shell/UserProfile.h"
#include "store/Store.h"
#include "store/StoreFile.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The profile rules of the user-information dialog that need no window.
class TestUserProfile : public QObject {
    Q_OBJECT

private slots:
    void normalizedStorePath_data();
    void normalizedStorePath();
    void rowFromProfile();
    void ensureUserInfoAddsTheRowOnce();
    void readingAnotherFileLeavesTheOpenStoreAlone();
    void exportFileProblem();
};

void TestUserProfile::normalizedStorePath_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected"); // relative to the current folder

    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("no extension") << u"office"_s << u"office.dkt"_s;
    QTest::newRow(".dkt") << u"office.dkt"_s << u"office.dkt"_s;
    QTest::newRow(".DkT") << u"office.DkT"_s << u"office.DkT"_s;
    QTest::newRow(".mdb") << u"office.mdb"_s << u"office.mdb"_s;
    QTest::newRow(".MDB") << u"office.MDB"_s << u"office.MDB"_s;
    QTest::newRow("other extension") << u"office.db"_s << u"office.db.dkt"_s;
    QTest::newRow("dots resolved") << u"a/./b/../office"_s << u"a/office.dkt"_s;
    QTest::newRow("spaces around") << u"  office.mdb "_s << u"office.mdb"_s;
}

void TestUserProfile::normalizedStorePath()
{
    QFETCH(QString, typed);
    QFETCH(QString, expected);

    const QString absolute =
        expected.isEmpty() ? QString()
                           : QDir::toNativeSeparators(QDir::current().absoluteFilePath(expected));
    QCOMPARE(::normalizedStorePath(typed), absolute);
    // An absolute path keeps its folder.
    QCOMPARE(::normalizedStorePath(absolute), absolute);
}

void TestUserProfile::rowFromProfile()
{
    const UserInfoRow empty = ::rowFromProfile(UserProfile{});
    QCOMPARE(empty, (UserInfoRow{u" "_s, u" "_s, u" "_s, u" "_s, std::nullopt, u" "_s}));

    const UserProfile filled{u"Acorns"_s,   u"1 Oak Lane"_s,    u"Elmtown"_s,
                             u"555 0100"_s, u"/srv/kids.mrg"_s, u"<<F2>> <<F3>>"_s};
    const UserInfoRow row = ::rowFromProfile(filled);
    QCOMPARE(row.fpath, NullableText(u"/srv/kids.mrg"_s));
    QCOMPARE(profileFromRow(row), filled);
}

void TestUserProfile::ensureUserInfoAddsTheRowOnce()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"office.dkt"_s);
    QVERIFY(!tryCreateDatabase(path));
    Store store;
    QVERIFY(store.open(path));

    const UserInfoRow blank{u" "_s, u" "_s, u" "_s, u" "_s, std::nullopt, u" "_s};
    QCOMPARE(ensureUserInfo(store), std::optional(blank));
    QCOMPARE(ensureUserInfo(store), std::optional(blank));
    QSqlQuery count(store.database());
    QVERIFY(count.exec(u"SELECT count(*) FROM Userinfo"_s) && count.next());
    QCOMPARE(count.value(0).toInt(), 1);
}

void TestUserProfile::readingAnotherFileLeavesTheOpenStoreAlone()
{
    QTemporaryDir dir;
    const QString open = dir.filePath(u"open.dkt"_s);
    const QString other = dir.filePath(u"other.dkt"_s);
    QVERIFY(!tryCreateDatabase(open));
    QVERIFY(!tryCreateDatabase(other));

    Store store;
    QVERIFY(store.open(open));
    const UserInfoRow mine{u"Mine"_s, u" "_s, u" "_s, u" "_s, std::nullopt, u" "_s};
    QVERIFY(store.writeUserInfo(mine));

    // A new store has no row yet.
    QCOMPARE(readUserInfoFromFile(other), std::nullopt);
    const UserInfoRow theirs{u"Theirs"_s, u"2 Elm"_s, u" "_s, u"1"_s, u"/x.mrg"_s, u"<<F1>>"_s};
    {
        Store second;
        QVERIFY(second.open(other));
        QVERIFY(second.writeUserInfo(theirs));
    }
    QCOMPARE(readUserInfoFromFile(other), std::optional(theirs));
    QCOMPARE(readUserInfoFromFile(dir.filePath(u"missing.dkt"_s)), std::nullopt);

    QVERIFY(store.isOpen());
    QCOMPARE(store.path(), open);
    QCOMPARE(store.userInfo(), std::optional(mine));
}

void TestUserProfile::exportFileProblem()
{
    QTemporaryDir dir;
    const QString readable = dir.filePath(u"kids.mrg"_s);
    QFile file(readable);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    QCOMPARE(::exportFileProblem(QString()), std::nullopt);
    QCOMPARE(::exportFileProblem(readable), std::nullopt);
    QCOMPARE(::exportFileProblem(dir.filePath(u"later.mrg"_s)), std::nullopt);
    QVERIFY(::exportFileProblem(dir.path()).has_value());
}

QTEST_GUILESS_MAIN(TestUserProfile)
#include "tst_userprofile.moc"
