#include "CheckFixture.h"
#include "ContractTypeFixture.h"
#include "OdtText.h"
#include "ProgramRun.h"
#include "SecretAddresses.h"
#include "TestFiles.h"
#include "TestSettings.h"
#include "common/ProgramVersion.h"
#include "saved/SavedContracts.h"
#include "store/ContractTypeTables.h"
#include "store/DemoStore.h"
#include "store/OfficeProfileTable.h"
#include "store/QuestionRows.h"
#include "store/Store.h"
#include "store/StoreBackup.h"
#include "store/StoreFile.h"

#include <QDir>
#include <QDirIterator>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <array>

using namespace Qt::StringLiterals;

// The commands without a window, run from the built executable.
class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void helpExitsZero_data();
    void helpExitsZero();
    void jobsHelpNamesTheLimit();
    void versionNamesTheProgram_data();
    void versionNamesTheProgram();
    void newStoreThenTypes();
    void generateWritesOnePdfPerRecord();
    void generateChosenRecords();
    void generateWithSavedAnswers();
    void aKilledNewStoreLeavesNoHalfStore();
    void aKilledCopyLeavesNoHalfCopy();
    void aDamagedStoreIsNamed();
    void aZeroedPageIsToldInWords();
    void typesShowControlCharactersEscaped();
    void generatePdfAndOdt();
    void twoRunsIntoOneFolderKeepEveryFile();
    void refusals_data();
    void refusals();
    void printingWithoutAnyPrinter_data();
    void printingWithoutAnyPrinter();
    void check_data();
    void check();
    void storeProblemsSayWhatToDo_data();
    void storeProblemsSayWhatToDo();
    void storeInUseIsNamed();
    void secretsInAddressesAreNeverShown_data();
    void secretsInAddressesAreNeverShown();
    void recordFilesOfEndedRunsGoAtStart();
    void backupIntoTheBackupsFolder();
    void backupAsANamedFile();

private:
    // Runs the program; `printServer`, when given, is the print server it asks for its printers.
    ProgramRun quillmere(const QStringList& arguments, const QString& printServer = {}) const;
    // Starts the program as quillmere() does, without waiting for it.
    void start(QProcess& process, const QStringList& arguments,
               const QString& printServer = {}) const;
    QProcessEnvironment environment(const QString& printServer) const;
    QString pdfText(const QString& path) const;

    QTemporaryDir* m_dir = nullptr;
    DemoFiles m_demo;
};

void TestCommandLine::initTestCase()
{
    QVERIFY2(QFileInfo(QStringLiteral(QUILLMERE_EXECUTABLE)).isExecutable(), QUILLMERE_EXECUTABLE);
    QVERIFY2(!QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty(),
             "pdftotext (Debian's poppler-utils) is needed to read the PDF files back");
}

void TestCommandLine::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(ensureDemoFiles(m_dir->filePath(u"demo"_s)));
    m_demo = demoFilesIn(m_dir->filePath(u"demo"_s));
    QVERIFY(QDir(m_dir->path()).mkdir(u"runtime"_s));
    QVERIFY(QDir(m_dir->path()).mkdir(u"tmp"_s));
    QFile::setPermissions(m_dir->filePath(u"runtime"_s),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestCommandLine::cleanup()
{
    delete m_dir;
    m_dir = nullptr;
}

ProgramRun TestCommandLine::quillmere(const QStringList& arguments, const QString& printServer) const
{
    return runProgram(QStringLiteral(QUILLMERE_EXECUTABLE), arguments, m_dir->path(),
                      environment(printServer));
}

void TestCommandLine::start(QProcess& process, const QStringList& arguments,
                            const QString& printServer) const
{
    startProgram(process, QStringLiteral(QUILLMERE_EXECUTABLE), arguments, m_dir->path(),
                 environment(printServer));
}

QProcessEnvironment TestCommandLine::environment(const QString& printServer) const
{
    // Settings, data and temporary files of this run stay in the test's own folder.
    QProcessEnvironment environment = programEnvironment(m_dir->path());
    environment.insert(u"XDG_RUNTIME_DIR"_s, m_dir->filePath(u"runtime"_s));
    environment.insert(u"TMPDIR"_s, m_dir->filePath(u"tmp"_s));
    if (!printServer.isEmpty())
        environment.insert(u"CUPS_SERVER"_s, printServer);
    return environment;
}

QString TestCommandLine::pdfText(const QString& path) const
{
    QProcess process;
    process.start(u"pdftotext"_s, {u"-enc"_s, u"UTF-8"_s, path, u"-"_s});
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

void TestCommandLine::helpExitsZero_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("program") << QStringList{u"--help"_s};
    QTest::newRow("new-store") << QStringList{u"new-store"_s, u"--help"_s};
    QTest::newRow("types") << QStringList{u"types"_s, u"--help"_s};
    QTest::newRow("generate") << QStringList{u"generate"_s, u"--help"_s};
    QTest::newRow("check") << QStringList{u"check"_s, u"--help"_s};
    QTest::newRow("backup") << QStringList{u"backup"_s, u"--help"_s};
}

void TestCommandLine::helpExitsZero()
{
    QFETCH(QStringList, arguments);
    const ProgramRun run = quillmere(arguments);
    QCOMPARE(run.status, 0);
    QVERIFY(run.out.contains(u"Usage:"_s));
}

void TestCommandLine::jobsHelpNamesTheLimit()
{
    const ProgramRun run = quillmere({u"generate"_s, u"--help"_s});
    QCOMPARE(run.status, 0);
    const QString limit = u"at most four per core, %1 on this computer"_s.arg(
        4 * std::max(1, QThread::idealThreadCount()));
    QVERIFY2(run.out.simplified().contains(limit), qPrintable(run.out));
}

void TestCommandLine::versionNamesTheProgram_data()
{
    QTest::addColumn<QString>("option");
    QTest::newRow("long") << u"--version"_s;
    QTest::newRow("short") << u"-v"_s;
}

void TestCommandLine::versionNamesTheProgram()
{
    QFETCH(QString, option);
    const ProgramRun run = quillmere({option});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, u"Quillmere %1\n"_s.arg(programVersion));
    QCOMPARE(run.err, QString());
}

void TestCommandLine::newStoreThenTypes()
{
    const QString path = m_dir->filePath(u"office.dkt"_s);
    ProgramRun run = quillmere({u"new-store"_s, u"office.dkt"_s});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out.trimmed(), path);
    QVERIFY(isValidStore(path));

    run = quillmere({u"new-store"_s, u"office.dkt"_s});
    QCOMPARE(run.status, 1);
    QCOMPARE(run.err.trimmed(), u"'%1' already exists"_s.arg(path));

    run = quillmere({u"types"_s, u"--store"_s, path});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, QString());
    {
        // Listing only reads: the new store still has no profile row.
        Store store;
        QVERIFY(store.open(path));
        QCOMPARE(readOfficeProfileRow(store).valueOr(OfficeProfileRow()), std::nullopt);
    }

    run = quillmere({u"types"_s, u"--store"_s, m_demo.storePath});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, u"Enrolment Agreement\nFee Change Notice\n"_s);
}

void TestCommandLine::generateWritesOnePdfPerRecord()
{
    const ProgramRun run =
        quillmere({u"generate"_s, u"--store"_s, m_demo.storePath, u"--type"_s,
                   u"Enrolment Agreement"_s, u"--answers"_s, u"1,2,1,3"_s, u"--pdf"_s, u"out"_s});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    const QStringList files = run.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(files.size(), 8);
    QCOMPARE(QDir(m_dir->filePath(u"out"_s)).entryList(QDir::Files).size(), 8);

    const QStringList families{u"Okafor"_s, u"Lindqvist"_s, u"Nguyen"_s, u"O'Brien"_s,
                               u"García"_s, u"Patel"_s,     u"Müller"_s, u"Walker"_s};
    for (int i = 0; i < files.size(); ++i) {
        const QString text = pdfText(files.at(i));
        QVERIFY2(text.contains(u"Little Acorns Early Learning Centre"_s), qPrintable(files.at(i)));
        QVERIFY(text.contains(u"AGREEMENT"_s));
        // Answer 1 of question 1, answer 2 of question 2, answer 3 of question 4.
        QVERIFY(text.contains(u"five days a week"_s));
        QVERIFY(text.contains(u"sibling discount"_s));
        QVERIFY(text.contains(u"supplies all food"_s));
        QVERIFY(!text.contains(u"<<F"_s));
        QVERIFY2(text.contains(families.at(i)), qPrintable(families.at(i)));
        QVERIFY(QFileInfo(files.at(i)).fileName().contains(families.at(i)));
    }
    QVERIFY(pdfText(files.at(1)).contains(u"Zoë"_s));
}

void TestCommandLine::generateChosenRecords()
{
    const ProgramRun run = quillmere({u"generate"_s, u"--store"_s, m_demo.storePath, u"--type"_s,
                               u"fee change notice"_s, u"--answers"_s, u"2,1"_s, u"--records"_s,
                               u"2,3"_s, u"--pdf"_s, u"out"_s});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    const QStringList files = run.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(files.size(), 2);
    QVERIFY(pdfText(files.at(0)).contains(u"Lindqvist"_s));
    QVERIFY(pdfText(files.at(1)).contains(u"Nguyen"_s));
    QVERIFY(pdfText(files.at(1)).contains(u"first day of the new term"_s));
}

void TestCommandLine::generateWithSavedAnswers()
{
    {
        Store store;
        QVERIFY(store.open(m_demo.storePath));
        QVERIFY(writeSavedContract(store, {u"Term change"_s, u"Fee Change Notice"_s, {2, 2}}));
    }
    const ProgramRun run = quillmere({u"generate"_s, u"--store"_s, m_demo.storePath, u"--saved"_s,
                               u"term change"_s, u"--records"_s, u"4"_s, u"--pdf"_s, u"out"_s});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    const QStringList files = run.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(files.size(), 1);
    const QString text = pdfText(files.at(0));
    QVERIFY(text.contains(u"O'Brien"_s));
    QVERIFY(text.contains(u"new attendance days"_s));
}

void TestCommandLine::aKilledNewStoreLeavesNoHalfStore()
{
    for (int round = 0; round < 5; ++round) {
        const QString path = m_dir->filePath(u"office-%1.dkt"_s.arg(round));
        QProcess process;
        process.start(QStringLiteral(QUILLMERE_EXECUTABLE), {u"new-store"_s, path});
        QVERIFY(process.waitForStarted());
        // Killed the moment the name appears: what is there then must be a whole store.
        while (process.state() == QProcess::Running && !QFileInfo::exists(path)) {
        }
        process.kill();
        process.waitForFinished();
        QVERIFY2(!QFileInfo::exists(path) || isValidStore(path), qPrintable(path));
        const ProgramRun again = quillmere({u"new-store"_s, path});
        QVERIFY2(again.status == 0 || isValidStore(path), qPrintable(again.err));
        QVERIFY(isValidStore(path));
    }
}

void TestCommandLine::aKilledCopyLeavesNoHalfCopy()
{
    // What a store holds, as a copy must hold it too: its types and its saved answers.
    const auto contents = [](const QString& path) {
        Store store;
        if (!store.open(path, Store::Access::ReadOnly))
            return QStringList{u"unreadable"_s};
        QStringList held = listContractTypes(store).valueOr({u"unreadable"_s});
        Result<QSqlQuery> rows = store.query(u"SELECT count(*) FROM ContractDetail"_s);
        held << (rows && rows->next() ? rows->value(0).toString() : u"unreadable"_s);
        return held;
    };
    const QStringList source = contents(m_demo.storePath);
    QVERIFY(source.size() > 2);
    for (int round = 0; round < 5; ++round) {
        const QString path = m_dir->filePath(u"copy-%1.dkt"_s.arg(round));
        QProcess process;
        process.start(QStringLiteral(QUILLMERE_EXECUTABLE),
                      {u"copy-store"_s, m_demo.storePath, path});
        QVERIFY(process.waitForStarted());
        // Killed the moment the name appears: what is there then must be the whole copy.
        while (process.state() == QProcess::Running && !QFileInfo::exists(path)) {
        }
        process.kill();
        process.waitForFinished();
        QVERIFY2(!QFileInfo::exists(path) || contents(path) == source, qPrintable(path));
        // A copy stopped on its way leaves nothing that refuses the next one.
        if (!QFileInfo::exists(path)) {
            const ProgramRun again = quillmere({u"copy-store"_s, m_demo.storePath, path});
            QVERIFY2(again.status == 0, qPrintable(again.err));
        }
        QCOMPARE(contents(path), source);
    }
}

void TestCommandLine::aDamagedStoreIsNamed()
{
    QFile store(m_demo.storePath);
    QVERIFY(store.size() > 8192);
    QVERIFY(store.resize(store.size() / 2));
    const ProgramRun run =
        quillmere({u"generate"_s, u"--store"_s, m_demo.storePath, u"--type"_s,
                   u"Fee Change Notice"_s, u"--answers"_s, u"1,1"_s, u"--pdf"_s, u"out"_s});
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(u"The store file '%1' is damaged: "_s.arg(m_demo.storePath)),
             qPrintable(run.err));
    QVERIFY(!QFileInfo::exists(m_dir->filePath(u"out"_s)));
}

void TestCommandLine::aZeroedPageIsToldInWords()
{
    // Page 3 of the sample store, a table's first page, overwritten with zeros.
    QFile store(m_demo.storePath);
    QVERIFY(store.open(QIODevice::ReadWrite));
    const QByteArray header = store.read(100);
    const int pageSize = (quint8(header.at(16)) << 8) | quint8(header.at(17));
    QVERIFY(store.size() >= 3 * pageSize);
    QVERIFY(store.seek(2 * pageSize));
    QCOMPARE(store.write(QByteArray(pageSize, '\0')), qint64(pageSize));
    store.close();

    const ProgramRun run = quillmere({u"types"_s, u"--store"_s, m_demo.storePath});
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(u"The store file '%1' is damaged: page 3 of the file does not hold "
                              "what the store keeps there"_s.arg(m_demo.storePath)),
             qPrintable(run.err));
    QVERIFY2(!run.err.contains(u"***"_s), qPrintable(run.err));
}

void TestCommandLine::typesShowControlCharactersEscaped()
{
    const QString path = m_dir->filePath(u"odd.dkt"_s);
    QVERIFY(createStoreFile(path));
    {
        Store store;
        QVERIFY(store.open(path));
        for (const QString& name :
             {u"Fees\nMeals"_s, u"Red \x1b[31mAlert"_s, u"Back\\slash"_s, u"Left\u202Etfel"_s})
            QVERIFY(createContractType(store, name));
    }
    const ProgramRun run = quillmere({u"types"_s, u"--store"_s, path});
    QCOMPARE(run.status, 0);
    // One line per type, nothing that a terminal would act on.
    QCOMPARE(run.out, u"Back\\\\slash\nFees\\nMeals\nLeft\\u202Etfel\nRed \\x1B[31mAlert\n"_s);
}

void TestCommandLine::generatePdfAndOdt()
{
    const ProgramRun run = quillmere({u"generate"_s, u"--store"_s, m_demo.storePath, u"--type"_s,
                               u"Fee Change Notice"_s, u"--answers"_s, u"2,1"_s, u"--records"_s,
                               u"2,3"_s, u"--odt"_s, u"edit"_s, u"--pdf"_s, u"out"_s});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    const QStringList files = run.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(files.size(), 4);
    // The PDF files first, then the OpenDocument files, each kind in record order.
    const QStringList families{u"Lindqvist"_s, u"Nguyen"_s};
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(QFileInfo(files.at(i)).dir().dirName(), u"out"_s);
        QVERIFY(files.at(i).endsWith(u".pdf"_s));
        const QString& odtFile = files.at(i + 2);
        QCOMPARE(QFileInfo(odtFile).dir().dirName(), u"edit"_s);
        QCOMPARE(QFileInfo(odtFile).completeBaseName(), QFileInfo(files.at(i)).completeBaseName());
        QVERIFY(odtFile.endsWith(u".odt"_s));

        const OdtText odt = readOdtTextFile(odtFile);
        QVERIFY(odt.valid);
        const QStringList paragraphs = odt.shownParagraphs();
        QCOMPARE(paragraphs.value(0), u"Little Acorns Early Learning Centre"_s);
        QVERIFY(paragraphs.contains(u"AGREEMENT"_s));
        const QString text = paragraphs.join(u'\n');
        QVERIFY2(text.contains(families.at(i)), qPrintable(text));
        QVERIFY(!text.contains(u"<<F"_s));
        QVERIFY(pdfText(files.at(i)).contains(families.at(i)));
    }
    QVERIFY(readOdtTextFile(files.at(3))
                .shownParagraphs()
                .join(u' ')
                .contains(u"first day of the new term"_s));
}

void TestCommandLine::twoRunsIntoOneFolderKeepEveryFile()
{
    // Two runs started together write the same contracts into the same folder: each file gets a
    // name of its own, and no run's file replaces the other's.
    const QStringList arguments{
        u"generate"_s,  u"--store"_s, m_demo.storePath, u"--type"_s,  u"Enrolment Agreement"_s,
        u"--answers"_s, u"1,2,1,3"_s, u"--records"_s,   u"1-8,1-8"_s, u"--pdf"_s,
        u"out"_s,       u"--jobs"_s,  u"2"_s,           u"--odt"_s,   u"out"_s};
    std::array<QProcess, 2> runs;
    for (QProcess& run : runs)
        start(run, arguments);
    QStringList printed;
    for (QProcess& run : runs) {
        QVERIFY(run.waitForFinished(120000));
        QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0,
                 run.readAllStandardError().constData());
        printed << QString::fromUtf8(run.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }
    QCOMPARE(printed.size(), 2 * 2 * 16);
    for (const QString& path : std::as_const(printed))
        QVERIFY2(QFileInfo(path).size() > 0, qPrintable(path));
    QCOMPARE(QSet<QString>(printed.cbegin(), printed.cend()).size(), printed.size());
    QCOMPARE(QDir(m_dir->filePath(u"out"_s)).entryList(QDir::Files | QDir::Hidden).size(),
             printed.size());
}

void TestCommandLine::refusals_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");

    const QStringList enrolment{u"generate"_s, u"--type"_s, u"Enrolment Agreement"_s, u"--pdf"_s,
                                u"out"_s};
    QTest::newRow("too few answers") << (enrolment + QStringList{u"--answers"_s, u"1,2"_s}) << 1
                                     << u"has 4 question(s), but 2 answer(s) were given"_s;
    QTest::newRow("answer without caption")
        << (enrolment + QStringList{u"--answers"_s, u"1,5,1,1"_s}) << 1
        << u"Question 2 (\"Is a brother or sister already enrolled at the Centre?\") has no answer 5."_s;
    QTest::newRow("answers not numbers")
        << (enrolment + QStringList{u"--answers"_s, u"one,two"_s}) << 2 << u"--answers"_s;
    QTest::newRow("missing type") << QStringList{u"generate"_s,  u"--type"_s, u"Holiday Care"_s,
                                                 u"--answers"_s, u"1"_s,      u"--pdf"_s,
                                                 u"out"_s}
                                  << 1
                                  << u"There is no contract type \"Holiday Care\" in the store."_s;
    QTest::newRow("empty export file")
        << (enrolment + QStringList{u"--answers"_s, u"1,1,1,1"_s, u"--export"_s, u"empty.mrg"_s})
        << 1 << u"No records in the export file.  Please recreate the export file"_s;
    QTest::newRow("export file with a NUL")
        << (enrolment + QStringList{u"--answers"_s, u"1,1,1,1"_s, u"--export"_s, u"nul.mrg"_s}) << 1
        << u"nul.mrg cannot be used: The file holds a NUL byte (on line 2), which no text file "
           "holds"_s;
    QTest::newRow("UTF-16 export file without a mark")
        << (enrolment + QStringList{u"--answers"_s, u"1,1,1,1"_s, u"--export"_s, u"utf16.mrg"_s})
        << 1
        << u"utf16.mrg cannot be used: The file looks like UTF-16 text without a byte-order "
           "mark"_s;
    QTest::newRow("record beyond the file")
        << (enrolment + QStringList{u"--answers"_s, u"1,1,1,1"_s, u"--records"_s, u"9"_s}) << 1
        << u"There is no record 9: the export file holds 8 record(s)."_s;
    QTest::newRow("rows numbered twice")
        << QStringList{u"generate"_s, u"--type"_s, u"Broken"_s, u"--answers"_s,
                       u"1,1"_s,      u"--pdf"_s,  u"out"_s}
        << 1 << u"The contract type \"Broken\" is damaged: two rows are numbered 1."_s;
    QTest::newRow("two types differing only in case")
        << QStringList{u"generate"_s, u"--type"_s, u"été"_s, u"--answers"_s,
                       u"1"_s,        u"--pdf"_s,  u"out"_s}
        << 1 << u"The store holds the tables \"Été\" and \"été\""_s;
    QTest::newRow("saved answer unreadable")
        << QStringList{u"generate"_s, u"--saved"_s, u"Odd"_s, u"--pdf"_s, u"out"_s} << 1
        << u"The saved contract \"Odd\" is damaged: its answer 2 is not an answer number."_s;
    QTest::newRow("saved contract named like a format")
        << QStringList{u"generate"_s, u"--saved"_s, u"Odd %1"_s, u"--pdf"_s, u"out"_s} << 1
        << u"The saved contract \"Odd %1\" is damaged: its answer 2 is not an answer number."_s;
    QTest::newRow("record range at the end of int")
        << (enrolment +
            QStringList{u"--answers"_s, u"1,1,1,1"_s, u"--records"_s, u"2147483647-2147483647"_s})
        << 1 << u"There is no record 2147483647: the export file holds 8 record(s)."_s;
    QTest::newRow("record range far beyond the file")
        << (enrolment +
            QStringList{u"--answers"_s, u"1,1,1,1"_s, u"--records"_s, u"2,1-99999999"_s})
        << 1 << u"There is no record 9: the export file holds 8 record(s)."_s;
    QTest::newRow("record number beyond int")
        << (enrolment +
            QStringList{u"--answers"_s, u"1,1,1,1"_s, u"--records"_s, u"1-2147483648"_s})
        << 2 << u"--records takes record numbers from 1"_s;
    QTest::newRow("no output") << QStringList{u"generate"_s, u"--type"_s, u"Fee Change Notice"_s,
                                              u"--answers"_s, u"1,1"_s}
                               << 2 << u"Give --pdf or --odt (or both), or --print."_s;
    QTest::newRow("files and printing")
        << QStringList{u"generate"_s,  u"--type"_s, u"Fee Change Notice"_s,
                       u"--answers"_s, u"1,1"_s,    u"--odt"_s,
                       u"out"_s,       u"--print"_s}
        << 2 << u"Give --pdf or --odt (or both), or --print."_s;
    QTest::newRow("no workers") << (enrolment +
                                    QStringList{u"--answers"_s, u"1,1,1,1"_s, u"--jobs"_s, u"0"_s})
                                << 2 << u"--jobs takes a number of workers from 1."_s;
    QTest::newRow("workers for printing")
        << QStringList{u"generate"_s,  u"--type"_s, u"Fee Change Notice"_s,
                       u"--answers"_s, u"1,1"_s,    u"--print"_s,
                       u"--jobs"_s,    u"2"_s}
        << 2 << u"--jobs goes with --pdf"_s;
    QTest::newRow("unknown option")
        << QStringList{u"generate"_s, u"--colour"_s} << 2 << u"Unknown option 'colour'."_s;
}

void TestCommandLine::refusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, message);

    // Export files that are no text of one byte per character.
    const QByteArray records = QByteArrayLiteral("Smith,Jane\r\nBrown\0Tom\r\n");
    QString text = QString::fromLatin1(records);
    text.remove(QChar(u'\0'));
    const QList<std::pair<QString, QByteArray>> files{
        {u"empty.mrg"_s, QByteArrayLiteral("\r\n\r\n")},
        {u"nul.mrg"_s, records},
        {u"utf16.mrg"_s, QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2)}};
    for (const auto& [name, bytes] : files) {
        QFile file(m_dir->filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    {
        // What a store made by another program can hold: a contract type whose rows repeat a
        // number, and a saved contract with an answer that is no number.
        Store store;
        QVERIFY(store.open(m_demo.storePath));
        QVERIFY(store.exec(u"CREATE TABLE Broken (Forder, Fquests, Fansw1, Ftext1, Fansw2, Ftext2, "
                           "Fansw3, Ftext3, Fansw4, Ftext4, Fansw5, Ftext5, Fansw6, Ftext6, "
                           "Fansw7, Ftext7, Fend)"_s));
        QVERIFY(store.exec(u"INSERT INTO Broken (Forder, Fquests, Fansw1) VALUES (0, NULL, NULL), "
                           "(1, 'Days?', 'Five'), (1, 'Meals?', 'Yes')"_s));
        // Two types that are one name letter case aside, which SQLite keeps apart beyond A to Z.
        QVERIFY(store.exec(u"CREATE TABLE \"Été\" (Forder)"_s));
        QVERIFY(store.exec(u"CREATE TABLE \"été\" (Forder)"_s));
        for (const QString& odd : {u"Odd"_s, u"Odd %1"_s}) {
            QVERIFY(store.exec(u"INSERT INTO Contracts VALUES (?, 'Fee Change Notice')"_s, {odd}));
            QVERIFY(store.exec(u"INSERT INTO ContractDetail VALUES (?, 0, 1), (?, 1, NULL)"_s,
                               {odd, odd}));
        }
    }

    const ProgramRun run = quillmere(arguments + QStringList{u"--store"_s, m_demo.storePath});
    QCOMPARE(run.status, status);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    // The command line has no menu to point to.
    QVERIFY2(!run.err.contains(u"menu"_s), qPrintable(run.err));
    QVERIFY(!QFileInfo::exists(m_dir->filePath(u"out"_s)) ||
            QDir(m_dir->filePath(u"out"_s)).isEmpty());
}

void TestCommandLine::printingWithoutAnyPrinter_data()
{
    QTest::addColumn<QStringList>("printer");
    QTest::newRow("default printer") << QStringList{u"--print"_s};
    QTest::newRow("named printer") << QStringList{u"--print"_s, u"Office"_s};
}

void TestCommandLine::printingWithoutAnyPrinter()
{
    QFETCH(QStringList, printer);
    // A print server that is not there offers no printer at all.
    const ProgramRun run =
        quillmere(QStringList{u"generate"_s, u"--store"_s, m_demo.storePath, u"--type"_s,
                              u"Fee Change Notice"_s, u"--answers"_s, u"1,1"_s} +
                      printer,
                  m_dir->filePath(u"no-print-server.sock"_s));
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(u"No printer is installed on this computer."_s), qPrintable(run.err));
    QVERIFY2(run.err.contains(u"--pdf"_s), qPrintable(run.err));
    QCOMPARE(run.out, QString());
}

void TestCommandLine::check_data()
{
    QTest::addColumn<bool>("sampleOffice"); // the sample office, or a store of the test's types
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("lineStarts"); // each line of the output begins so, in order
    QTest::addColumn<QString>("error");

    QStringList faulty;
    for (const ExpectedFinding& finding : faultyTypeFindings(true))
        faulty << u"Faulty: %1: "_s.arg(finding.place);
    QStringList faultyAlone;
    for (const ExpectedFinding& finding : faultyTypeFindings(false))
        faultyAlone << u"Faulty: %1: "_s.arg(finding.place);

    QTest::newRow("sample office") << true << QStringList{u"--export"_s, u"demo/families.mrg"_s}
                                   << 0 << QStringList{} << QString();
    QTest::newRow("every type, with the export file")
        << false << QStringList{u"--export"_s, u"faulty.mrg"_s} << 1
        << (QStringList{u"Alike: question 2: warning: "_s} + faulty) << QString();
    QTest::newRow("one type named in other letters")
        << false << QStringList{u"--type"_s, u"FAULTY"_s} << 1 << faultyAlone << QString();
    QTest::newRow("warnings only") << false << QStringList{u"--type"_s, u"Alike"_s} << 0
                                   << QStringList{u"Alike: question 2: warning: "_s} << QString();
    QTest::newRow("rows misnumbered") << false << QStringList{u"--type"_s, u"Gapped"_s} << 1
                                      << QStringList{u"Gapped: row numbering: "_s} << QString();
    QTest::newRow("no such type") << false << QStringList{u"--type"_s, u"Holiday Care"_s} << 1
                                  << QStringList{}
                                  << u"There is no contract type \"Holiday Care\" in the store."_s;
    QTest::newRow("no export file") << false << QStringList{u"--export"_s, u"missing.mrg"_s} << 1
                                    << QStringList{} << u"missing.mrg cannot be read"_s;
}

void TestCommandLine::check()
{
    QFETCH(bool, sampleOffice);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QStringList, lineStarts);
    QFETCH(QString, error);

    QString storePath = m_demo.storePath;
    if (!sampleOffice) {
        storePath = m_dir->filePath(u"faulty.dkt"_s);
        QVERIFY(createStoreFile(storePath));
        Store store;
        QVERIFY(store.open(storePath));
        QVERIFY(createFaultyContractType(store, u"Faulty"_s));
        QVERIFY(createContractTypeWithQuestions(store, u"Alike"_s, u"Hello."_s,
                                                {u"Days"_s, u"Days"_s}));
        if (arguments.contains(u"Gapped"_s)) {
            // Question 2 numbered 3: generate refuses the type, so check must too.
            QVERIFY(createContractTypeWithQuestions(store, u"Gapped"_s, u"Hello."_s,
                                                    {u"Days"_s, u"Meals"_s}));
            QVERIFY(renumberRow(store, u"Gapped"_s, 2, 3));
        }
        QVERIFY(
            writeExportFile(store, m_dir->filePath(u"faulty.mrg"_s), faultyTypeExportRecords()));
    }

    const ProgramRun run = quillmere(QStringList{u"check"_s, u"--store"_s, storePath} + arguments);
    QCOMPARE(run.status, status);
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), lineStarts.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        QVERIFY2(lines.at(i).startsWith(lineStarts.at(i)), qPrintable(lines.at(i)));
    if (error.isEmpty())
        QCOMPARE(run.err, QString());
    else
        QVERIFY2(run.err.contains(error), qPrintable(run.err));
}

void TestCommandLine::storeProblemsSayWhatToDo_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("file"); // the file the message names; empty for none

    const QStringList generate{u"generate"_s,  u"--type"_s, u"Fee Change Notice"_s,
                               u"--answers"_s, u"1,1"_s,    u"--pdf"_s,
                               u"out"_s};
    QTest::newRow("types, no store set") << QStringList{u"types"_s} << QString();
    QTest::newRow("generate, no store set") << generate << QString();
    QTest::newRow("missing store")
        << QStringList{u"types"_s, u"--store"_s, u"missing.dkt"_s} << u"missing.dkt"_s;
    QTest::newRow("not a store") << (generate + QStringList{u"--store"_s, u"notes.txt"_s})
                                 << u"notes.txt"_s;
    QTest::newRow("password in the address")
        << QStringList{u"types"_s, u"--store"_s, u"postgresql://office:Secret42@db.example/q"_s}
        << QString();
}

void TestCommandLine::storeProblemsSayWhatToDo()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, file);

    QFile notes(m_dir->filePath(u"notes.txt"_s));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("not a store\n");
    notes.close();

    const ProgramRun run = quillmere(arguments);
    QCOMPARE(run.status, 1);
    // No window follows: the message says how to name a store instead.
    QVERIFY2(run.err.contains(u"--store PATH"_s), qPrintable(run.err));
    QVERIFY2(!run.err.contains(u"following screen"_s), qPrintable(run.err));
    if (!file.isEmpty())
        QVERIFY2(run.err.contains(m_dir->filePath(file)), qPrintable(run.err));
    // A password given in a server's address is refused and never repeated.
    QVERIFY2(!run.err.contains(u"Secret42"_s), qPrintable(run.err));
    QVERIFY(!QFileInfo::exists(m_dir->filePath(u"out"_s)));
}

void TestCommandLine::storeInUseIsNamed()
{
    Store holder;
    QVERIFY(holder.open(m_demo.storePath));
    QVERIFY(holder.exec(u"BEGIN EXCLUSIVE"_s));

    const ProgramRun run = quillmere({u"types"_s, u"--store"_s, m_demo.storePath});
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(u"The store %1 is in use by another program"_s.arg(m_demo.storePath)),
             qPrintable(run.err));
    QCOMPARE(run.out, QString());
}

void TestCommandLine::secretsInAddressesAreNeverShown_data()
{
    QTest::addColumn<QStringList>("arguments");
    for (const auto& [name, address] : addressesWithSecret()) {
        QTest::addRow("types, %s", name) << QStringList{u"types"_s, u"--store"_s, address};
        QTest::addRow("new-store, %s", name) << QStringList{u"new-store"_s, address};
    }
}

void TestCommandLine::secretsInAddressesAreNeverShown()
{
    QFETCH(QStringList, arguments);
    const ProgramRun run = quillmere(arguments);
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(u"password"_s), qPrintable(run.err));
    QVERIFY2(!run.err.contains(secretInAddresses), qPrintable(run.err));
    QVERIFY2(!run.out.contains(secretInAddresses), qPrintable(run.out));
    // Nothing the run left behind (settings, data, temporary files) keeps it either.
    QDirIterator files(m_dir->path(), QDir::Files | QDir::Hidden | QDir::System,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        QVERIFY2(!file.readAll().contains(secretInAddresses.toUtf8()), qPrintable(file.fileName()));
    }
}

void TestCommandLine::recordFilesOfEndedRunsGoAtStart()
{
    const QDir temp(m_dir->filePath(u"tmp"_s));
    // A run killed while it held records: its lock names a process that has ended.
    const qint64 endedPid = endedProcessId();
    QVERIFY(endedPid > 0);
    const QString killed = u"quillmere-records-%1-1"_s.arg(endedPid);
    const QString running = u"quillmere-records-running-1"_s;
    QLockFile runningLock(temp.filePath(running + u".lock"_s));
    QVERIFY(runningLock.tryLock(0));
    for (const QString& name : {killed, running}) {
        QVERIFY(temp.mkdir(name));
        QFile records(temp.filePath(name + u"/records-1.txt"_s));
        QVERIFY(records.open(QIODevice::WriteOnly));
        records.write("Smith,Jane\r\n");
    }
    QVERIFY(writeStaleLock(temp.filePath(killed + u".lock"_s), endedPid));

    // A run that writes record files of its own.
    const ProgramRun run = quillmere({u"generate"_s, u"--store"_s, m_demo.storePath, u"--type"_s,
                               u"Fee Change Notice"_s, u"--answers"_s, u"1,1"_s, u"--records"_s,
                               u"1"_s, u"--pdf"_s, u"out"_s});
    QVERIFY2(run.status == 0, qPrintable(run.err));

    // The killed run's files are gone, the running one's stay, and the run left none of its own.
    QCOMPARE(temp.entryList({u"quillmere-records-*"_s}, QDir::AllEntries | QDir::Hidden),
             (QStringList{running, running + u".lock"_s}));
    QVERIFY(temp.exists(running + u"/records-1.txt"_s));
}

void TestCommandLine::backupIntoTheBackupsFolder()
{
    // Eleven automatic copies from long ago, and one made by hand.
    const QString folder = backupsFolder(m_demo.storePath);
    QVERIFY(QDir().mkpath(folder));
    QStringList old;
    for (int day = 1; day <= 11; ++day) {
        const QDateTime made(QDate(2000, 1, day), QTime(9, 0));
        const Result<QString> copy =
            backUpStore(m_demo.storePath, folder, made, BackupKind::Automatic);
        QVERIFY(copy);
        old << QFileInfo(*copy).fileName();
    }
    QVERIFY(backUpStore(m_demo.storePath, folder, QDateTime(QDate(2000, 1, 1), QTime(8, 0)),
                        BackupKind::Manual));

    const ProgramRun run = quillmere({u"backup"_s, u"--store"_s, m_demo.storePath});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.err, QString());
    const QString copy = run.out.trimmed();
    QCOMPARE(QFileInfo(copy).absolutePath(), folder);
    QVERIFY2(QRegularExpression(u"^Little Acorns \\d{4}-\\d{2}-\\d{2} \\d{4}\\.dkt$"_s)
                 .match(QFileInfo(copy).fileName())
                 .hasMatch(),
             qPrintable(copy));
    QVERIFY(checkBackup(copy));
    QCOMPARE(typesOf(copy), (QStringList{u"Enrolment Agreement"_s, u"Fee Change Notice"_s}));

    // The last ten automatic copies stay, the new one among them; the one made by hand stays.
    QStringList expected = old.mid(2);
    expected << QFileInfo(copy).fileName() << u"Little Acorns 2000-01-01 0800 manual.dkt"_s;
    expected.sort();
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);

    ProgramRun refused = quillmere({u"backup"_s, u"now"_s, u"--store"_s, m_demo.storePath});
    QCOMPARE(refused.status, 2);
    QVERIFY2(refused.err.contains(u"backup takes no arguments."_s), qPrintable(refused.err));
    refused = quillmere({u"backup"_s, u"--store"_s, m_dir->filePath(u"missing.dkt"_s)});
    QCOMPARE(refused.status, 1);
    QVERIFY2(refused.err.contains(u"cannot be used"_s), qPrintable(refused.err));
}

void TestCommandLine::backupAsANamedFile()
{
    // A nightly copy to the same file replaces the one before.
    const QString nightly = m_dir->filePath(u"nightly.dkt"_s);
    ProgramRun run = quillmere({u"backup"_s, u"--store"_s, m_demo.storePath, u"--to"_s, u"nightly.dkt"_s});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out.trimmed(), QDir::toNativeSeparators(nightly));
    {
        Store store;
        QVERIFY(store.open(m_demo.storePath));
        QVERIFY(createContractType(store, u"Outings"_s));
    }
    run = quillmere({u"backup"_s, u"--store"_s, m_demo.storePath, u"--to"_s, nightly});
    QCOMPARE(run.status, 0);
    QCOMPARE(typesOf(nightly),
             (QStringList{u"Enrolment Agreement"_s, u"Fee Change Notice"_s, u"Outings"_s}));

    // A folder gets a dated copy.
    QVERIFY(QDir(m_dir->path()).mkdir(u"usb"_s));
    run = quillmere({u"backup"_s, u"--store"_s, m_demo.storePath, u"--to"_s, u"usb"_s});
    QCOMPARE(run.status, 0);
    QVERIFY2(run.out.trimmed().endsWith(u" manual.dkt"_s), qPrintable(run.out));
    QCOMPARE(QFileInfo(run.out.trimmed()).absolutePath(), m_dir->filePath(u"usb"_s));
    QVERIFY(checkBackup(run.out.trimmed()));

    // A file that is no store is left alone.
    QFile letter(m_dir->filePath(u"letter.dkt"_s));
    QVERIFY(letter.open(QIODevice::WriteOnly));
    letter.write("Dear parents");
    letter.close();
    run = quillmere({u"backup"_s, u"--store"_s, m_demo.storePath, u"--to"_s, u"letter.dkt"_s});
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(u"is not a copy of a store"_s), qPrintable(run.err));
    QVERIFY(letter.open(QIODevice::ReadOnly));
    QCOMPARE(letter.readAll(), QByteArray("Dear parents"));
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
