/*
 * Runs the built program as a child process and judges each command by its exit status, its output
 * and what it leaves in stores and folders. Every test function and data row starts in a fresh
 * temporary folder with its own sample store, so a test may change that store freely. Stores and
 * folders are read back as maps, which lets one comparison cover names and contents together. The
 * reading helpers report failure through placeholder values instead of failing the test, so the
 * comparisons have to catch it.
 */
#include "PdfText.h"
#include "authoring/ContractTypes.h"
#include "store/ContractTypeTables.h"
#include "store/DemoStore.h"
#include "store/Store.h"
#include "store/StoreFile.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

struct Run {
    // Stands for a run that crashed or did not finish. The tests expect 0, 1 or 2, so a default
    // Run fails their status checks.
    int status = -1;
    QString out;
    QString err;
};

// Every contract type of the store at `path` with its rows; a type that cannot be read holds
// no rows.
QMap<QString, QList<ContractTypeRow>> typesOf(const QString& path)
{
    Store store;
    QMap<QString, QList<ContractTypeRow>> types;
    // The placeholder key keeps an unreadable store from looking like one without types, which
    // gives an empty map.
    if (!store.open(path, Store::Access::ReadOnly))
        return {{u"unreadable store"_s, {}}};
    for (const QString& type : listContractTypes(store).valueOr({u"unreadable list"_s}))
        types.insert(type, contractTypeRows(store, type).valueOr({}));
    return types;
}

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    // An unreadable file must not pass for an empty one, hence the text in place of an empty
    // array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable");
}

// The files of `folder`, hidden ones included, each with its contents.
QMap<QString, QByteArray> filesOf(const QString& folder)
{
    QMap<QString, QByteArray> files;
    const QDir dir(folder);
    // A stray hidden file left by an export shows up here as an extra entry. Subfolders are not
    // listed.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name))
        files.insert(name, contentsOf(dir.filePath(name)));
    return files;
}

} // namespace

// export-type and import-type, run from the built executable on the sample office.
class TestTypeFileCommands : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void helpExitsZero_data();
    void helpExitsZero();
    void exportAllThenImportTheFolderGivesTheSameStore();
    void contractsFromAnImportedTypeAreTheSame();
    void theSampleTypesAreWhatExportWrites();
    void namesInUseNeedAnotherName();
    void anExistingFileIsNotReplaced();
    void aFaultyFileIsNamedAndNothingWritten();
    void usageErrors_data();
    void usageErrors();

private:
    Run quillmere(const QStringList& arguments) const;
    QString path(const QString& name) const { return m_dir->filePath(name); }
    // Makes an empty store file at `name` in the test's folder.
    QString emptyStore(const QString& name) const;

    // Owned by the test between init() and cleanup(); deleting it removes the folder and all files
    // the test made in it.
    QTemporaryDir* m_dir = nullptr;
    DemoFiles m_demo;
};

void TestTypeFileCommands::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(ensureDemoFiles(m_dir->filePath(u"demo"_s)));
    m_demo = demoFilesIn(m_dir->filePath(u"demo"_s));
    QVERIFY(QDir(m_dir->path()).mkdir(u"runtime"_s));
    // The runtime folder named by XDG_RUNTIME_DIR must be open to its owner alone, and Qt checks
    // this when it looks the folder up.
    QFile::setPermissions(m_dir->filePath(u"runtime"_s),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestTypeFileCommands::cleanup()
{
    delete m_dir;
    m_dir = nullptr;
}

// Waits for the program to end and returns its status with both output streams decoded as UTF-8.
// The environment points settings, data and runtime files into the test's folder, so the user's
// own are neither read nor changed.
Run TestTypeFileCommands::quillmere(const QStringList& arguments) const
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_CONFIG_HOME"_s, path(u"config"_s));
    environment.insert(u"XDG_DATA_HOME"_s, path(u"data"_s));
    environment.insert(u"XDG_RUNTIME_DIR"_s, path(u"runtime"_s));
    // Lets the program start on a machine without a display.
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    process.setProcessEnvironment(environment);
    // Relative arguments such as "types" or "out0" therefore land in the test's folder.
    process.setWorkingDirectory(m_dir->path());
    process.start(QStringLiteral(QUILLMERE_EXECUTABLE), arguments);
    // False after two minutes, and also when the program could not be started. The QProcess
    // destructor then kills a child that is still running.
    if (!process.waitForFinished(120000))
        return {};
    // exitCode() means something only after a normal exit, so a crash is turned into -1.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

QString TestTypeFileCommands::emptyStore(const QString& name) const
{
    const QString store = path(name);
    // Failure comes back as an empty string, which callers must check before they pass the path
    // on.
    if (!createStoreFile(store))
        return {};
    return store;
}

void TestTypeFileCommands::helpExitsZero_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("export-type") << u"export-type"_s;
    QTest::newRow("import-type") << u"import-type"_s;
}

void TestTypeFileCommands::helpExitsZero()
{
    QFETCH(QString, command);
    // Run without a store; the help text has to arrive on standard output, not on standard error.
    const Run run = quillmere({command, u"--help"_s});
    QCOMPARE(run.status, 0);
    QVERIFY2(run.out.contains(u".qmtype"_s), qPrintable(run.out));
}

void TestTypeFileCommands::exportAllThenImportTheFolderGivesTheSameStore()
{
    QVERIFY(QDir(m_dir->path()).mkdir(u"types"_s));
    const Run exported = quillmere(
        {u"export-type"_s, u"--store"_s, m_demo.storePath, u"--all"_s, u"--to"_s, u"types"_s});
    QVERIFY2(exported.status == 0, qPrintable(exported.err));
    const QMap<QString, QList<ContractTypeRow>> demoTypes = typesOf(m_demo.storePath);
    // One file per type: two types whose names led to the same file would make the counts differ.
    QCOMPARE(filesOf(path(u"types"_s)).size(), demoTypes.size());
    // An unreadable store gives a map with one placeholder entry, so a size of two or more also
    // shows that the sample store was really read.
    QVERIFY(demoTypes.size() >= 2);

    const QString empty = emptyStore(u"empty.dkt"_s);
    QVERIFY(!empty.isEmpty());
    // The folder itself is the argument, so the command has to find the type files in it.
    const Run imported = quillmere({u"import-type"_s, u"--store"_s, empty, path(u"types"_s)});
    QVERIFY2(imported.status == 0, qPrintable(imported.err));
    QCOMPARE(typesOf(empty), demoTypes);
    for (const QString& type : demoTypes.keys())
        QVERIFY2(imported.out.contains(u"imported as \"%1\""_s.arg(type)),
                 qPrintable(imported.out));

    // And written out again, the files are the same.
    QVERIFY(QDir(m_dir->path()).mkdir(u"again"_s));
    const Run again =
        quillmere({u"export-type"_s, u"--store"_s, empty, u"--all"_s, u"--to"_s, u"again"_s});
    QVERIFY2(again.status == 0, qPrintable(again.err));
    QCOMPARE(filesOf(path(u"again"_s)), filesOf(path(u"types"_s)));
}

void TestTypeFileCommands::contractsFromAnImportedTypeAreTheSame()
{
    // A copy of the sample office (its profile and export file) whose types are gone, then
    // brought back from their files.
    const QString copy = path(u"copy.dkt"_s);
    const Run copied = quillmere({u"copy-store"_s, m_demo.storePath, copy});
    QVERIFY2(copied.status == 0, qPrintable(copied.err));
    {
        // The scope ends this Store before the program opens the same file for the import.
        Store store;
        QVERIFY(store.open(copy));
        for (const QString& type : listContractTypes(store).valueOr({}))
            QVERIFY(deleteContractType(store, type));
        // The fallback is not empty, so a list that cannot be read fails here, even though the
        // loop above would then have deleted nothing.
        QCOMPARE(listContractTypes(store).valueOr({u"unreadable"_s}), QStringList());
    }
    QVERIFY(QDir(m_dir->path()).mkdir(u"types"_s));
    const Run exported = quillmere(
        {u"export-type"_s, u"--store"_s, m_demo.storePath, u"--all"_s, u"--to"_s, u"types"_s});
    QVERIFY2(exported.status == 0, qPrintable(exported.err));
    const Run imported = quillmere({u"import-type"_s, u"--store"_s, copy, path(u"types"_s)});
    QVERIFY2(imported.status == 0, qPrintable(imported.err));

    // The same answers on both stores give the same contracts, line for line.
    QStringList contracts[2];
    const QStringList stores{m_demo.storePath, copy};
    for (int which = 0; which < 2; ++which) {
        const QString folder = u"out%1"_s.arg(which);
        // Only the store and the output folder, "out0" or "out1", differ between the two runs.
        const Run generated =
            quillmere({u"generate"_s, u"--store"_s, stores.at(which), u"--type"_s,
                       u"Enrolment Agreement"_s, u"--answers"_s, u"1,2,1,3"_s, u"--pdf"_s, folder});
        QVERIFY2(generated.status == 0, qPrintable(generated.err));
        // The program prints one file name per line. Skipping empty parts drops the piece after
        // the last line feed, which would otherwise count as a file.
        const QStringList files = generated.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(files.size(), 8);
        for (const QString& file : files) {
            // The child ran in the temporary folder but this process does not, so the printed
            // names must be full paths to be found here.
            const PdfText text = readPdfTextFile(file);
            QVERIFY2(text.valid, qPrintable(file));
            contracts[which] << text.lines();
        }
    }
    // Two empty lists would also compare equal; a known line shows that text was read from the
    // files.
    QVERIFY(contracts[0].contains(u"AGREEMENT"_s));
    QCOMPARE(contracts[1], contracts[0]);
}

void TestTypeFileCommands::theSampleTypesAreWhatExportWrites()
{
    // The sample office's types in the source tree, as examples of the format, are what the
    // program writes from the sample store today.
    QVERIFY(QDir(m_dir->path()).mkdir(u"types"_s));
    const Run exported = quillmere(
        {u"export-type"_s, u"--store"_s, m_demo.storePath, u"--all"_s, u"--to"_s, u"types"_s});
    QVERIFY2(exported.status == 0, qPrintable(exported.err));
    // File names and bytes must both agree, so a change to the written format or to the sample
    // types fails here until the files in the source tree are brought into line.
    QCOMPARE(filesOf(path(u"types"_s)), filesOf(QStringLiteral(QUILLMERE_SAMPLE_TYPES)));
}

void TestTypeFileCommands::namesInUseNeedAnotherName()
{
    // The type is asked for in lower case, yet the file takes the spelling held in the store.
    // Without --to it is written to the working directory.
    const Run exported = quillmere(
        {u"export-type"_s, u"--store"_s, m_demo.storePath, u"--type"_s, u"fee change notice"_s});
    QVERIFY2(exported.status == 0, qPrintable(exported.err));
    const QString file = path(u"Fee Change Notice.qmtype"_s);
    QCOMPARE(exported.out.trimmed(), QDir::toNativeSeparators(file));
    const QMap<QString, QList<ContractTypeRow>> before = typesOf(m_demo.storePath);

    // The file goes back into the store it came from, where its type name is already taken.
    const Run refused = quillmere({u"import-type"_s, u"--store"_s, m_demo.storePath, file});
    QCOMPARE(refused.status, 1);
    QVERIFY2(refused.err.contains(QDir::toNativeSeparators(file)) &&
                 refused.err.contains(u"--as"_s),
             qPrintable(refused.err));
    QCOMPARE(typesOf(m_demo.storePath), before);

    const Run renamed = quillmere({u"import-type"_s, u"--store"_s, m_demo.storePath, file,
                                   u"--as"_s, u"Fee Change Notice 2027"_s});
    QVERIFY2(renamed.status == 0, qPrintable(renamed.err));
    const QMap<QString, QList<ContractTypeRow>> after = typesOf(m_demo.storePath);
    // Exactly one type was added; together with the next check this shows that the rows went in
    // under the new name.
    QCOMPARE(after.size(), before.size() + 1);
    QCOMPARE(after.value(u"Fee Change Notice 2027"_s), before.value(u"Fee Change Notice"_s));

    // A name differing only in case counts as in use, also when it is given with --as.
    const Run againInUse = quillmere({u"import-type"_s, u"--store"_s, m_demo.storePath, file,
                                      u"--as"_s, u"FEE CHANGE NOTICE 2027"_s});
    QCOMPARE(againInUse.status, 1);
    QCOMPARE(typesOf(m_demo.storePath), after);
}

void TestTypeFileCommands::anExistingFileIsNotReplaced()
{
    const QString file = path(u"kept.qmtype"_s);
    {
        // The scope closes the file, so its text is on disk before the program looks at it.
        QFile kept(file);
        QVERIFY(kept.open(QIODevice::WriteOnly));
        kept.write("kept");
    }
    const Run run = quillmere({u"export-type"_s, u"--store"_s, m_demo.storePath, u"--type"_s,
                               u"Enrolment Agreement"_s, u"--to"_s, file});
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(u"exists already"_s), qPrintable(run.err));
    QCOMPARE(contentsOf(file), QByteArray("kept"));
}

void TestTypeFileCommands::aFaultyFileIsNamedAndNothingWritten()
{
    const QString store = emptyStore(u"empty.dkt"_s);
    QVERIFY(!store.isEmpty());
    const QString good = path(u"good.qmtype"_s);
    QVERIFY(quillmere({u"export-type"_s, u"--store"_s, m_demo.storePath, u"--type"_s,
                       u"Enrolment Agreement"_s, u"--to"_s, good})
                .status == 0);
    const QString newer = path(u"newer.qmtype"_s);
    {
        QFile file(newer);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Only the version number differs from the good file, so nothing else can cause the
        // refusal.
        file.write(contentsOf(good).replace("\"version\": 1", "\"version\": 2"));
    }
    // The faulty file comes first, which shows that the run goes on past it and still ends with
    // status 1.
    const Run run = quillmere({u"import-type"_s, u"--store"_s, store, newer, good});
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(QDir::toNativeSeparators(newer)) &&
                 run.err.contains(u"later version"_s),
             qPrintable(run.err));
    // The good file of the same run goes in all the same; the faulty one leaves nothing.
    QCOMPARE(typesOf(store).keys(), QStringList{u"Enrolment Agreement"_s});
}

// Each row breaks one rule of the command line. Status 2 is kept for such mistakes, while a
// command that was understood but refused ends with 1.
void TestTypeFileCommands::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("export without a type") << QStringList{u"export-type"_s};
    // A type and a target are both given, so the clash of --type with --all is the only mistake.
    QTest::newRow("export with --type and --all")
        << QStringList{u"export-type"_s, u"--type"_s, u"A"_s, u"--all"_s, u"--to"_s, u"."_s};
    QTest::newRow("export --all without --to") << QStringList{u"export-type"_s, u"--all"_s};
    QTest::newRow("import without a file") << QStringList{u"import-type"_s};
    // One new name cannot serve two files.
    QTest::newRow("--as with two files")
        << QStringList{u"import-type"_s, u"a.qmtype"_s, u"b.qmtype"_s, u"--as"_s, u"X"_s};
}

void TestTypeFileCommands::usageErrors()
{
    QFETCH(QStringList, arguments);
    const Run run = quillmere(arguments);
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains(u"--help"_s), qPrintable(run.err));
}

// No GUI application is needed in this process; only the child loads a platform plugin.
QTEST_GUILESS_MAIN(TestTypeFileCommands)
#include "tst_typefilecommands.moc"
