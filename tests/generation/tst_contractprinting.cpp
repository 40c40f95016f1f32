/*
 * Drives a ContractWindow through printing, preview and export to PDF and ODT, then reads the
 * written files back as text to check them. Each test gets its own fixture, and openWindow()
 * builds a window on it whose printer writes to print.pdf in the fixture's folder. Dialogs are
 * answered from queues in the scripted UI services, so a test must queue its answers before it
 * starts the command. The command has finished when the call returns, and the checks on dialogs,
 * messages, files and the shown page follow directly.
 */
#include "ContractFixture.h"
#include "OdtText.h"
#include "PdfText.h"
#include "generation/ContractWindow.h"

#include <QAction>
#include <QDir>
#include <QPrinter>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// In the order of ContractFixture::records: the tests pair clientNames.at(i) with the i-th printed
// file, so the two lists must change together.
const QStringList clientNames{u"Jane Smith"_s, u"Tom Brown"_s, u"Lan Nguyen"_s};

// Notes, at each hide and show of the window, how many printer dialogs had been asked for.
class VisibilityWatch final : public QObject {
public:
    explicit VisibilityWatch(const ScriptedUiServices& ui) : m_ui(ui) {}
    QStringList events;

protected:
    // Qt calls this before the window handles the event. The dialog count is read at that moment,
    // which turns each entry into a record of order: "hide after 0 dialogs" means that the window
    // was gone before the first dialog was asked for.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Hide)
            events << u"hide after %1 dialogs"_s.arg(m_ui.printerDialogs);
        else if (event->type() == QEvent::Show)
            events << u"show after %1 dialogs"_s.arg(m_ui.printerDialogs);
        // False lets the event go on to the window; true would swallow it and change the behaviour
        // under test.
        return false;
    }

private:
    // A reference, so that the count is the current one at each event. The watch must therefore
    // not outlive the fixture that owns the services; as a local of the test it is gone before
    // cleanup() runs.
    const ScriptedUiServices& m_ui;
};

} // namespace

// Printing the contract window's contracts and exporting them as PDF or OpenDocument files.
class TestContractPrinting : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void oneDocumentPerRecord();
    void cancelPrintsNothing();
    // Qt Test pairs this with the test of the same name by the _data suffix and runs that test
    // once per row.
    void theShownPageComesBack_data();
    void theShownPageComesBack();
    void aPrinterFailureIsReported();
    void noPrinterInstalled();
    void previewShowsEveryContractInOneDocument();
    void printingFromThePreviewPrintsOneJobPerRecord();
    void exportPdf();
    void exportPdfCancelled();
    void exportOdt();
    void cancellingPrintingKeepsWholeJobs();

private:
    ContractWindow& openWindow(int questions, int clauseLines, const QStringList& lines);
    QPushButton* button(const QString& name) const;
    int pageCount() const;
    // The name of the first job's file. Later jobs put their number before the suffix:
    // print-2.pdf, print-3.pdf.
    QString printFile() const { return QDir(m_fixture->folder()).filePath(u"print.pdf"_s); }

    std::unique_ptr<ContractFixture> m_fixture;
    // Declared after the fixture, so that it is also destroyed before it: the window is built on
    // the fixture's context.
    std::unique_ptr<ContractWindow> m_window;
};

// Runs before each test and each data row, so queued answers, counted dialogs and written files
// never carry over from one to the next.
void TestContractPrinting::init()
{
    m_fixture = std::make_unique<ContractFixture>();
    QVERIFY(m_fixture->isReady());
}

void TestContractPrinting::cleanup()
{
    // The window goes first, while the context it was built on still exists.
    m_window.reset();
    m_fixture.reset();
}

ContractWindow& TestContractPrinting::openWindow(int questions, int clauseLines,
                                                 const QStringList& lines)
{
    // On failure QVERIFY executes a plain return, which does not compile in a function that
    // returns a reference. Inside the lambda it does, but it leaves only the lambda: the failure
    // is recorded and the lines below still run.
    [&] { QVERIFY(m_fixture->writeContractType(questions, clauseLines)); }();
    m_window = std::make_unique<ContractWindow>(m_fixture->context());
    [&] { QVERIFY(m_fixture->prepare(*m_window, lines, questions)); }();
    m_window->show();
    // The printer writes to a file instead of a real printer.
    m_window->printer().setOutputFormat(QPrinter::PdfFormat);
    m_window->printer().setOutputFileName(printFile());
    return *m_window;
}

// Looks the button up by its object name. The result is null if there is no such button, and the
// callers use it unchecked.
QPushButton* TestContractPrinting::button(const QString& name) const
{
    return m_window->findChild<QPushButton*>(name);
}

// Asks for page starts from 0 upwards until there is none: with starts for 0, 1 and 2 the result
// is 3. While the window is still laying out records, this counts only the pages it has so far.
int TestContractPrinting::pageCount() const
{
    int pages = 0;
    while (m_window->state().pageStart(pages))
        ++pages;
    return pages;
}

void TestContractPrinting::oneDocumentPerRecord()
{
    ContractWindow& window = openWindow(10, 8, ContractFixture::records);
    VisibilityWatch watch(m_fixture->ui());
    window.installEventFilter(&watch);
    // Accepts the printer dialog that the click below opens.
    m_fixture->ui().printerAnswers.enqueue(true);

    QTest::mouseClick(button(u"cmdprint"_s), Qt::LeftButton);

    // One dialog serves all three records, although each becomes a print job of its own.
    QCOMPARE(m_fixture->ui().printerDialogs, 1);
    QVERIFY(m_fixture->ui().messages.isEmpty());
    // Hidden before the dialog, shown again after it.
    QCOMPARE(watch.events, (QStringList{u"hide after 0 dialogs"_s, u"show after 1 dialogs"_s}));

    const QStringList files{printFile(), QDir(m_fixture->folder()).filePath(u"print-2.pdf"_s),
                            QDir(m_fixture->folder()).filePath(u"print-3.pdf"_s)};
    // Together with the reads below, this pins the number of jobs to exactly three.
    QVERIFY(!QFileInfo::exists(QDir(m_fixture->folder()).filePath(u"print-4.pdf"_s)));
    for (qsizetype i = 0; i < files.size(); ++i) {
        const PdfText pdf = readPdfTextFile(files.at(i));
        QVERIFY2(pdf.valid, qPrintable(files.at(i)));
        QCOMPARE(pdf.title, u"Fees - "_s + clientNames.at(i));
        const QStringList text = pdf.lines();
        // The header begins each document, the footer's date ends it.
        QCOMPARE(text.value(0), ContractFixture::officeName);
        QVERIFY2(ContractFixture::dateTexts().contains(text.constLast()),
                 qPrintable(text.constLast()));
        // The contract type has 10 questions, so finding the answer to the last one with this
        // client's name shows that the text was filled in for the right record and runs to its
        // end.
        QVERIFY(text.contains(u"Answer 10 applies to %1."_s.arg(clientNames.at(i))));
        // A long contract fills more than one sheet; only the first has the header and only the
        // last the footer.
        QVERIFY(pdf.pages.size() > 1);
        QCOMPARE(text.count(u"AGREEMENT"_s), 1);
        QVERIFY(pdf.pages.constFirst().contains(u"AGREEMENT"_s));
        QVERIFY(!ContractFixture::dateTexts().contains(pdf.pages.constFirst().constLast()));
    }
    // The printer keeps the user's choice of file for the next print.
    QCOMPARE(window.printer().outputFileName(), printFile());
    QVERIFY(window.isVisible());
    QCOMPARE(window.windowTitle(), u"Fees Contract"_s);
}

void TestContractPrinting::cancelPrintsNothing()
{
    ContractWindow& window = openWindow(8, 6, ContractFixture::records);
    // Leaves the first page, so that a window that falls back to page 0 is noticed. Shown pages
    // count from 0.
    window.nextPage();
    const PageStartTable pages = window.state().pageStarts();
    m_fixture->ui().printerAnswers.enqueue(false);

    QTest::mouseClick(button(u"cmdprint"_s), Qt::LeftButton);

    const auto& messages = m_fixture->ui().messages;
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.at(0).text, u"You must select a printer to print."_s);
    QCOMPARE(messages.at(0).buttons, MessageButtons::Ok);
    QCOMPARE(messages.at(0).icon, MessageIcon::None);
    QCOMPARE(messages.at(0).title, u"DKT"_s);
    // The pattern covers any PDF name in the folder, so a numbered later job would be found as
    // well.
    QVERIFY(QDir(m_fixture->folder()).entryList({u"*.pdf"_s}, QDir::Files).isEmpty());
    QVERIFY(window.isVisible());
    QCOMPARE(window.shownPage(), 1);
    QCOMPARE(window.state().pageStarts(), pages);
    QVERIFY(button(u"cmdprev"_s)->isEnabled());
}

void TestContractPrinting::theShownPageComesBack_data()
{
    QTest::addColumn<bool>("onLastPage");
    QTest::addColumn<int>("records");
    QTest::newRow("page 3") << false << 2;
    QTest::newRow("last page") << true << 2;
    // Printed while the window still lays out the records after its first pages.
    QTest::newRow("page 3, the rest not laid out yet") << false << 12;
}

void TestContractPrinting::theShownPageComesBack()
{
    // Records 1 and 2 come from the fixture and the rest are made up from 3 on: the loop adds
    // nothing for 2 records and ten lines for 12.
    QFETCH(bool, onLastPage);
    QFETCH(int, records);
    QStringList lines = ContractFixture::records.mid(0, 2);
    for (int i = 3; i <= records; ++i)
        lines << u"Family%1,Child%1,%1 Long Road"_s.arg(i);
    ContractWindow& window = openWindow(8, 6, lines);
    const bool laidOutWhole = window.isLaidOut();
    // Makes sure that each row starts from the state it is meant for: 2 records laid out whole, 12
    // only in part.
    QCOMPARE(laidOutWhole, records <= 8);
    const int pages = pageCount();
    // With five pages or more, index 2 is neither the first nor the last page, which the button
    // checks at the end rely on. It also guarantees that the loop below ends, since nextPage()
    // stays where it is on the last page.
    QVERIFY(pages >= 5);
    const PageStartTable table = window.state().pageStarts();
    // Counted from 0: "page 3" is index 2, and the last of 5 pages is index 4.
    const int shown = onLastPage ? pages - 1 : 2;
    while (window.shownPage() < shown)
        window.nextPage();
    m_fixture->ui().printerAnswers.enqueue(true);

    window.print();

    QVERIFY(QFileInfo::exists(printFile()));
    QCOMPARE(window.shownPage(), shown);
    // Holds for the 12-record row too: printing leaves the window with its whole layout done.
    QVERIFY(window.isLaidOut());
    if (laidOutWhole) {
        QCOMPARE(window.state().pageStarts(), table);
    } else {
        // Every record, as a fresh refresh lays them out.
        const PageStartTable afterPrinting = window.state().pageStarts();
        // The entry before the table's last one must belong to the last record, counted from 0:
        // record 11 of 12.
        QCOMPARE(afterPrinting.at(afterPrinting.size() - 2)->record, records - 1);
        // refresh() may stop after the first records, so finishLayout() has to complete the table
        // before it is compared. The refresh also returns to page 0, hence the paging afterwards,
        // which restores the page that the button checks below expect.
        window.refresh();
        window.finishLayout();
        QCOMPARE(window.state().pageStarts(), afterPrinting);
        QVERIFY(window.state().pageStarts().size() > table.size());
        while (window.shownPage() < shown)
            window.nextPage();
    }
    QVERIFY(button(u"cmdprev"_s)->isEnabled());
    QCOMPARE(button(u"cmdnext"_s)->isEnabled(), !onLastPage);
    QVERIFY(window.isVisible());
}

void TestContractPrinting::aPrinterFailureIsReported()
{
    ContractWindow& window = openWindow(2, 2, ContractFixture::records);
    window.nextPage();
    const int shown = window.shownPage();
    // A file the printer cannot create stands for a printer that fails.
    window.printer().setOutputFileName(
        QDir(m_fixture->folder()).filePath(u"missing/folder/print.pdf"_s));
    // The dialog is accepted, so the message checked below comes from the printing itself and not
    // from a cancelled dialog.
    m_fixture->ui().printerAnswers.enqueue(true);

    window.print();

    const auto& messages = m_fixture->ui().messages;
    QCOMPARE(messages.size(), 1);
    QVERIFY(messages.at(0).text.startsWith(u"The contracts could not be printed."_s));
    QCOMPARE(messages.at(0).icon, MessageIcon::Exclamation);
    QVERIFY(window.isVisible());
    QCOMPARE(window.shownPage(), shown);
}

void TestContractPrinting::exportPdf()
{
    ContractWindow& window = openWindow(2, 2, ContractFixture::records);
    window.nextPage();
    const PageStartTable table = window.state().pageStarts();
    const QString out = QDir(m_fixture->folder()).filePath(u"out"_s);
    QVERIFY(QDir().mkpath(out));
    m_fixture->ui().folderAnswers.enqueue(out);

    auto* action = window.findChild<QAction*>(u"actExportPdf"_s);
    QVERIFY(action);
    action->trigger();

    QCOMPARE(m_fixture->ui().folderTitles, QStringList{u"Export PDF"_s});
    QStringList expected;
    for (const QString& name : clientNames)
        expected << u"Fees - %1.pdf"_s.arg(name);
    // The folder is listed by name, while clientNames is in record order: Jane, Tom, Lan becomes
    // Jane, Lan, Tom.
    expected.sort();
    QCOMPARE(QDir(out).entryList(QDir::Files, QDir::Name), expected);
    for (const QString& name : clientNames) {
        const PdfText pdf = readPdfTextFile(QDir(out).filePath(u"Fees - %1.pdf"_s.arg(name)));
        QVERIFY(pdf.lines().contains(u"Answer 2 applies to %1."_s.arg(name)));
    }
    QCOMPARE(m_fixture->ui().messageTexts(),
             QStringList{u"3 PDF files were written to %1."_s.arg(QDir::toNativeSeparators(out))});
    // The window keeps its page and its layout.
    QCOMPARE(window.shownPage(), 1);
    QCOMPARE(window.state().pageStarts(), table);
    QVERIFY(QFileInfo::exists(window.state().recordFilePath()));
}

void TestContractPrinting::exportPdfCancelled()
{
    ContractWindow& window = openWindow(1, 1, ContractFixture::records);
    // An empty optional stands for a folder dialog that was cancelled. The export then ends
    // without a message, unlike a cancelled printer dialog.
    m_fixture->ui().folderAnswers.enqueue(std::nullopt);
    window.exportPdf();
    QCOMPARE(m_fixture->ui().folderTitles.size(), 1);
    QVERIFY(m_fixture->ui().messages.isEmpty());
    QVERIFY(QDir(m_fixture->folder()).entryList({u"*.pdf"_s}, QDir::Files).isEmpty());
}

void TestContractPrinting::noPrinterInstalled()
{
    ContractWindow& window = openWindow(1, 1, {ContractFixture::records.at(0)});
    // No printer answer is queued, because the command must stop before it asks for a printer.
    m_fixture->ui().printersInstalled = false;

    window.print();

    // No empty printer dialog: the user hears why and where to go instead.
    QCOMPARE(m_fixture->ui().printerDialogs, 0);
    QCOMPARE(m_fixture->ui().messages.size(), 1);
    QVERIFY(m_fixture->ui().messages.first().text.startsWith(
        u"No printer is installed on this computer."_s));
    QVERIFY(m_fixture->ui().messages.first().text.contains(u"Export PDF"_s));
    QVERIFY(!QFileInfo::exists(printFile()));
    QVERIFY(window.isVisible());
}

void TestContractPrinting::previewShowsEveryContractInOneDocument()
{
    ContractWindow& window = openWindow(10, 8, ContractFixture::records);
    window.nextPage();
    QCOMPARE(window.shownPage(), 1);

    window.printPreview();

    QCOMPARE(m_fixture->ui().previews, 1);
    QCOMPARE(m_fixture->ui().printerDialogs, 0);
    QVERIFY(m_fixture->ui().messages.isEmpty());
    // The preview drew on the printer: one file, every record's contract in it, each starting
    // on a sheet of its own with its header.
    QVERIFY(!QFileInfo::exists(QDir(m_fixture->folder()).filePath(u"print-2.pdf"_s)));
    const PdfText pdf = readPdfTextFile(printFile());
    QVERIFY(pdf.valid);
    const QStringList text = pdf.lines();
    // Three headings in the whole text, and below three sheets that carry one: together they show
    // that no two contracts begin on the same sheet.
    QCOMPARE(text.count(u"AGREEMENT"_s), int(ContractFixture::records.size()));
    int contractsStarted = 0;
    for (const QStringList& page : pdf.pages) {
        if (page.contains(u"AGREEMENT"_s)) {
            QCOMPARE(page.value(0), ContractFixture::officeName);
            ++contractsStarted;
        }
    }
    QCOMPARE(contractsStarted, int(ContractFixture::records.size()));
    for (const QString& name : clientNames)
        QVERIFY2(text.contains(u"Answer 10 applies to %1."_s.arg(name)), qPrintable(name));
    // The window is laid out for itself again, on the page it showed.
    QCOMPARE(window.shownPage(), 1);
    QCOMPARE(window.windowTitle(), u"Fees Contract"_s);
}

void TestContractPrinting::printingFromThePreviewPrintsOneJobPerRecord()
{
    ContractWindow& window = openWindow(2, 1, ContractFixture::records);
    // Makes the scripted preview go on to print, which is why a printer answer is queued as well
    // and one preview and one dialog are expected.
    m_fixture->ui().printFromPreview = true;
    m_fixture->ui().printerAnswers.enqueue(true);

    window.printPreview();

    QCOMPARE(m_fixture->ui().previews, 1);
    QCOMPARE(m_fixture->ui().printerDialogs, 1);
    for (qsizetype i = 0; i < clientNames.size(); ++i) {
        // Index 0 maps to print.pdf, 1 to print-2.pdf and 2 to print-3.pdf.
        const QString file =
            i == 0 ? printFile() : QDir(m_fixture->folder()).filePath(u"print-%1.pdf"_s.arg(i + 1));
        QCOMPARE(readPdfTextFile(file).title, u"Fees - "_s + clientNames.at(i));
    }
}

// Follows the same course as exportPdf(): the folder answer is queued, the action is triggered,
// and one file per client is expected with the window's page and layout unchanged.
void TestContractPrinting::exportOdt()
{
    ContractWindow& window = openWindow(2, 2, ContractFixture::records);
    window.nextPage();
    const PageStartTable table = window.state().pageStarts();
    const QString out = QDir(m_fixture->folder()).filePath(u"odt"_s);
    QVERIFY(QDir().mkpath(out));
    m_fixture->ui().folderAnswers.enqueue(out);

    auto* action = window.findChild<QAction*>(u"actExportOdt"_s);
    QVERIFY(action);
    action->trigger();

    QCOMPARE(m_fixture->ui().folderTitles, QStringList{u"Export for Editing"_s});
    QStringList expected;
    for (const QString& name : clientNames)
        expected << u"Fees - %1.odt"_s.arg(name);
    expected.sort();
    QCOMPARE(QDir(out).entryList(QDir::Files, QDir::Name), expected);
    for (const QString& name : clientNames) {
        const OdtText odt = readOdtTextFile(QDir(out).filePath(u"Fees - %1.odt"_s.arg(name)));
        QVERIFY(odt.shownParagraphs().contains(u"Answer 2 applies to %1."_s.arg(name)));
    }
    QCOMPARE(m_fixture->ui().messageTexts(),
             QStringList{u"3 ODT files were written to %1."_s.arg(QDir::toNativeSeparators(out))});
    // The window keeps its page and its layout.
    QCOMPARE(window.shownPage(), 1);
    QCOMPARE(window.state().pageStarts(), table);
}

void TestContractPrinting::cancellingPrintingKeepsWholeJobs()
{
    QStringList lines;
    for (int i = 1; i <= 6; ++i)
        lines << u"Family%1,Child%1,%1 Long Road"_s.arg(i);
    // Six records leave four unprinted after the cancel, so stopping early is clearly distinct
    // from finishing.
    openWindow(2, 2, lines);
    ScriptedUiServices& ui = m_fixture->ui();
    ui.printerAnswers.enqueue(true);
    // Cancel is pressed while the second job prints: it is finished, and no third one begins.
    ui.cancelAtStep = 1;

    QTest::mouseClick(button(u"cmdprint"_s), Qt::LeftButton);

    QCOMPARE(ui.progressTitles, QStringList{u"Print"_s});
    // Steps count from 0, so the cancel at step 1 falls in the second contract. Two steps in all
    // mean that a third was never announced.
    QCOMPARE(ui.progressSteps.size(), 2);
    // A record line gives the family name first, but the document's name turns it round:
    // "Family2,Child2" becomes "Child2 Family2".
    QVERIFY(
        ui.progressSteps.at(1).startsWith(u"Printing contract 2 of 6: Fees - Child2 Family2"_s));
    QCOMPARE(ui.messageTexts(),
             QStringList{u"Printing was cancelled: 2 of 6 contracts were printed."_s});
    const QString second = QDir(m_fixture->folder()).filePath(u"print-2.pdf"_s);
    // The footer's date is the last line of a complete contract, so finding it in print-2.pdf
    // shows that the job running at the cancel was finished and not cut off.
    for (const QString& file : {printFile(), second}) {
        const PdfText pdf = readPdfTextFile(file);
        QVERIFY2(pdf.valid, qPrintable(file));
        QVERIFY(ContractFixture::dateTexts().contains(pdf.lines().constLast()));
    }
    QVERIFY(!QFileInfo::exists(QDir(m_fixture->folder()).filePath(u"print-3.pdf"_s)));
}

// The test class is declared in this .cpp with Q_OBJECT, so its generated moc code has to be
// included here, after the class.
QTEST_MAIN(TestContractPrinting)
#include "tst_contractprinting.moc"
