#include "generation/ParallelPdfExport.h"

#include "generation/ContractLayout.h"
#include "generation/ExportFile.h"
#include "generation/GenerationState.h"
#include "generation/NewFile.h"
#include "store/FileSync.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// How often the calling thread looks at the workers and asks whether to stop.
constexpr std::chrono::milliseconds pollInterval{40};

// The written files are made durable together, in batches: one sync of the file system takes
// them all, where syncing each file on its own commits the file system's journal once per file.
// A batch is synced once it holds this many files, or once its first file has waited this long.
constexpr std::size_t syncBatchFiles = 64;
constexpr std::chrono::milliseconds syncBatchDelay{50};

// The full path of each record's file, decided before any is written as a single run decides them
// one after the other: the record's name, or with " (2)", " (3)", ... when the folder or an earlier
// record of the export already has it.
QStringList plannedPaths(FreeFileNames& freeNames, const QStringList& baseNames)
{
    QStringList paths;
    paths.reserve(baseNames.size());
    for (const QString& baseName : baseNames)
        paths << freeNames.take(baseName);
    return paths;
}

// What one export hands its workers; read-only once they start, but for the names, which a
// worker takes more of when another program took its planned one meanwhile.
struct ExportJob {
    QString folder;
    QString contractType;
    QList<Answer> chosenAnswers;
    QStringList lines;
    FreeFileNames* names = nullptr;
    QStringList baseNames;
    QStringList paths;
    QStringList titles;
    ContractSource source;
    QDate today;
    QPageLayout layout;
};

// The threads that write the workers' documents into their files, without a name yet (see
// NewFile). A write only hands the bytes to the system, which may still make it wait when much is
// waiting for the disk; two writers keep up with the workers, so no layout waits.
constexpr int fileWriters = 2;
// Documents laid out but not yet written that the workers may hold before they wait: a few for
// every thread, so that memory stays small whatever the number of records.
constexpr std::size_t maxWaitingDocuments = 4 * (fileWriters + 4);

// A record's contract as a PDF document in memory, waiting to be written into its file.
struct LaidOutDocument {
    int record = 0;
    QByteArray bytes;
};

// A record's file as a writer left it: written and handed to the system, but neither on the disk
// for certain nor named yet; or why it could not be written.
struct WrittenFile {
    int record = 0;
    Result<std::unique_ptr<NewFile>> file;
};

// A record's file once it is on the disk under its name (the folder's entry synced too), or why it
// could not be written.
struct NamedFile {
    int record = 0;
    Result<QString> path;
};

// What the workers, the writers and the calling thread share.
struct ExportProgressState {
    std::mutex mutex;
    std::condition_variable changed;          // the calling thread's news
    std::condition_variable documentsWaiting; // a writer's next document
    std::condition_variable roomForDocuments; // a worker's room to hand one over
    std::atomic<int> nextRecord{0};
    std::atomic<bool> stop{false};
    // Guarded by mutex:
    QList<int> startedRecords;                     // begun since the calling thread last looked
    std::deque<LaidOutDocument> documents;         // laid out, for the writers
    std::vector<WrittenFile> writtenFiles;         // written, for the calling thread to report
    std::vector<std::optional<Result<void>>> done; // by record: how its file came out
    QStringList writtenPaths;                      // by record: the file written
    int runningWorkers = 0;
    int runningWriters = 0;

    bool allEnded() const { return runningWorkers == 0 && runningWriters == 0; }
    bool hasNews() const
    {
        return !startedRecords.isEmpty() || !writtenFiles.empty() || allEnded();
    }
};

// Lays out the contract of one record into a PDF document in memory. The record is held in memory
// too: a run reads its records from the lines it holds, so a file of them, written and removed for
// every record, would only put the client's data on the disk for nothing.
Result<QByteArray> layOutRecord(const ExportJob& job, int record, GenerationState& state)
{
    state.holdRecordLines({job.lines.at(record)});
    // A malformed line turns fields off for the rest of a run; each record starts a run anew.
    ContractLayout layout(state, job.source, job.today, true);
    PdfExportSink sink(*job.names, job.paths.at(record), job.baseNames.at(record), job.layout);
    sink.setTitles({job.titles.at(record)});
    sink.setInMemory(true);
    Result<void> outcome;
    {
        DocumentSurface surface(job.layout, sink);
        const Result<RunReport> built = layout.buildContract(surface);
        outcome = built ? surface.outcome() : Result<void>(built.failure());
    }
    state.removeRecordFile();
    if (!outcome)
        return outcome.failure();
    QByteArray document = sink.takeDocument();
    if (document.isEmpty())
        return Failure{u"The file %1 could not be written: nothing was drawn."_s.arg(
                           QDir::toNativeSeparators(job.paths.at(record))),
                       job.paths.at(record)};
    return document;
}

// Writes one document into a new file for its planned path, still without its name (see NewFile),
// and hands the content to the system.
Result<std::unique_ptr<NewFile>> writeDocument(const ExportJob& job,
                                               const LaidOutDocument& document)
{
    const QString& planned = job.paths.at(document.record);
    auto file = std::make_unique<NewFile>();
    if (const Result<void> opened = file->open(planned); !opened)
        return opened.failure();
    if (file->device().write(document.bytes) != document.bytes.size())
        return Failure{u"The file %1 could not be written: %2"_s.arg(
                           QDir::toNativeSeparators(planned), file->device().errorString()),
                       planned};
    if (const Result<void> flushed = file->flush(); !flushed)
        return flushed.failure();
    return file;
}

// Makes the files of `batch` durable with one sync of their file system (`syncFileSystem`; where
// that cannot be done each file syncs its own content), then gives each its name, the planned one
// or the next free one when another program took it meanwhile, and syncs the folder once. A name
// never shows a file before its content is on the disk.
std::vector<NamedFile> nameBatch(const ExportJob& job, std::vector<WrittenFile>& batch,
                                 const std::function<bool(const QString&)>& syncFileSystem)
{
    const bool synced = syncFileSystem ? syncFileSystem(job.folder)
                                       : syncFileSystemToDisk(job.folder);
    const NewFile::ContentSync contentSync =
        synced ? NewFile::ContentSync::DoneByCaller : NewFile::ContentSync::Now;
    std::vector<NamedFile> named;
    named.reserve(batch.size());
    for (WrittenFile& written : batch) {
        if (!written.file) {
            named.push_back({written.record, written.file.failure()});
            continue;
        }
        FreeFileNames* names = job.names;
        const QString baseName = job.baseNames.at(written.record);
        named.push_back({written.record, (*written.file)->commit(
                                             [names, baseName] { return names->take(baseName); },
                                             NewFile::FolderSync::ByCaller, contentSync)});
    }
    batch.clear();
    syncFolderToDisk(job.folder);
    return named;
}

void runWorker(const ExportJob& job, ExportProgressState& shared)
{
    GenerationState state;
    state.contractType = job.contractType;
    state.setChosenAnswers(job.chosenAnswers);

    const int count = int(job.lines.size());
    while (!shared.stop) {
        const int record = shared.nextRecord.fetch_add(1);
        if (record >= count)
            break;
        {
            const std::lock_guard lock(shared.mutex);
            shared.startedRecords << record;
        }
        shared.changed.notify_one();

        Result<QByteArray> document = layOutRecord(job, record, state);
        {
            std::unique_lock lock(shared.mutex);
            if (document) {
                shared.roomForDocuments.wait(lock, [&shared] {
                    return shared.documents.size() < maxWaitingDocuments;
                });
                shared.documents.push_back({record, std::move(*document)});
                shared.documentsWaiting.notify_one();
            } else {
                shared.stop = true;
                shared.done[std::size_t(record)] = Result<void>(document.failure());
            }
        }
        shared.changed.notify_one();
    }
    {
        const std::lock_guard lock(shared.mutex);
        --shared.runningWorkers;
    }
    shared.documentsWaiting.notify_all();
    shared.changed.notify_one();
}

// Writes the documents the workers hand over until they have all ended. A stop does not end a
// writer: a document laid out is a record begun, and it is finished.
void runWriter(const ExportJob& job, ExportProgressState& shared)
{
    while (true) {
        LaidOutDocument document;
        {
            std::unique_lock lock(shared.mutex);
            shared.documentsWaiting.wait(lock, [&shared] {
                return !shared.documents.empty() || shared.runningWorkers == 0;
            });
            if (shared.documents.empty())
                break;
            document = std::move(shared.documents.front());
            shared.documents.pop_front();
        }
        shared.roomForDocuments.notify_one();
        Result<std::unique_ptr<NewFile>> file = writeDocument(job, document);
        {
            const std::lock_guard lock(shared.mutex);
            shared.writtenFiles.push_back({document.record, std::move(file)});
        }
        shared.changed.notify_one();
    }
    {
        const std::lock_guard lock(shared.mutex);
        --shared.runningWriters;
    }
    shared.changed.notify_one();
}

} // namespace

int maxPdfExportWorkers()
{
    return 4 * std::max(1, QThread::idealThreadCount());
}

int pdfExportWorkers(int requested)
{
    return requested > 0 ? std::min(requested, maxPdfExportWorkers())
                         : std::max(1, QThread::idealThreadCount());
}

ExportReport exportContractsInParallel(Store& store, const QString& folder,
                                       const QString& contractType,
                                       const QList<Answer>& chosenAnswers,
                                       const QStringList& recordLines,
                                       const QString& identifierTemplate, const PdfExportRun& run)
{
    // Without an export file a run lays out only its first record, and a missing folder writes
    // nothing: the single run handles both as it always has.
    if (!run.options.fillFields || !QFileInfo(folder).isDir() || recordLines.isEmpty())
        return exportContractsToPdf(store, folder, contractType, chosenAnswers, recordLines,
                                    identifierTemplate, run.options);

    ExportReport report;
    Result<ContractSource> source = readContractSource(store, contractType);
    if (!source) {
        report.outcome = source.failure();
        return report;
    }
    ExportJob job;
    job.folder = folder;
    job.contractType = contractType;
    job.chosenAnswers = chosenAnswers;
    job.source = std::move(*source);
    job.today = run.options.today;
    job.layout = run.options.layout;
    // A single run stops after the first malformed line, which it still writes, with fields off.
    qsizetype malformed = -1;
    for (qsizetype i = 0; i < recordLines.size(); ++i) {
        if (!splitExportLine(recordLines.at(i)).isValid()) {
            malformed = i;
            break;
        }
    }
    job.lines = malformed < 0 ? recordLines : recordLines.first(malformed + 1);
    ExportDocumentNames names =
        exportDocumentNames(contractType, job.lines, identifierTemplate, run.options.recordNumbers);
    job.titles = std::move(names.titles);
    FreeFileNames freeNames(folder);
    job.names = &freeNames;
    job.baseNames = std::move(names.baseNames);
    job.paths = plannedPaths(freeNames, job.baseNames);

    const int count = int(job.lines.size());
    const int workers = std::min(pdfExportWorkers(run.workers), count);
    const int writers = std::min(fileWriters, count);
    ExportProgressState shared;
    shared.done.resize(std::size_t(count));
    shared.writtenPaths.resize(count);
    shared.runningWorkers = workers;
    shared.runningWriters = writers;

    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 0; i < workers; ++i) {
        threads.emplace_back(QThread::create([&job, &shared] { runWorker(job, shared); }));
        threads.back()->start();
    }
    for (int i = 0; i < writers; ++i) {
        threads.emplace_back(QThread::create([&job, &shared] { runWriter(job, shared); }));
        threads.back()->start();
    }

    // The workers lay out and the writers write the files without their names; here the files
    // are made durable in batches, named, and the folder synced, and only then is each path
    // reported, in record order: a path told is a whole file under that name, which a power cut
    // does not take back.
    bool malformedReached = false;
    int nextToReport = 0;
    std::vector<WrittenFile> unsynced;
    std::chrono::steady_clock::time_point firstUnsyncedAt;
    while (true) {
        QList<int> started;
        std::vector<WrittenFile> written;
        bool finished = false;
        {
            std::unique_lock lock(shared.mutex);
            shared.changed.wait_for(lock, pollInterval, [&shared] { return shared.hasNews(); });
            started.swap(shared.startedRecords);
            written.swap(shared.writtenFiles);
            // Every thread has ended: nothing is written after these.
            finished = shared.allEnded();
        }
        for (int record : std::as_const(started)) {
            malformedReached = malformedReached || record == malformed;
            if (run.options.documentStarted)
                run.options.documentStarted(record);
        }
        const auto now = std::chrono::steady_clock::now();
        if (unsynced.empty() && !written.empty())
            firstUnsyncedAt = now;
        std::move(written.begin(), written.end(), std::back_inserter(unsynced));
        // A file that could not be written ends the batch at once, so that the workers stop soon.
        const bool failed = std::any_of(unsynced.cbegin(), unsynced.cend(),
                                        [](const WrittenFile& file) { return !file.file; });
        std::vector<NamedFile> named;
        if (!unsynced.empty() && (finished || failed || unsynced.size() >= syncBatchFiles ||
                                  now - firstUnsyncedAt >= syncBatchDelay))
            named = nameBatch(job, unsynced, run.syncFileSystem);
        QStringList reportablePaths;
        {
            const std::lock_guard lock(shared.mutex);
            for (NamedFile& file : named) {
                if (file.path) {
                    shared.writtenPaths[file.record] = *file.path;
                    shared.done[std::size_t(file.record)] = success();
                } else {
                    shared.stop = true;
                    shared.done[std::size_t(file.record)] = Result<void>(file.path.failure());
                }
            }
            while (nextToReport < count && shared.done[std::size_t(nextToReport)] &&
                   shared.done[std::size_t(nextToReport)]->ok()) {
                reportablePaths << shared.writtenPaths.at(nextToReport);
                ++nextToReport;
            }
        }
        if (run.options.fileWritten) {
            for (const QString& path : std::as_const(reportablePaths))
                run.options.fileWritten(path);
        }
        if (finished)
            break;
        if (!shared.stop && run.stopRequested && run.stopRequested()) {
            shared.stop = true;
            report.stopped = true;
        }
    }
    for (const std::unique_ptr<QThread>& thread : threads)
        thread->wait();

    // Every record before the first failure was begun before it, so it is complete; the files of
    // records after it are removed, as a single run would not have written them.
    for (int record = 0; record < count; ++record) {
        const std::optional<Result<void>>& outcome = shared.done[std::size_t(record)];
        if (!outcome)
            break;
        if (!*outcome) {
            report.outcome = outcome->failure();
            for (int later = record + 1; later < count; ++later) {
                if (shared.done[std::size_t(later)] && shared.done[std::size_t(later)]->ok())
                    QFile::remove(shared.writtenPaths.at(later));
            }
            break;
        }
        report.files << shared.writtenPaths.at(record);
    }
    report.stopped = report.stopped && report.files.size() < count;

    report.malformedRecord = malformedReached;
    return report;
}
