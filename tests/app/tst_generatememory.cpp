/*
 * Writes a 64 MiB export file, runs the built `generate` on it for a single record, and fails if
 * the program's peak memory reaches 100 MiB. The export has to be closed before the program
 * starts, so that all of it is on file. The usage has to be read after waitForFinished(), because
 * RUSAGE_CHILDREN counts only children that have ended and been waited for.
 */
#include "store/DemoStore.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

using namespace Qt::StringLiterals;

// How much memory `generate` needs for a large export file when one record is asked for. The test
// starts exactly one program, so the largest child this process has waited for is that program.
class TestGenerateMemory : public QObject {
    Q_OBJECT

private slots:
    void oneRecordOfALargeExportFile();
};

void TestGenerateMemory::oneRecordOfALargeExportFile()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("The address sanitizer's own memory hides what the program needs.");
#endif
    QTemporaryDir dir;
    QVERIFY(ensureDemoFiles(dir.filePath(u"demo"_s)));
    const DemoFiles demo = demoFilesIn(dir.filePath(u"demo"_s));

    // 64 MiB of records, about 600,000 of them.
    const QString exportPath = dir.filePath(u"large.mrg"_s);
    QFile file(exportPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QByteArray line = "\"Okafor\",\"Amara\",\"12 Elm Street\",\"Springfield\",\"555 0101\","
                            "\"Chidi Okafor\",\"3 days\",\"2031-02-01\"\r\n";
    // A line is 96 bytes, so the division gives 10,922 whole lines, or 1,048,512 bytes. Rounding
    // down keeps a record from being split between two blocks.
    const QByteArray block = line.repeated((1 << 20) / line.size());
    for (int i = 0; i < 64; ++i)
        QCOMPARE(file.write(block), block.size());
    file.close();

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_CONFIG_HOME"_s, dir.filePath(u"config"_s));
    environment.insert(u"XDG_DATA_HOME"_s, dir.filePath(u"data"_s));
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    process.setProcessEnvironment(environment);
    // `--pdf out` is a relative path, so this puts the output in the folder counted below.
    process.setWorkingDirectory(dir.path());
    process.start(QStringLiteral(QUILLMERE_EXECUTABLE),
                  {u"generate"_s, u"--store"_s, demo.storePath, u"--type"_s, u"Fee Change Notice"_s,
                   u"--answers"_s, u"1,1"_s, u"--export"_s, exportPath, u"--records"_s, u"300000"_s,
                   u"--pdf"_s, u"out"_s});
    QVERIFY(process.waitForFinished(120000));
    QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
    QCOMPARE(QDir(dir.filePath(u"out"_s)).entryList(QDir::Files).size(), 1);

    rusage usage{};
    QCOMPARE(getrusage(RUSAGE_CHILDREN, &usage), 0);
    const long peakMiB = usage.ru_maxrss / 1024; // ru_maxrss is in KiB on Linux
    qInfo("peak memory of generate for one record of a 64 MiB export file: %ld MiB", peakMiB);
    // The limit lies above the file's 64 MiB but below the 128 MiB its text would take as one
    // UTF-16 QString.
    QVERIFY2(peakMiB < 100, qPrintable(u"%1 MiB"_s.arg(peakMiB)));
}

QTEST_GUILESS_MAIN(TestGenerateMemory)
#include "tst_generatememory.moc"
