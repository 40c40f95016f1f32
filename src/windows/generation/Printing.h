#pragma once

#include "store/Result.h"

class AppContext;
class GenerationState;
class ProgressReporter;
class QPrinter;

// What a print run tells about its progress, and how far it got.
struct PrintProgress {
    // Hears each job as it begins; once it asks to stop, no further job is begun.
    ProgressReporter* reporter = nullptr;
    int jobsBegun = 0;    // set by the run
    bool stopped = false; // set by the run: the user stopped it before the last job
};

// Prints the contracts of every record of the state's temporary record file on `printer`, one
// print job per record, each job named after the contract type and the record's identification
// text. A printer that prints to a file gets one file per job: the first under the chosen name,
// the next ones numbered ("contracts-2.pdf"), so that no job replaces the one before it. Returns
// success, or why printing stopped. The page start table is left as the printer run made it: a
// window lays itself out again afterwards. With `progress`, each job is shown as it begins, and a
// stop asked for ends the run once the job being printed is complete (a success, with
// progress->stopped set).
Result<void> printContracts(AppContext& context, GenerationState& state, QPrinter& printer,
                            PrintProgress* progress = nullptr);

// Draws the contracts of every record, as printContracts() prints them, into one document on
// `printer`, each contract starting on a new sheet: what a print preview shows.
Result<void> previewContracts(AppContext& context, GenerationState& state, QPrinter& printer);
