/*
 * Checks how store paths are normalised, how a profile is turned into a database row and back,
 * which export paths are accepted, and how an editor object tracks typed paths and unsaved edits.
 * The path tests are table-driven: a slot ending in _data fills rows, and its partner runs once
 * per row. The last test works on a real store file in a temporary folder and is sequential, each
 * stage relying on what the earlier ones left in that file and in the two editors.
 */
#include "office/OfficeProfile.h"
#include "office/OfficeProfileEditor.h"
#include "store/StoreFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The profile rules of the user-information dialog that need no window.
class TestUserProfile : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs slots by name, so a test and its _data slot must be renamed together.
    void normalizedStorePath_data();
    void normalizedStorePath();
    void rowFromProfile();
    void checkExportFile();
    void editorTypedPath_data();
    void editorTypedPath();
    void editorSavesWhatIsKeptAndReadsItBack();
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
    // An unknown extension is kept and .dkt is added after it, while .dkt and .mdb pass in any
    // letter case with their spelling unchanged.
    QTest::newRow("other extension") << u"office.db"_s << u"office.db.dkt"_s;
    QTest::newRow("dots resolved") << u"a/./b/../office"_s << u"a/office.dkt"_s;
    QTest::newRow("spaces around") << u"  office.mdb "_s << u"office.mdb"_s;
}

void TestUserProfile::normalizedStorePath()
{
    QFETCH(QString, typed);
    QFETCH(QString, expected);

    // The expected text is resolved against the current folder at run time, so the rows hold on
    // any machine. An empty row must stay empty rather than become the folder itself.
    const QString absolute =
        expected.isEmpty() ? QString()
                           : QDir::toNativeSeparators(QDir::current().absoluteFilePath(expected));
    // The leading :: is needed because the test slot of the same name hides the free function.
    QCOMPARE(::normalizedStorePath(typed), absolute);
    // An absolute path keeps its folder.
    QCOMPARE(::normalizedStorePath(absolute), absolute);
}

void TestUserProfile::rowFromProfile()
{
    const OfficeProfileRow empty = ::rowFromProfile(OfficeProfile{});
    // Empty texts become a single space in the row, but an empty export path becomes null.
    QCOMPARE(empty, (OfficeProfileRow{u" "_s, u" "_s, u" "_s, u" "_s, std::nullopt, u" "_s}));

    const OfficeProfile filled{u"Acorns"_s,   u"1 Oak Lane"_s,    u"Elmtown"_s,
                               u"555 0100"_s, u"/srv/kids.mrg"_s, u"<<F2>> <<F3>>"_s};
    const OfficeProfileRow row = ::rowFromProfile(filled);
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
    // No file exists at this path, and it is still accepted; an existing folder is refused below.
    QVERIFY(::checkExportFile(dir.filePath(u"later.mrg"_s)));
    const Result<void> folder = ::checkExportFile(dir.path());
    QVERIFY(!folder);
    QCOMPARE(folder.failure().file, dir.path());
    QVERIFY(!folder.failure().message.isEmpty());
}

void TestUserProfile::editorTypedPath_data()
{
    QTest::addColumn<QString>("accepted");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("applied");
    QTest::addColumn<bool>("check");

    const QString office =
        QDir::toNativeSeparators(QDir::current().absoluteFilePath(u"office.dkt"_s));
    QTest::newRow("empty box") << office << QString() << false << false;
    QTest::newRow("the accepted path") << office << office << false << false;
    // Here "office" normalises to the path already accepted, so it is applied without asking for a
    // check. Only a truly empty box gives no result at all.
    QTest::newRow("the accepted path written another way")
        << office << u"office"_s << true << false;
    QTest::newRow("only spaces") << office << u"   "_s << true << false;
    QTest::newRow("another store") << office << u"other"_s << true << true;
    QTest::newRow("nothing accepted yet") << QString() << u"office"_s << true << true;
}

void TestUserProfile::editorTypedPath()
{
    QFETCH(QString, accepted);
    QFETCH(QString, typed);
    QFETCH(bool, applied);
    QFETCH(bool, check);

    OfficeProfileEditor editor;
    editor.acceptPath(accepted);
    const std::optional<OfficeProfileEditor::TypedPath> path = editor.typedPath(typed);
    QCOMPARE(path.has_value(), applied);
    // The path and check values exist only when something is to be applied; for the other rows the
    // check column is not compared.
    if (path) {
        QCOMPARE(path->path, ::normalizedStorePath(typed));
        QCOMPARE(path->check, check);
    }
}

void TestUserProfile::editorSavesWhatIsKeptAndReadsItBack()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(u"office.dkt"_s);
    QVERIFY(createStoreFile(path));

    OfficeProfileEditor editor;
    // A new store holds no profile: nothing is read and the boxes keep theirs.
    editor.setProfile(OfficeProfile{u"Acorns"_s, {}, {}, {}, {}, {}});
    // The fallback is the opposite of the expected value, so a failed read cannot pass as "no
    // profile found".
    QCOMPARE(editor.readFromFile(path).valueOr(true), false);
    QCOMPARE(editor.profile().name, u"Acorns"_s);
    QVERIFY(editor.isChanged());

    // Empty texts are kept as single spaces, the export path as typed.
    QVERIFY(editor.save(path));
    const OfficeProfile kept{u"Acorns"_s, u" "_s, u" "_s, u" "_s, QString(), u" "_s};
    QCOMPARE(editor.profile(), kept);
    QVERIFY(!editor.isChanged());

    // A second editor starts without the first one's state, so a match proves the values came from
    // the file.
    OfficeProfileEditor other;
    QCOMPARE(other.readFromFile(path).valueOr(false), true);
    QCOMPARE(other.readProfile(), kept);
    QVERIFY(!other.isChanged());

    // A store whose profile table takes no profile fails with the engine's text and keeps the
    // edits.
    {
        // The block ends this Store's lifetime before the editor saves to the same file.
        Store store;
        QVERIFY(store.open(path));
        QVERIFY(store.exec(u"DROP TABLE \"Userinfo\""_s));
        // The replacement table has only column x, so the save must fail with a message naming the
        // absent FName.
        QVERIFY(store.exec(u"CREATE TABLE \"Userinfo\" (x)"_s));
    }
    other.setProfile(OfficeProfile{u"Birches"_s, {}, {}, {}, {}, {}});
    const Result<void> refused = other.save(path);
    QVERIFY(!refused);
    QVERIFY2(refused.failure().message.contains(u"FName"_s), qPrintable(refused.failure().message));
    QVERIFY(other.isChanged());
    QCOMPARE(other.profile().name, u"Birches"_s);

    // A file that is no store cannot be read, and says why.
    const QString text = folder.filePath(u"notes.dkt"_s);
    QFile file(text);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("just some text");
    file.close();
    const Result<bool> unread = other.readFromFile(text);
    QVERIFY(!unread);
    QVERIFY(!unread.failure().message.isEmpty());
}

// Runs the tests without a GUI application. The moc file is included below because the Q_OBJECT
// class is declared in this source file rather than in a header.
QTEST_GUILESS_MAIN(TestUserProfile)
#include "tst_userprofile.moc"
