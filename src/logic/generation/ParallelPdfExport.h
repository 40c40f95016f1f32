#pragma once

#include "generation/PdfExport.h"
#include "store/StoreRows.h"

#include <functional>

// How an export on several threads runs and what it tells its caller. Every function is called on
// the calling thread, never on a worker.
struct PdfExportRun {
    // The paper, the record numbers and the two hooks of a single run. documentStarted hears each
    // record's position (from 0) as its file begins, which on several workers is not in order;
    // fileWritten hears the files in record order, each as soon as it and every file before it
    // are complete.
    ExportOptions options;
    // Worker threads; 0 or less stands for one per core. At most maxPdfExportWorkers() run.
    int workers = 0;
    // Asked often while the workers run; once it answers true no further record is begun, the
    // records being written are finished and the export ends with report.stopped set.
    std::function<bool()> stopRequested;
};

// The most workers an export runs: four per core. More only wait for a core, each holding a
// contract's layout and a thread's stack in memory.
int maxPdfExportWorkers();

// The number of workers `requested` stands for: itself when positive, up to maxPdfExportWorkers();
// otherwise one per core.
int pdfExportWorkers(int requested);

// exportContractsToPdf() with the records laid out and written by several worker threads, each
// with its own generation state, layout, surface and PDF writer. The files are the same as those
// of exportContractsToPdf(): same names, same pages and text, and report.files lists them in
// record order. The contract type's rows and the office profile are read once here, on the calling
// thread, which alone uses the store; a malformed record line is found here too, so that the run
// ends after it exactly as a single run does (report.malformedRecord tells it). A failure keeps the
// files of the records before it and no file after it.
ExportReport
exportContractsInParallel(Store& store, const QString& folder, const QString& contractType,
                          const QList<Answer>& chosenAnswers, const QStringList& recordLines,
                          const QString& identifierTemplate, const PdfExportRun& run = {});
