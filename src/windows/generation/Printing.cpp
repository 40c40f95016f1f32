#include "generation/Printing.h"

#include "common/AppContext.h"
#include "common/ProgressReporter.h"
#include "generation/ContractLayout.h"
#include "generation/ExportFile.h"
#include "generation/GenerationMessages.h"
#include "generation/GenerationState.h"
#include "generation/PainterSurface.h"
#include "generation/PdfExport.h"
#include "generation/PrintQueue.h"
#include "store/UserInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>

using namespace Qt::StringLiterals;

namespace {

// Sends the printer's jobs where the user chose. A printer that prints to a file gets one file per
// job: the first under the chosen name, the next ones numbered ("contracts-2.pdf"), so that a job
// never replaces the one before it.
class PrinterSink final : public DocumentSink {
public:
    PrinterSink(QPrinter& printer, QStringList documentNames, PrintProgress* progress)
        : m_printer(printer), m_outputFile(printer.outputFileName()),
          m_names(std::move(documentNames)), m_progress(progress)
    {
    }
    ~PrinterSink() override { m_printer.setOutputFileName(m_outputFile); }

    Result<QPagedPaintDevice*> beginDocument() override
    {
        if (m_progress && m_progress->reporter) {
            // Asked between two jobs, so every job begun is printed whole.
            if (m_jobs > 0 && m_progress->reporter->stopRequested()) {
                m_progress->stopped = true;
                return Failure{u"Printing was stopped."_s, {}};
            }
            m_progress->reporter->setStep(
                m_jobs, u"Printing contract %1 of %2: %3"_s.arg(QString::number(m_jobs + 1),
                                                                QString::number(m_names.size()),
                                                                m_names.value(m_jobs)));
            m_progress->jobsBegun = m_jobs + 1;
        }
        if (!m_outputFile.isEmpty() && m_jobs > 0) {
            const QFileInfo info(m_outputFile);
            const QString suffix = info.suffix().isEmpty() ? QString() : u"."_s + info.suffix();
            m_printer.setOutputFileName(info.dir().filePath(
                u"%1-%2%3"_s.arg(info.completeBaseName(), QString::number(m_jobs + 1), suffix)));
        }
        if (m_jobs < m_names.size())
            m_printer.setDocName(m_names.at(m_jobs));
        return &m_printer;
    }
    Result<void> endDocument() override
    {
        ++m_jobs;
        if (m_printer.printerState() == QPrinter::Error)
            return Failure{u"The printer reported an error."_s, m_printer.outputFileName()};
        // QPrinter does not hear whether the print system took the job; ask it.
        if (const std::optional<QString> refusal = printJobRefusal(m_printer))
            return Failure{*refusal, {}};
        return success();
    }

private:
    QPrinter& m_printer;
    QString m_outputFile;
    QStringList m_names;
    PrintProgress* m_progress;
    int m_jobs = 0;
};

// The one document of a preview: the printer as it is, whatever the number of contracts.
class PreviewSink final : public DocumentSink {
public:
    explicit PreviewSink(QPrinter& printer) : m_printer(printer) {}

    Result<QPagedPaintDevice*> beginDocument() override { return &m_printer; }
    Result<void> endDocument() override { return success(); }

private:
    QPrinter& m_printer;
};

// The generation run onto a printer's surface with the program's date and export file setting; a
// malformed record line is told to the user here, as the window's own run tells it.
Result<void> runOnPrinter(AppContext& context, GenerationState& state, OutputSurface& surface)
{
    const Result<RunReport> built =
        buildContract(state, context.store(), context.today(), context.exportConfigured(), surface);
    if (!built)
        return built.failure();
    if (built->malformedRecord)
        reportMalformedRecord(context);
    return success();
}

} // namespace

Result<void> printContracts(AppContext& context, GenerationState& state, QPrinter& printer,
                            PrintProgress* progress)
{
    // A stopped queue would take the jobs and hold them: nothing would come out of the printer.
    if (const std::optional<QString> problem = printQueueProblem(printer))
        return Failure{*problem, {}};

    QStringList names;
    const QString identifier = recordIdentifierTemplate(context.store()).value_or(QString());
    for (const QString& line : state.recordLines())
        names << contractDocumentName(state.contractType, identifyRecord(line, identifier));

    // A printer (or a file) that would print up to the paper's edge still gets an office
    // printer's margins; the contracts are laid out within the printable area that leaves.
    printer.setPageLayout(withPaperMargins(printer.pageLayout()));
    PrinterSink sink(printer, names, progress);
    DocumentSurface surface(printer.pageLayout(), sink);
    if (const Result<void> built = runOnPrinter(context, state, surface); !built)
        return built;
    if (progress && progress->stopped)
        return success();
    return surface.outcome();
}

Result<void> previewContracts(AppContext& context, GenerationState& state, QPrinter& printer)
{
    // The same margins as printContracts() gives the printer, so the preview breaks the same.
    printer.setPageLayout(withPaperMargins(printer.pageLayout()));
    PreviewSink sink(printer);
    DocumentSurface surface(printer.pageLayout(), sink, DocumentSurface::Documents::Joined);
    if (const Result<void> built = runOnPrinter(context, state, surface); !built)
        return built;
    return surface.outcome();
}
