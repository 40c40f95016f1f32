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
    // are complete and on the disk under their names.
    ExportOptions options;
    // Worker threads; 0 or less stands for one per core. At most maxPdfExportWorkers() run.
    int workers = 0;
    // Asked often while the workers run; once it answers true no further record is begun, the
    // records being written are finished and the export ends with report.stopped set.
    std::function<bool()> stopRequested;
    // Makes every file written into the folder it is given durable at once, before any of them is
    // named; false when it could not, and each file then syncs its own content. Empty:
    // syncFileSystemToDisk(). Tests put their own here to see when the files get their names.
    std::function<bool(const QString& folder)> syncFileSystem;
};

// The most workers an export runs: four per core. More only wait for a core, each holding a
// contract's layout and a thread's stack in memory.
int maxPdfExportWorkers();

// The number of workers `requested` stands for: itself when positive, up to maxPdfExportWorkers();
// otherwise one per core.
int pdfExportWorkers(int requested);

// exportContractsToPdf() with the records laid out by several worker threads, each with its own
// generation state, layout, surface and PDF writer drawing into memory, and the documents written
// into files without a name by a few threads of their own, so that no layout waits for the disk.
// The calling thread makes the written files durable in batches, with one sync of their file
// system each, names them and syncs the folder before it reports them. A file is whole or absent
// after a crash or a power cut, and a file reported stays. The files are
// the same as those of exportContractsToPdf(): same names, same pages and text, and report.files
// lists them in record order. The contract type's rows and the office profile are read once here, on the calling
// thread, which alone uses the store; a malformed record line is found here too, so that the run
// ends after it exactly as a single run does (report.malformedRecord tells it). A failure keeps the
// files of the records before it and no file after it.
ExportReport
exportContractsInParallel(Store& store, const QString& folder, const QString& contractType,
                          const QList<Answer>& chosenAnswers, const QStringList& recordLines,
                          const QString& identifierTemplate, const PdfExportRun& run = {});
