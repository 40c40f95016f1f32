#include "FailureText.h"
#include "generation/NewFile.h"
#include "store/StoreBackup.h"
#include "store/StoreCopy.h"
#include "store/StoreFile.h"
#include "store/WorkingFile.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// One kind of run that builds a file under a hidden name: what it is given to do in `folder`
// of the test, with the store at `storePath`.
using Run = std::function<bool(const QString& folder, const QString& storePath)>;

bool backUp(const QString& folder, const QString& storePath)
{
    return backUpStore(storePath, folder, QDateTime(QDate(2026, 12, 16), QTime(14, 32)),
                       BackupKind::Automatic)
        .ok();
}

bool newStore(const QString& folder, const QString&)
{
    return createStoreFile(QDir(folder).filePath(u"New office.dkt"_s)).ok();
}

bool copy(const QString& folder, const QString& storePath)
{
    return copyStore(storePath, QDir(folder).filePath(u"Copy.dkt"_s)).ok();
}

bool exportFile(const QString& folder, const QString&)
{
    NewFile file;
    if (!file.open(QDir(folder).filePath(u"Smith.pdf"_s)))
        return false;
    file.device().write("%PDF-1.4\n");
    return file.commit().ok();
}

// A program holding `path` as its working file, as a run on its way does.
std::unique_ptr<QProcess> startHolder(const QString& path)
{
    auto holder = std::make_unique<QProcess>();
    holder->start(QStringLiteral(STORE_WRITER), {u"claim"_s, path});
    if (!holder->waitForReadyRead(30000) || holder->readLine().trimmed() != "holding")
        return nullptr;
    return holder;
}

} // namespace

// The hidden files in which backups, new stores, copies and exports are built: a run that was
// killed leaves its file behind, and the next run of its kind removes it; a run still going
// keeps its file.
class TestWorkingFiles : public QObject {
    Q_OBJECT

private slots:
    void leftoversOfKilledRunsGoLiveOnesStay_data();
    void leftoversOfKilledRunsGoLiveOnesStay();
    void otherHiddenFilesStay();
};

void TestWorkingFiles::leftoversOfKilledRunsGoLiveOnesStay_data()
{
    QTest::addColumn<Run>("run");
    QTest::addColumn<QString>("killed");
    QTest::addColumn<QString>("live");

    QTest::newRow("backup") << Run(backUp) << u".backup-0000abcd.dkt"_s
                            << u".backup-0000beef.dkt"_s;
    QTest::newRow("new store") << Run(newStore) << u".new-store-0000abcd.dkt"_s
                               << u".new-store-0000beef.dkt"_s;
    QTest::newRow("copy") << Run(copy) << u".Copy.dkt.copying-4242-17"_s
                          << u".Copy.dkt.copying-4343-18"_s;
    QTest::newRow("export") << Run(exportFile) << u".Smith.pdf.abc123.part"_s
                            << u".Jones.pdf.def456.part"_s;
}

void TestWorkingFiles::leftoversOfKilledRunsGoLiveOnesStay()
{
    QFETCH(Run, run);
    QFETCH(QString, killed);
    QFETCH(QString, live);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString storePath = dir.filePath(u"office.dkt"_s);
    QVERIFY(createStoreFile(storePath));
    const QString folder = dir.filePath(u"out"_s);
    QVERIFY(QDir().mkpath(folder));
    const QString killedPath = QDir(folder).filePath(killed);
    const QString livePath = QDir(folder).filePath(live);

    // One run killed on its way, its file and lock left behind; another still at work.
    std::unique_ptr<QProcess> dead = startHolder(killedPath);
    QVERIFY(dead);
    dead->kill();
    QVERIFY(dead->waitForFinished());
    QVERIFY(QFileInfo::exists(killedPath));
    QVERIFY(QFileInfo::exists(workingFileLock(killedPath)));
    std::unique_ptr<QProcess> going = startHolder(livePath);
    QVERIFY(going);

    QVERIFY(run(folder, storePath));

    QVERIFY2(!QFileInfo::exists(killedPath), qPrintable(killedPath));
    QVERIFY(!QFileInfo::exists(workingFileLock(killedPath)));
    QVERIFY(QFileInfo::exists(livePath));
    QCOMPARE(QFileInfo(livePath).size(), 4096);
    // The run's own working file and hold are gone; only the live run's are hidden in the folder.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression(u"^\\."_s)),
             (QStringList{live, live + u".lock"_s}));

    going->kill();
    going->waitForFinished();
}

void TestWorkingFiles::otherHiddenFilesStay()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QStringList others{u".backup-notes.txt"_s, u".Smith.pdf"_s, u".new-store-1.dkt.bak"_s,
                             u".hidden.part"_s};
    for (const QString& name : others) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const QString storePath = dir.filePath(u"office.dkt"_s);
    QVERIFY(createStoreFile(storePath));
    QVERIFY(backUp(dir.path(), storePath));
    QVERIFY(exportFile(dir.path(), storePath));
    QVERIFY(copy(dir.path(), storePath));
    for (const QString& name : others)
        QVERIFY2(QFileInfo::exists(dir.filePath(name)), qPrintable(name));
}

QTEST_GUILESS_MAIN(TestWorkingFiles)
#include "tst_workingfiles.moc"
