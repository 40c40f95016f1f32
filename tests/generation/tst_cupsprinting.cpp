#include "ContractFixture.h"
#include "generation/ContractWindow.h"
#include "generation/Printing.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include <cups/cups.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QStringList clientNames{u"Jane Smith"_s, u"Tom Brown"_s, u"Lan Nguyen"_s};
// A contract long enough to take more than one sheet.
constexpr int questions = 10;
constexpr int clauseLines = 8;

// One job of the test queue once it has finished: what the print server calls it and the PDF file
// the queue wrote for it.
struct PrintedJob {
    int id = 0;
    QString title;
    ipp_jstate_t state = IPP_JSTATE_PENDING;
    QString file;
};

struct Run {
    int status = -1;
    QString out;
    QString err;
};

// The text of each page of a PDF file, as poppler's pdftotext reads it (a form feed ends each
// page); empty when the file cannot be read.
QStringList pdfPages(const QString& path)
{
    QProcess process;
    process.start(u"pdftotext"_s, {u"-enc"_s, u"UTF-8"_s, path, u"-"_s});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(u'\f');
    if (!pages.isEmpty() && pages.constLast().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

} // namespace

// Printing through a real print server: the private CUPS server with its PDF queue that
// scripts/with-cups.sh starts for the tests (scripts/run-tests.sh runs every test inside it).
class TestCupsPrinting : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void commandLinePrintsOneJobPerRecord_data();
    void commandLinePrintsOneJobPerRecord();
    void windowPrintsOneJobPerRecord();
    void cancelInTheDialogMakesNoJob();
    void aQueueThatCannotPrintFails_data();
    void aQueueThatCannotPrintFails();

private:
    Run quillmere(const QStringList& arguments) const;
    QString exportFile() const { return QDir(m_fixture->folder()).filePath(u"export.mrg"_s); }
    // Every job of the test queue, in the order they were made.
    QList<PrintedJob> queueJobs() const;
    // The jobs made since init(), each waited for until it has finished.
    QList<PrintedJob> newJobs() const;
    // The sheets each record's contract takes on the queue's paper as the program lays it out,
    // printed into PDF files instead of the queue.
    QList<int> expectedSheets() const;
    void checkJobs(const QList<PrintedJob>& jobs) const;
    bool runTool(const QString& tool) const;

    QString m_queue;
    QString m_output;
    int m_lastJob = 0;
    std::unique_ptr<ContractFixture> m_fixture;
};

void TestCupsPrinting::initTestCase()
{
    m_queue = qEnvironmentVariable("QUILLMERE_TEST_PRINTER");
    m_output = qEnvironmentVariable("QUILLMERE_TEST_PRINTER_OUTPUT");
    if (m_queue.isEmpty() || m_output.isEmpty() || !qEnvironmentVariableIsSet("CUPS_SERVER")) {
        const char* reason =
            "No private print server: run the tests through scripts/with-cups.sh (as "
            "scripts/run-tests.sh does), as root, with Debian's cups and printer-driver-cups-pdf";
        // A machine that cannot give the server a mount namespace of its own skips these tests
        // even in CI, saying why; anywhere else CI must have the server.
        const QByteArray unavailable = qgetenv("QUILLMERE_PRINT_SERVER_UNAVAILABLE");
        if (!unavailable.isEmpty())
            QSKIP(
                QByteArray("No private print server on this machine: " + unavailable).constData());
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL(reason);
        QSKIP(reason);
    }
    QVERIFY2(QFileInfo(QStringLiteral(QUILLMERE_EXECUTABLE)).isExecutable(), QUILLMERE_EXECUTABLE);
    QVERIFY2(!QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty(),
             "pdftotext (Debian's poppler-utils) is needed to read the printed jobs back");
    QVERIFY2(QPrinterInfo::availablePrinterNames().contains(m_queue), qPrintable(m_queue));
}

void TestCupsPrinting::init()
{
    m_fixture = std::make_unique<ContractFixture>();
    QVERIFY(m_fixture->isReady());
    QVERIFY(m_fixture->writeContractType(questions, clauseLines));
    QFile file(exportFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(ContractFixture::records.join(u"\r\n"_s).toUtf8() + "\r\n");
    file.close();
    const QDir folder(m_fixture->folder());
    QVERIFY(folder.mkdir(u"runtime"_s));
    QVERIFY(QFile::setPermissions(folder.filePath(u"runtime"_s),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QList<PrintedJob> jobs = queueJobs();
    m_lastJob = jobs.isEmpty() ? 0 : jobs.constLast().id;
}

void TestCupsPrinting::cleanup()
{
    // Whatever a test did to the queue, the next one finds it printing.
    QVERIFY(runTool(u"cupsenable"_s));
    QVERIFY(runTool(u"cupsaccept"_s));
    m_fixture.reset();
}

bool TestCupsPrinting::runTool(const QString& tool) const
{
    const QString path = QStandardPaths::findExecutable(tool, {u"/usr/sbin"_s, u"/usr/bin"_s});
    if (path.isEmpty())
        return false;
    QProcess process;
    process.start(path, {m_queue});
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

Run TestCupsPrinting::quillmere(const QStringList& arguments) const
{
    QProcess process;
    // Settings and data of the run stay in the test's folder; the print server is the private one.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QDir folder(m_fixture->folder());
    environment.insert(u"XDG_CONFIG_HOME"_s, folder.filePath(u"config"_s));
    environment.insert(u"XDG_DATA_HOME"_s, folder.filePath(u"data"_s));
    environment.insert(u"XDG_RUNTIME_DIR"_s, folder.filePath(u"runtime"_s));
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(m_fixture->folder());
    QStringList answers;
    for (int i = 0; i < questions; ++i)
        answers << u"1"_s;
    process.start(QStringLiteral(QUILLMERE_EXECUTABLE),
                  QStringList{u"generate"_s, u"--store"_s, m_fixture->storePath(), u"--type"_s,
                              ContractFixture::type, u"--answers"_s, answers.join(u','),
                              u"--export"_s, exportFile(), u"--records"_s, u"1-3"_s} +
                      arguments);
    if (!process.waitForFinished(120000))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

QList<PrintedJob> TestCupsPrinting::queueJobs() const
{
    cups_job_t* found = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &found, m_queue.toUtf8().constData(), 0,
                                   CUPS_WHICHJOBS_ALL);
    QList<PrintedJob> jobs;
    for (int i = 0; i < count; ++i)
        jobs.append({found[i].id, QString::fromUtf8(found[i].title), found[i].state, {}});
    cupsFreeJobs(count, found);
    std::sort(jobs.begin(), jobs.end(),
              [](const PrintedJob& a, const PrintedJob& b) { return a.id < b.id; });
    return jobs;
}

QList<PrintedJob> TestCupsPrinting::newJobs() const
{
    const QDeadlineTimer deadline(120000);
    QList<PrintedJob> jobs;
    for (;;) {
        jobs.clear();
        bool finished = true;
        for (const PrintedJob& job : queueJobs()) {
            if (job.id > m_lastJob) {
                jobs << job;
                finished = finished && job.state >= IPP_JSTATE_CANCELED;
            }
        }
        if (finished || deadline.hasExpired())
            break;
        QTest::qWait(50);
    }
    // cups-pdf names each file after the job's title and ends the name with the job's number.
    const QStringList files = QDir(m_output).entryList({u"*.pdf"_s}, QDir::Files);
    for (PrintedJob& job : jobs) {
        for (const QString& file : files) {
            if (file.endsWith(u"-job_%1.pdf"_s.arg(job.id)))
                job.file = QDir(m_output).filePath(file);
        }
    }
    return jobs;
}

QList<int> TestCupsPrinting::expectedSheets() const
{
    ContractWindow reference(m_fixture->context());
    if (!m_fixture->prepare(reference, ContractFixture::records, questions))
        return {};
    const QPrinter queuePrinter(QPrinterInfo::printerInfo(m_queue), QPrinter::HighResolution);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageLayout(queuePrinter.pageLayout());
    const QDir folder(m_fixture->folder());
    printer.setOutputFileName(folder.filePath(u"reference.pdf"_s));
    if (!printContracts(m_fixture->context(), reference.state(), printer))
        return {};
    QList<int> sheets;
    for (int i = 0; i < clientNames.size(); ++i) {
        sheets << int(pdfPages(folder.filePath(i == 0 ? u"reference.pdf"_s
                                                      : u"reference-%1.pdf"_s.arg(i + 1)))
                          .size());
    }
    return sheets;
}

// One finished job per record, in record order, each titled with its contract's name, holding
// that record's contract and no other on the sheets the program laid it out on.
void TestCupsPrinting::checkJobs(const QList<PrintedJob>& jobs) const
{
    const QList<int> sheets = expectedSheets();
    QCOMPARE(sheets.size(), clientNames.size());
    QCOMPARE(jobs.size(), clientNames.size());
    for (qsizetype i = 0; i < jobs.size(); ++i) {
        const PrintedJob& job = jobs.at(i);
        QCOMPARE(job.title, u"Fees - "_s + clientNames.at(i));
        QCOMPARE(job.state, IPP_JSTATE_COMPLETED);
        QVERIFY2(!job.file.isEmpty(), qPrintable(job.title));
        const QStringList pages = pdfPages(job.file);
        QVERIFY2(sheets.at(i) > 1, "the contract should take more than one sheet");
        QCOMPARE(pages.size(), sheets.at(i));
        QVERIFY2(pages.constFirst().simplified().contains(ContractFixture::officeName),
                 qPrintable(pages.constFirst()));
        const QString text = pages.join(u'\n').simplified();
        QCOMPARE(text.count(u"AGREEMENT"_s), 1);
        for (qsizetype other = 0; other < clientNames.size(); ++other) {
            const QString answer = u"Answer 10 applies to %1."_s.arg(clientNames.at(other));
            QVERIFY2(text.contains(answer) == (other == i), qPrintable(job.file));
        }
    }
}

void TestCupsPrinting::commandLinePrintsOneJobPerRecord_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("named queue") << QStringList{u"--print"_s,
                                                qEnvironmentVariable("QUILLMERE_TEST_PRINTER")};
    QTest::newRow("default queue") << QStringList{u"--print"_s};
}

void TestCupsPrinting::commandLinePrintsOneJobPerRecord()
{
    QFETCH(QStringList, arguments);
    const Run run = quillmere(arguments);
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QCOMPARE(run.err, QString());
    checkJobs(newJobs());
}

void TestCupsPrinting::windowPrintsOneJobPerRecord()
{
    ContractWindow window(m_fixture->context());
    QVERIFY(m_fixture->prepare(window, ContractFixture::records, questions));
    window.show();
    m_fixture->ui().whilePrinterDialogShows = [this](QPrinter& printer) {
        printer.setPrinterName(m_queue);
    };
    m_fixture->ui().printerAnswers.enqueue(true);

    QTest::mouseClick(window.findChild<QPushButton*>(u"cmdprint"_s), Qt::LeftButton);

    QCOMPARE(m_fixture->ui().printerDialogs, 1);
    QCOMPARE(m_fixture->ui().messageTexts(), QStringList());
    QCOMPARE(window.printer().printerName(), m_queue);
    checkJobs(newJobs());
}

void TestCupsPrinting::cancelInTheDialogMakesNoJob()
{
    ContractWindow window(m_fixture->context());
    QVERIFY(m_fixture->prepare(window, ContractFixture::records, questions));
    window.show();
    m_fixture->ui().whilePrinterDialogShows = [this](QPrinter& printer) {
        printer.setPrinterName(m_queue);
    };
    m_fixture->ui().printerAnswers.enqueue(false);

    window.print();

    QCOMPARE(m_fixture->ui().messageTexts(), QStringList{u"You must select a printer to print."_s});
    // A job is made while print() runs, so none can come later.
    QCOMPARE(newJobs().size(), 0);
}

void TestCupsPrinting::aQueueThatCannotPrintFails_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("reason");
    QTest::newRow("stopped") << u"cupsdisable"_s << u"is stopped"_s;
    QTest::newRow("refusing jobs") << u"cupsreject"_s << u"refused the print job"_s;
}

void TestCupsPrinting::aQueueThatCannotPrintFails()
{
    QFETCH(QString, tool);
    QFETCH(QString, reason);
    QVERIFY(runTool(tool));

    const Run run = quillmere({u"--print"_s, m_queue});
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.startsWith(u"The contracts could not be printed.\n"_s), qPrintable(run.err));
    QVERIFY2(run.err.contains(reason), qPrintable(run.err));
    QCOMPARE(run.out, QString());

    ContractWindow window(m_fixture->context());
    QVERIFY(m_fixture->prepare(window, ContractFixture::records, questions));
    window.show();
    m_fixture->ui().whilePrinterDialogShows = [this](QPrinter& printer) {
        printer.setPrinterName(m_queue);
    };
    m_fixture->ui().printerAnswers.enqueue(true);
    window.print();
    const auto& messages = m_fixture->ui().messages;
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.at(0).text.startsWith(u"The contracts could not be printed.\n"_s),
             qPrintable(messages.at(0).text));
    QVERIFY(messages.at(0).text.contains(reason));
    QCOMPARE(messages.at(0).icon, MessageIcon::Exclamation);
    QVERIFY(window.isVisible());

    // Not one job was made, not even one held back in the stopped queue.
    QCOMPARE(newJobs().size(), 0);
}

QTEST_MAIN(TestCupsPrinting)
#include "tst_cupsprinting.moc"
