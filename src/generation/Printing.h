#pragma once

#include "store/Result.h"

class AppContext;
class GenerationState;
class QPrinter;

// Prints the contracts of every record of the state's temporary record file on `printer`, one
// print job per record, each job named after the contract type and the record's identification
// text. A printer that prints to a file gets one file per job: the first under the chosen name,
// the next ones numbered ("contracts-2.pdf"), so that no job replaces the one before it. Returns
// success, or why printing stopped. The page start table is left as the printer run made it: a
// window lays itself out again afterwards.
Result<void> printContracts(AppContext& context, GenerationState& state, QPrinter& printer);

// Draws the contracts of every record, as printContracts() prints them, into one document on
// `printer`, each contract starting on a new sheet: what a print preview shows.
Result<void> previewContracts(AppContext& context, GenerationState& state, QPrinter& printer);
