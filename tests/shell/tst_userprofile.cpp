#include "shell/UserProfile.h"

#include <QDir>
#include <QFile>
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
    void checkExportFile();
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

void TestUserProfile::checkExportFile()
{
    QTemporaryDir dir;
    const QString readable = dir.filePath(u"kids.mrg"_s);
    QFile file(readable);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    QVERIFY(::checkExportFile(QString()));
    QVERIFY(::checkExportFile(readable));
    QVERIFY(::checkExportFile(dir.filePath(u"later.mrg"_s)));
    const Result<void> folder = ::checkExportFile(dir.path());
    QVERIFY(!folder);
    QCOMPARE(folder.failure().file, dir.path());
    QVERIFY(!folder.failure().message.isEmpty());
}

QTEST_GUILESS_MAIN(TestUserProfile)
#include "tst_userprofile.moc"
